#pragma once
// The display object of the software video device: display modes, cooperative level,
// surfaces and clippers, and the loss test.
#include <atomic>
#include <memory>

#include "platform/video/VideoTypes.h"

namespace tarn::platform::video {

class IDirectDrawSurface7;
class IDirectDrawClipper;
class IDirect3D7;
struct DisplayState;

using LPDDENUMMODESCALLBACK2 = HRESULT (*)(DDSURFACEDESC2* mode, void* context);

class IDirectDraw7 {
 public:
  IDirectDraw7();
  IDirectDraw7(const IDirectDraw7&) = delete;
  IDirectDraw7& operator=(const IDirectDraw7&) = delete;

  ULONG AddRef();
  ULONG Release();

  // The 3-D side of this display object (one reference added for the caller).
  HRESULT QueryInterface(IDirect3D7** out);

  // Calls back once per display mode (width, height, refresh rate and bit count in
  // ddpfPixelFormat.dwRGBBitCount, 16 and 32 for every size); stops early on
  // DDENUMRET_CANCEL. Modes differing only by refresh rate are reported once.
  HRESULT EnumDisplayModes(DWORD flags, DDSURFACEDESC2* filter, void* context,
                           LPDDENUMMODESCALLBACK2 callback);
  // DDSCL_NORMAL (windowed) or DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE on a window (null: headless).
  HRESULT SetCooperativeLevel(HWND window, DWORD flags);
  // Exclusive mode only: the size and depth of the primary surface. On a window this
  // turns it full-screen on the desktop and scales the picture to fit.
  HRESULT SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD refreshRate, DWORD flags);
  HRESULT RestoreDisplayMode();
  HRESULT GetDisplayMode(DDSURFACEDESC2* desc);

  // Primary surface (DDSCAPS_PRIMARYSURFACE, with one back buffer attached when
  // DDSD_BACKBUFFERCOUNT and DDSCAPS_FLIP are given), off-screen plain surfaces and
  // textures (with DDSD_MIPMAPCOUNT levels when DDSCAPS_MIPMAP is given; a texture of
  // DDSD_MIPMAPCOUNT 4 has 3 attached levels). A new surface has one reference.
  // Off-screen surfaces without DDSD_PIXELFORMAT are 32-bit X8R8G8B8, or the display
  // mode's depth in exclusive mode. While the device is lost: DDERR_UNSUPPORTEDMODE.
  HRESULT CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** out, void* outer);
  HRESULT CreateClipper(DWORD flags, IDirectDrawClipper** out, void* outer);

  // DD_OK, or the failure that a simulated device loss asks for (see VideoSystem.h).
  HRESULT TestCooperativeLevel();

  // Native: the shared display state (for the device and the surfaces).
  const std::shared_ptr<DisplayState>& Display() const { return display_; }

 private:
  ~IDirectDraw7();
  HRESULT CreatePrimary(const DDSURFACEDESC2& desc, IDirectDrawSurface7** out);

  std::atomic<ULONG> refs_{1};
  std::shared_ptr<DisplayState> display_;
};

// Creates a display object over the SDL display, or over the headless display when
// SDL video is not initialised.
HRESULT DirectDrawCreateEx(IDirectDraw7** out);

class IDirectDrawClipper {
 public:
  IDirectDrawClipper() = default;
  IDirectDrawClipper(const IDirectDrawClipper&) = delete;
  IDirectDrawClipper& operator=(const IDirectDrawClipper&) = delete;

  ULONG AddRef();
  ULONG Release();
  HRESULT SetHWnd(DWORD flags, HWND window);
  HWND Window() const { return window_; }

 private:
  ~IDirectDrawClipper() = default;
  std::atomic<ULONG> refs_{1};
  HWND window_ = nullptr;
};

}  // namespace tarn::platform::video
