#pragma once
// The device interfaces and types that the renderer uses, from the platform's video layer.
#include "platform/video/IDirect3DDevice7.h"
#include "platform/video/IDirectDraw7.h"
#include "platform/video/IDirectDrawSurface7.h"
#include "platform/video/VideoTypes.h"

namespace tarn::graphics {

using platform::video::D3DDEVICEDESC7;
using platform::video::DDSURFACEDESC2;
using platform::video::DWORD;
using platform::video::HRESULT;
using platform::video::HWND;
using platform::video::IDirect3D7;
using platform::video::IDirect3DDevice7;
using platform::video::IDirectDraw7;
using platform::video::IDirectDrawClipper;
using platform::video::IDirectDrawSurface7;

}  // namespace tarn::graphics
