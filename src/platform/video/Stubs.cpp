// Placeholder bodies; replaced by the real device.
#include "platform/video/IDirect3DDevice7.h"
#include "platform/video/IDirectDraw7.h"
#include "platform/video/IDirectDrawSurface7.h"
#include "platform/video/VideoSystem.h"

namespace tarn::platform::video {

// Both types are empty: surfaces, Direct3D and the device share a DisplayState that carries no
// data.
struct DisplayState {};
class Rasterizer {};

// Every HRESULT gets the same name.
std::string ErrorName(HRESULT hr) { return "Unrecognized error"; }
// Both conversions ignore their input: an empty description one way, Unknown the other.
DDPIXELFORMAT DescribePixelFormat(PixelFormat) { return {}; }
PixelFormat IdentifyPixelFormat(const DDPIXELFORMAT&) { return PixelFormat::Unknown; }

// Size, caps, format and mip count come from the spec; the pitch is 0.
IDirectDrawSurface7::IDirectDrawSurface7(std::shared_ptr<DisplayState> display, const Spec& spec)
    : display_(std::move(display)), width_(spec.width), height_(spec.height), caps_(spec.caps),
      caps2_(spec.caps2), format_(spec.format), pitch_(0), mipLevels_(spec.mipLevels) {}
IDirectDrawSurface7::~IDirectDrawSurface7() = default;
ULONG IDirectDrawSurface7::AddRef() { return ++refs_; }
// Deletes the object once the count reaches zero, so the caller must not touch it after a zero
// return.
ULONG IDirectDrawSurface7::Release() { ULONG r = --refs_; if (r == 0) delete this; return r; }
// Locking fails, so there are no pixels to reach.
HRESULT IDirectDrawSurface7::Lock(RECT*, DDSURFACEDESC2*, DWORD, void*) { return DDERR_GENERIC; }
HRESULT IDirectDrawSurface7::Unlock(RECT*) { return DDERR_GENERIC; }
HRESULT IDirectDrawSurface7::GetSurfaceDesc(DDSURFACEDESC2*) { return DDERR_GENERIC; }
// With no attached surface, any walk down a chain stops at the first level.
HRESULT IDirectDrawSurface7::GetAttachedSurface(DDSCAPS2*, IDirectDrawSurface7**) { return DDERR_NOTFOUND; }
HRESULT IDirectDrawSurface7::Flip(IDirectDrawSurface7*, DWORD) { return DDERR_GENERIC; }
HRESULT IDirectDrawSurface7::Blt(RECT*, IDirectDrawSurface7*, RECT*, DWORD, void*) { return DDERR_GENERIC; }
HRESULT IDirectDrawSurface7::SetClipper(IDirectDrawClipper*) { return DDERR_GENERIC; }
// The surface is never reported lost, and restoring it succeeds.
HRESULT IDirectDrawSurface7::IsLost() { return DD_OK; }
HRESULT IDirectDrawSurface7::Restore() { return DD_OK; }
// A default-initialised view for every surface.
IDirectDrawSurface7::TexelView IDirectDrawSurface7::View() { return {}; }
// Leaves the vector as it was.
void IDirectDrawSurface7::ReadArgb(std::vector<std::uint32_t>&) const {}
void IDirectDrawSurface7::Touch() {}

IDirectDraw7::IDirectDraw7() = default;
IDirectDraw7::~IDirectDraw7() = default;
ULONG IDirectDraw7::AddRef() { return ++refs_; }
ULONG IDirectDraw7::Release() { ULONG r = --refs_; if (r == 0) delete this; return r; }
// No IDirect3D7 can be obtained this way, so no device is reached from here.
HRESULT IDirectDraw7::QueryInterface(IDirect3D7**) { return DDERR_GENERIC; }
// These succeed without enumerating, changing or filling anything.
HRESULT IDirectDraw7::EnumDisplayModes(DWORD, DDSURFACEDESC2*, void*, LPDDENUMMODESCALLBACK2) { return DD_OK; }
HRESULT IDirectDraw7::SetCooperativeLevel(HWND, DWORD) { return DD_OK; }
HRESULT IDirectDraw7::SetDisplayMode(DWORD, DWORD, DWORD, DWORD, DWORD) { return DD_OK; }
HRESULT IDirectDraw7::RestoreDisplayMode() { return DD_OK; }
HRESULT IDirectDraw7::GetDisplayMode(DDSURFACEDESC2*) { return DD_OK; }
// Creating a surface or a clipper fails, and the output pointers are left unwritten.
HRESULT IDirectDraw7::CreateSurface(DDSURFACEDESC2*, IDirectDrawSurface7**, void*) { return DDERR_GENERIC; }
HRESULT IDirectDraw7::CreateClipper(DWORD, IDirectDrawClipper**, void*) { return DDERR_GENERIC; }
HRESULT IDirectDraw7::TestCooperativeLevel() { return DD_OK; }
// Always succeeds with a new object, which is freed through Release.
HRESULT DirectDrawCreateEx(IDirectDraw7** out) { *out = new IDirectDraw7(); return DD_OK; }

ULONG IDirectDrawClipper::AddRef() { return ++refs_; }
ULONG IDirectDrawClipper::Release() { ULONG r = --refs_; if (r == 0) delete this; return r; }
// Stores the window and ignores the flags.
HRESULT IDirectDrawClipper::SetHWnd(DWORD, HWND window) { window_ = window; return DD_OK; }

IDirect3D7::IDirect3D7(std::shared_ptr<DisplayState> display) : display_(std::move(display)) {}
ULONG IDirect3D7::AddRef() { return ++refs_; }
ULONG IDirect3D7::Release() { ULONG r = --refs_; if (r == 0) delete this; return r; }
// Device creation fails.
HRESULT IDirect3D7::CreateDevice(IDirectDrawSurface7*, IDirect3DDevice7**) { return DDERR_GENERIC; }

// The target is held without AddRef.
IDirect3DDevice7::IDirect3DDevice7(std::shared_ptr<DisplayState> display, IDirectDrawSurface7* target)
    : display_(std::move(display)), target_(target) {}
IDirect3DDevice7::~IDirect3DDevice7() = default;
ULONG IDirect3DDevice7::AddRef() { return ++refs_; }
ULONG IDirect3DDevice7::Release() { ULONG r = --refs_; if (r == 0) delete this; return r; }
// Every device call succeeds without effect, and the Get calls leave their outputs unwritten.
HRESULT IDirect3DDevice7::GetCaps(D3DDEVICEDESC7*) { return D3D_OK; }
HRESULT IDirect3DDevice7::SetRenderState(DWORD, DWORD) { return D3D_OK; }
HRESULT IDirect3DDevice7::GetRenderState(DWORD, DWORD*) { return D3D_OK; }
HRESULT IDirect3DDevice7::SetTextureStageState(DWORD, DWORD, DWORD) { return D3D_OK; }
HRESULT IDirect3DDevice7::GetTextureStageState(DWORD, DWORD, DWORD*) { return D3D_OK; }
HRESULT IDirect3DDevice7::SetTexture(DWORD, IDirectDrawSurface7*) { return D3D_OK; }
HRESULT IDirect3DDevice7::GetTexture(DWORD, IDirectDrawSurface7**) { return D3D_OK; }
HRESULT IDirect3DDevice7::SetRenderTarget(IDirectDrawSurface7*, DWORD) { return D3D_OK; }
HRESULT IDirect3DDevice7::BeginScene() { return D3D_OK; }
HRESULT IDirect3DDevice7::EndScene() { return D3D_OK; }
HRESULT IDirect3DDevice7::Clear(DWORD, const D3DRECT*, DWORD, DWORD, float, DWORD) { return D3D_OK; }
HRESULT IDirect3DDevice7::DrawPrimitive(DWORD, DWORD, const void*, DWORD, DWORD) { return D3D_OK; }

// The given modes are discarded, so the list below never changes.
void SetHeadlessDisplayModes(std::vector<DisplayMode>) {}
// Always the single mode {1024, 768, 32, 60}.
std::vector<DisplayMode> HeadlessDisplayModes() { return {{1024, 768, 32, 60}}; }
void SetPitchPadding(DWORD) {}
void SimulateDeviceLoss(HRESULT) {}
void EndDeviceLoss() {}
// No frame is kept, so an empty one comes back.
Frame LastPresentedFrame() { return {}; }
// Both report failure, and LoadPng leaves the frame untouched.
bool SavePng(std::string_view, const Frame&) { return false; }
bool LoadPng(std::string_view, Frame&) { return false; }

}  // namespace tarn::platform::video
