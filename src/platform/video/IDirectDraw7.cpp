/*
 * Implements the display object of a software video device over SDL: it lists display modes,
 * records the cooperative level and display mode, and builds primary surfaces (optionally with one
 * back buffer), off-screen surfaces and mip chains. All of this state sits in a DisplayState
 * shared with every surface and 3-D object created here, and its mutex guards each read and write
 * of it. The order of calls matters: exclusive mode must be set before SetDisplayMode, and in
 * exclusive mode a mode must be set before a primary surface can be made. Device loss is read from
 * the shared state's atomic lostCode, without the mutex.
 */
#include "platform/video/IDirectDraw7.h"

#include <SDL.h>

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "platform/video/DisplayState.h"
#include "platform/video/IDirect3DDevice7.h"
#include "platform/video/IDirectDrawSurface7.h"
#include "platform/video/VideoSystem.h"

namespace tarn::platform::video {
namespace {

// Upper bound on each side, checked by both SetDisplayMode and CreateSurface.
constexpr DWORD kMaxSurfaceSide = 16384;

// Only 16 maps to R5G6B5; any other depth gives X8R8G8B8.
PixelFormat FormatOfDepth(DWORD bits) { return bits == 16 ? PixelFormat::R5G6B5 : PixelFormat::X8R8G8B8; }

// Every size once per depth: the SDL display's modes when SDL video runs, otherwise the
// headless list. SDL lists the largest mode first, and each is taken in 32 and then 16 bits; the
// list is turned round, so that its last mode (what a full-screen request for a size the display
// lacks gets) is the largest in 32 bits.
std::vector<DisplayMode> CurrentModes() {
  std::vector<DisplayMode> modes;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetNumVideoDisplays() > 0) {
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
      SDL_DisplayMode mode;
      // Modes SDL fails to report, or reports with a non-positive size, are skipped.
      if (SDL_GetDisplayMode(0, i, &mode) != 0 || mode.w <= 0 || mode.h <= 0) continue;
      for (DWORD bits : {32u, 16u}) {
        // A negative SDL refresh rate is reported as 0.
        modes.push_back({static_cast<DWORD>(mode.w), static_cast<DWORD>(mode.h), bits,
                         static_cast<DWORD>(std::max(mode.refresh_rate, 0))});
      }
    }
  }
  // The headless list is also used when SDL video runs but yields no usable mode.
  const bool fromSdl = !modes.empty();
  if (!fromSdl) modes = HeadlessDisplayModes();
  std::vector<DisplayMode> unique;
  for (const DisplayMode& mode : modes) {
    // Duplicates are matched on size and depth only, so of 1920x1080 at 60 and 144 Hz the one SDL
    // listed first is kept.
    const bool seen = std::any_of(unique.begin(), unique.end(), [&mode](const DisplayMode& other) {
      return other.width == mode.width && other.height == mode.height && other.bitsPerPixel == mode.bitsPerPixel;
    });
    if (!seen) unique.push_back(mode);
  }
  // Only the SDL list is turned round; the headless list keeps its own order.
  if (fromSdl) std::reverse(unique.begin(), unique.end());
  return unique;
}

// Counts the levels from the longest side down to 1 by halving: 256x64 gives 256, 128, 64, 32, 16,
// 8, 4, 2, 1, so 9 levels.
DWORD FullMipCount(DWORD width, DWORD height) {
  DWORD levels = 1;
  for (DWORD side = std::max(width, height); side > 1; side >>= 1) ++levels;
  return levels;
}

}  // namespace

IDirectDraw7::IDirectDraw7() : display_(std::make_shared<DisplayState>()) { RegisterDisplay(display_); }

// The state is marked released under its mutex, because surfaces and 3-D objects that outlive this
// object still hold it.
IDirectDraw7::~IDirectDraw7() {
  std::lock_guard<std::mutex> lock(display_->mutex);
  display_->released = true;
  display_->presenter.reset();
  if (display_->exclusive && display_->window != nullptr) SDL_SetWindowFullscreen(display_->window, 0);
}

ULONG IDirectDraw7::AddRef() { return ++refs_; }

// The result comes from the decrement itself, so nothing is read after delete.
ULONG IDirectDraw7::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Each call makes a new IDirect3D7 over the same shared state.
HRESULT IDirectDraw7::QueryInterface(IDirect3D7** out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = new IDirect3D7(display_);
  return DD_OK;
}

HRESULT IDirectDraw7::EnumDisplayModes(DWORD, DDSURFACEDESC2*, void* context, LPDDENUMMODESCALLBACK2 callback) {
  if (callback == nullptr) return DDERR_INVALIDPARAMS;
  for (const DisplayMode& mode : CurrentModes()) {
    DDSURFACEDESC2 desc;
    desc.dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT | DDSD_REFRESHRATE;
    desc.dwWidth = mode.width;
    desc.dwHeight = mode.height;
    // The pitch has no padding: 640 wide at 16 bits gives 1280 bytes.
    desc.lPitch = static_cast<std::int32_t>(mode.width * mode.bitsPerPixel / 8);
    desc.dwRefreshRate = mode.refreshRate;
    desc.ddpfPixelFormat = DescribePixelFormat(FormatOfDepth(mode.bitsPerPixel));
    if (callback(&desc, context) == DDENUMRET_CANCEL) break;
  }
  return DD_OK;
}

HRESULT IDirectDraw7::SetCooperativeLevel(HWND window, DWORD flags) {
  // Exclusive mode needs both flags; DDSCL_FULLSCREEN alone, without DDSCL_NORMAL, is rejected.
  const bool exclusive = (flags & (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE)) == (DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE);
  if (!exclusive && (flags & DDSCL_NORMAL) == 0) return DDERR_INVALIDPARAMS;
  std::lock_guard<std::mutex> lock(display_->mutex);
  // A presenter bound to the old window is dropped, so the one fetched below is bound to the new
  // window.
  if (window != display_->window) display_->presenter.reset();
  // Full-screen is left on the old window before the window is replaced.
  if (!exclusive && display_->exclusive && display_->window != nullptr) {
    SDL_SetWindowFullscreen(display_->window, 0);
  }
  display_->window = window;
  display_->exclusive = exclusive;
  // Going windowed clears the mode size, so a later return to exclusive needs SetDisplayMode again
  // before a primary can be made.
  if (!exclusive) display_->modeWidth = display_->modeHeight = 0;
  if (window != nullptr) display_->GetPresenter().Bind(window);
  return DD_OK;
}

HRESULT IDirectDraw7::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel, DWORD, DWORD) {
  std::lock_guard<std::mutex> lock(display_->mutex);
  if (!display_->exclusive) return DDERR_NOEXCLUSIVEMODE;
  if (width == 0 || height == 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide ||
      (bitsPerPixel != 16 && bitsPerPixel != 32)) {
    return DDERR_INVALIDPARAMS;
  }
  display_->modeWidth = width;
  display_->modeHeight = height;
  display_->modeBits = bitsPerPixel;
  // The window takes the desktop's resolution; the requested size only fixes the primary surface's
  // size.
  if (display_->window != nullptr) SDL_SetWindowFullscreen(display_->window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  return DD_OK;
}

HRESULT IDirectDraw7::RestoreDisplayMode() {
  std::lock_guard<std::mutex> lock(display_->mutex);
  // The exclusive flag stays set, but with a zero size CreatePrimary fails until SetDisplayMode is
  // called again.
  display_->modeWidth = display_->modeHeight = 0;
  if (display_->window != nullptr) SDL_SetWindowFullscreen(display_->window, 0);
  return DD_OK;
}

HRESULT IDirectDraw7::GetDisplayMode(DDSURFACEDESC2* desc) {
  if (desc == nullptr) return DDERR_INVALIDPARAMS;
  std::lock_guard<std::mutex> lock(display_->mutex);
  *desc = DDSURFACEDESC2{};
  desc->dwFlags = DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc->dwWidth = display_->modeWidth;
  desc->dwHeight = display_->modeHeight;
  desc->ddpfPixelFormat = DescribePixelFormat(FormatOfDepth(display_->modeBits));
  return DD_OK;
}

HRESULT IDirectDraw7::CreatePrimary(const DDSURFACEDESC2& desc, IDirectDrawSurface7** out) {
  // The lock is held only while the shared state is read, and it is released before any surface is
  // allocated.
  std::unique_lock<std::mutex> lock(display_->mutex);
  IDirectDrawSurface7::Shape shape;
  // Every surface made here gets DDSCAPS_VIDEOMEMORY added.
  shape.caps = desc.ddsCaps.dwCaps | DDSCAPS_VIDEOMEMORY;
  if (display_->exclusive) {
    if (display_->modeWidth == 0) return DDERR_NOEXCLUSIVEMODE;
    shape.width = display_->modeWidth;
    shape.height = display_->modeHeight;
    shape.format = FormatOfDepth(display_->modeBits);
  } else {
    // The desktop a windowed primary stands for; its pixels are never shown.
    int width = 1, height = 1;
    if (display_->window != nullptr) SDL_GetWindowSize(display_->window, &width, &height);
    shape.width = static_cast<DWORD>(std::max(width, 1));
    shape.height = static_cast<DWORD>(std::max(height, 1));
  }
  lock.unlock();
  const bool chain = (desc.dwFlags & DDSD_BACKBUFFERCOUNT) != 0;
  // A chain is accepted only with exactly one back buffer and DDSCAPS_FLIP.
  if (chain && (desc.dwBackBufferCount != 1 || (desc.ddsCaps.dwCaps & DDSCAPS_FLIP) == 0)) {
    return DDERR_INVALIDPARAMS;
  }
  auto* primary = new IDirectDrawSurface7(display_, shape);
  if (chain) {
    IDirectDrawSurface7::Shape back = shape;
    // The back buffer has the primary's size and format; its caps are replaced so that
    // GetAttachedSurface finds it by DDSCAPS_BACKBUFFER or DDSCAPS_3DDEVICE.
    back.caps = DDSCAPS_BACKBUFFER | DDSCAPS_3DDEVICE | DDSCAPS_VIDEOMEMORY;
    // The primary holds the back buffer's only reference and releases it in its destructor.
    primary->Attach(new IDirectDrawSurface7(display_, back));
  }
  *out = primary;
  return DD_OK;
}

HRESULT IDirectDraw7::CreateSurface(DDSURFACEDESC2* desc, IDirectDrawSurface7** out, void*) {
  if (desc == nullptr || out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  // While the device is lost, no surface of any kind is made.
  if (FAILED(display_->lostCode.load())) return DDERR_UNSUPPORTEDMODE;
  // Caps count only when DDSD_CAPS is set.
  const DWORD caps = (desc->dwFlags & DDSD_CAPS) != 0 ? desc->ddsCaps.dwCaps : 0;
  IDirectDrawSurface7* top = nullptr;
  try {
    // A bad_alloc from the primary path is caught below too; top is still null then.
    if ((caps & DDSCAPS_PRIMARYSURFACE) != 0) return CreatePrimary(*desc, out);
    if ((desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT) || desc->dwWidth == 0 ||
        desc->dwHeight == 0 || desc->dwWidth > kMaxSurfaceSide || desc->dwHeight > kMaxSurfaceSide) {
      return DDERR_INVALIDPARAMS;
    }
    IDirectDrawSurface7::Shape shape;
    shape.width = desc->dwWidth;
    shape.height = desc->dwHeight;
    shape.caps = caps | DDSCAPS_VIDEOMEMORY;
    shape.caps2 = desc->ddsCaps.dwCaps2;
    // The surface constructor rounds this padding up to a multiple of 4 bytes per row.
    shape.pitchPadding = PitchPadding();
    if ((desc->dwFlags & DDSD_PIXELFORMAT) != 0) {
      shape.format = IdentifyPixelFormat(desc->ddpfPixelFormat);
      if (shape.format == PixelFormat::Unknown) return DDERR_INVALIDPIXELFORMAT;
    } else {
      std::lock_guard<std::mutex> lock(display_->mutex);
      shape.format = display_->exclusive ? FormatOfDepth(display_->modeBits) : PixelFormat::X8R8G8B8;
    }
    DWORD levels = 0;
    if ((caps & DDSCAPS_MIPMAP) != 0) {
      const DWORD full = FullMipCount(shape.width, shape.height);
      // A requested count is capped at the full chain; an absent or zero count gives the full
      // chain. For 64x16 with count 10 that is 7.
      levels = (desc->dwFlags & DDSD_MIPMAPCOUNT) != 0 && desc->dwMipMapCount != 0
                   ? std::min(desc->dwMipMapCount, full)
                   : full;
    }
    shape.mipLevels = levels;
    top = new IDirectDrawSurface7(display_, shape);
    IDirectDrawSurface7* above = top;
    // Each level halves both sides with a floor of 1: in a 64x16 chain, level 5 is 2x1.
    for (DWORD level = 1; level < levels; ++level) {
      IDirectDrawSurface7::Shape next = shape;
      next.width = std::max<DWORD>(shape.width >> level, 1);
      next.height = std::max<DWORD>(shape.height >> level, 1);
      // Lower levels lose DDSCAPS_COMPLEX and always carry DDSCAPS_TEXTURE and DDSCAPS_MIPMAP.
      next.caps = (shape.caps & ~DDSCAPS_COMPLEX) | DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
      // Each level counts the levels from itself down.
      next.mipLevels = levels - level;
      auto* surface = new IDirectDrawSurface7(display_, next);
      // Each level holds the only reference to the next, so releasing the top surface frees the
      // whole chain.
      above->Attach(surface);
      above = surface;
    }
    *out = top;
    return DD_OK;
  } catch (const std::bad_alloc&) {
    // Releasing the top also frees the levels already attached; the surface whose allocation threw
    // was never made.
    if (top != nullptr) top->Release();
    return DDERR_OUTOFMEMORY;
  }
}

HRESULT IDirectDraw7::CreateClipper(DWORD, IDirectDrawClipper** out, void*) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  *out = new IDirectDrawClipper();
  return DD_OK;
}

HRESULT IDirectDraw7::TestCooperativeLevel() {
  // Only failure codes are passed on; a success code other than DD_OK reads as DD_OK.
  const HRESULT code = display_->lostCode.load();
  return FAILED(code) ? code : DD_OK;
}

HRESULT DirectDrawCreateEx(IDirectDraw7** out) {
  if (out == nullptr) return DDERR_INVALIDPARAMS;
  try {
    *out = new IDirectDraw7();
  } catch (const std::bad_alloc&) {
    *out = nullptr;
    return DDERR_OUTOFMEMORY;
  }
  return DD_OK;
}

ULONG IDirectDrawClipper::AddRef() { return ++refs_; }

ULONG IDirectDrawClipper::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// The flags are ignored; surfaces read the window through Window() when presenting.
HRESULT IDirectDrawClipper::SetHWnd(DWORD, HWND window) {
  window_ = window;
  return DD_OK;
}

}  // namespace tarn::platform::video
