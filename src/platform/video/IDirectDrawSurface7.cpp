/*
 * Implements a software surface: its pixels live in a buffer of whole 64-byte lines, and Lock and
 * Unlock hand them out under a mutex and condition variable. Blt copies between surfaces with
 * format conversion and nearest-pixel stretching, or presents through the presenter of the shared
 * DisplayState. Two records track changes. The changes_ counter and the viewStale_ flag are set by
 * write unlocks and by Touch; Present keys frames on the counter, and View rebuilds its sampling
 * copy from the flag. Pending draw counts make Lock, Blt, Flip and ReadArgb first draw recorded
 * calls through FlushDrawing.
 */
#include "platform/video/IDirectDrawSurface7.h"

#include <algorithm>
#include <thread>

#include "platform/video/DisplayState.h"
#include "platform/video/IDirectDraw7.h"
#include "platform/video/NeighbourTexels.h"
#include "platform/video/PixelCodec.h"

namespace tarn::platform::video {
namespace {

// Pre-incremented once per surface, so serials start at 1 and none repeats within the process.
std::atomic<std::uint64_t> g_surfaces{0};

// Right and bottom are exclusive: {0,0,640,480} is valid on a 640x480 surface, {0,0,641,480} is
// not, and empty or inverted rectangles are rejected.
bool ValidRect(const RECT& r, DWORD width, DWORD height) {
  return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
         static_cast<DWORD>(r.right) <= width && static_cast<DWORD>(r.bottom) <= height;
}

RECT WholeRect(const IDirectDrawSurface7& surface) {
  return {0, 0, static_cast<std::int32_t>(surface.Width()), static_cast<std::int32_t>(surface.Height())};
}

}  // namespace

// The pitch rounds the padding up to a multiple of 4: 100 pixels of R5G6B5 with padding 5 give 200
// + 8 = 208 bytes. The buffer rounds up to whole lines: 208 x 3 = 624 bytes take 10 lines.
IDirectDrawSurface7::IDirectDrawSurface7(std::shared_ptr<DisplayState> display, const Shape& shape)
    : display_(std::move(display)),
      width_(shape.width),
      height_(shape.height),
      caps_(shape.caps),
      caps2_(shape.caps2),
      format_(shape.format),
      pitch_(static_cast<std::int32_t>(shape.width * BytesPerPixel(shape.format) + ((shape.pitchPadding + 3) & ~3u))),
      mipLevels_(shape.mipLevels),
      serial_(++g_surfaces),
      pixels_((static_cast<std::size_t>(pitch_) * shape.height + sizeof(CacheLine) - 1) / sizeof(CacheLine)) {}

// The references this surface holds are dropped; an attached chain goes with it when this held its
// last reference.
IDirectDrawSurface7::~IDirectDrawSurface7() {
  if (attached_ != nullptr) attached_->Release();
  if (clipper_ != nullptr) clipper_->Release();
}

ULONG IDirectDrawSurface7::AddRef() { return ++refs_; }

ULONG IDirectDrawSurface7::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Pending writes always trigger a flush. Pending reads trigger one only when the caller is about
// to change the pixels, so that recorded draws read the old contents first.
void IDirectDrawSurface7::FlushPending(bool readsToo) const {
  if (display_ != nullptr && (pendingWrites_.load() > 0 || (readsToo && pendingReads_.load() > 0))) {
    FlushDrawing(*display_);
  }
}

// Takes over the caller's reference; a surface already attached is released.
void IDirectDrawSurface7::Attach(IDirectDrawSurface7* surface) {
  if (attached_ != nullptr) attached_->Release();
  attached_ = surface;
}

HRESULT IDirectDrawSurface7::Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, void*) {
  if (desc == nullptr) return DDERR_INVALIDPARAMS;
  const RECT area = rect != nullptr ? *rect : WholeRect(*this);
  if (!ValidRect(area, width_, height_)) return DDERR_INVALIDRECT;
  // A read-only lock only needs pending writes drawn; a write lock also needs pending reads drawn
  // before the pixels change.
  FlushPending((flags & DDLOCK_READONLY) == 0);
  std::unique_lock<std::mutex> lock(lockMutex_);
  if (locked_) {
    // Waiting for a lock this thread holds itself would never end.
    if ((flags & DDLOCK_WAIT) == 0 || lockOwner_ == std::this_thread::get_id()) return DDERR_SURFACEBUSY;
    // The predicate covers spurious wakeups and another waiter taking the lock first after
    // notify_all.
    unlocked_.wait(lock, [this] { return !locked_; });
  }
  locked_ = true;
  lockOwner_ = std::this_thread::get_id();
  lockedForWrite_ = (flags & DDLOCK_READONLY) == 0;
  // The mutex is released while the caller holds the surface lock; locked_ alone marks it as held.
  lock.unlock();
  GetSurfaceDesc(desc);
  desc->dwFlags |= DDSD_LPSURFACE;
  // With rect {10,2,...} on a 32-bit surface of pitch 2560, this points 2 x 2560 + 10 x 4 = 5160
  // bytes in.
  desc->lpSurface = Row(static_cast<DWORD>(area.top)) + area.left * BytesPerPixel(format_);
  return DD_OK;
}

HRESULT IDirectDrawSurface7::Unlock(RECT*) {
  std::lock_guard<std::mutex> lock(lockMutex_);
  if (!locked_) return DDERR_NOTLOCKED;
  // Only a write lock marks the view stale and counts a change.
  if (lockedForWrite_) {
    viewStale_ = true;
    ++changes_;
  }
  locked_ = false;
  lockOwner_ = std::thread::id();
  // Wakes both waiting Lock calls and View calls.
  unlocked_.notify_all();
  return DD_OK;
}

HRESULT IDirectDrawSurface7::GetSurfaceDesc(DDSURFACEDESC2* desc) {
  if (desc == nullptr) return DDERR_INVALIDPARAMS;
  *desc = DDSURFACEDESC2{};
  desc->dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PITCH | DDSD_PIXELFORMAT;
  desc->dwWidth = width_;
  desc->dwHeight = height_;
  desc->lPitch = pitch_;
  desc->ddpfPixelFormat = DescribePixelFormat(format_);
  desc->ddsCaps.dwCaps = caps_;
  desc->ddsCaps.dwCaps2 = caps2_;
  if (mipLevels_ != 0) {
    desc->dwFlags |= DDSD_MIPMAPCOUNT;
    desc->dwMipMapCount = mipLevels_;
  }
  // A back-buffer count is reported only for a primary; a mip level's attachment is not counted.
  if (attached_ != nullptr && (caps_ & DDSCAPS_PRIMARYSURFACE) != 0) {
    desc->dwFlags |= DDSD_BACKBUFFERCOUNT;
    desc->dwBackBufferCount = 1;
  }
  return DD_OK;
}

HRESULT IDirectDrawSurface7::GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** out) {
  if (caps == nullptr || out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  // All requested bits must be present, so a zero dwCaps matches any attached surface.
  if (attached_ == nullptr || (attached_->caps_ & caps->dwCaps) != caps->dwCaps) return DDERR_NOTFOUND;
  attached_->AddRef();
  *out = attached_;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::Flip(IDirectDrawSurface7* override, DWORD) {
  // DDSCAPS_FLIP comes only from the caps the caller asked for, because CreatePrimary keeps them.
  if ((caps_ & DDSCAPS_PRIMARYSURFACE) == 0 || (caps_ & DDSCAPS_FLIP) == 0) return DDERR_INVALIDCAPS;
  IDirectDrawSurface7* back = override != nullptr ? override : attached_;
  if (back == nullptr) return DDERR_NOTFOUND;
  // Recorded drawing into the back buffer is drawn first, so it reaches the screen.
  back->FlushPending(false);
  return Present(*back, nullptr);
}

HRESULT IDirectDrawSurface7::Blt(RECT* dest, IDirectDrawSurface7* source, RECT* sourceRect, DWORD, void*) {
  if (source == nullptr) return DDERR_INVALIDPARAMS;
  source->FlushPending(false);
  // The destination rectangle is ignored, and the primary's own pixels are not written.
  if ((caps_ & DDSCAPS_PRIMARYSURFACE) != 0) return Present(*source, sourceRect);
  // The destination's pending reads and writes are drawn before it is overwritten.
  FlushPending(true);
  const RECT to = dest != nullptr ? *dest : WholeRect(*this);
  const RECT from = sourceRect != nullptr ? *sourceRect : WholeRect(*source);
  if (!ValidRect(to, width_, height_) || !ValidRect(from, source->width_, source->height_)) {
    return DDERR_INVALIDRECT;
  }
  const int toWidth = to.right - to.left, toHeight = to.bottom - to.top;
  const int fromWidth = from.right - from.left, fromHeight = from.bottom - from.top;
  const int toBytes = BytesPerPixel(format_), fromBytes = BytesPerPixel(source->format_);
  for (int y = 0; y < toHeight; ++y) {
    // The source row is taken by integer scaling: copying 100 rows into 50, destination row 10
    // reads row 20.
    const std::uint8_t* in = source->Row(static_cast<DWORD>(from.top + y * fromHeight / toHeight));
    std::uint8_t* out = Row(static_cast<DWORD>(to.top + y)) + to.left * toBytes;
    for (int x = 0; x < toWidth; ++x) {
      const int sx = from.left + x * fromWidth / toWidth;
      // Each pixel goes through ARGB, so any pair of formats works.
      EncodePixel(format_, DecodePixel(source->format_, in + sx * fromBytes), out + x * toBytes);
    }
  }
  // Lets the sampling copy and the frame key see the new pixels.
  Touch();
  return DD_OK;
}

HRESULT IDirectDrawSurface7::Present(const IDirectDrawSurface7& source, const RECT* sourceRect) {
  if (display_ == nullptr) return DDERR_GENERIC;
  // While the display is lost nothing is shown.
  if (FAILED(display_->LostState())) return DDERR_SURFACELOST;
  const RECT from = sourceRect != nullptr ? *sourceRect : WholeRect(source);
  if (!ValidRect(from, source.width_, source.height_)) return DDERR_INVALIDRECT;
  std::lock_guard<std::mutex> lock(display_->mutex);
  // A clipper's window takes precedence over the display's window.
  const HWND window = clipper_ != nullptr && clipper_->Window() != nullptr ? clipper_->Window() : display_->window;
  // Serial, change count and rectangle together identify a picture, so presenting an unchanged
  // source again is skipped.
  const FrameKey key{source.serial_, source.Changes(), from};
  const bool unchanged = display_->GetPresenter().Unchanged(window, display_->exclusive, key);
  // CountFrame is told whether this present carries a new picture.
  CountFrame(!unchanged);
  if (unchanged) return DD_OK;
  const int width = from.right - from.left, height = from.bottom - from.top;
  std::vector<std::uint32_t> converted;
  const std::uint32_t* pixels;
  int stride;
  // 32-bit pixels are passed in place with the row pitch in words; 16-bit pixels are converted
  // into a packed buffer whose stride is the width.
  if (BytesPerPixel(source.format_) == 4) {
    pixels = reinterpret_cast<const std::uint32_t*>(source.Row(static_cast<DWORD>(from.top))) + from.left;
    stride = source.pitch_ / 4;
  } else {
    converted.resize(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
      const std::uint8_t* row = source.Row(static_cast<DWORD>(from.top + y)) + from.left * 2;
      for (int x = 0; x < width; ++x) converted[static_cast<std::size_t>(y) * width + x] = DecodePixel(source.format_, row + x * 2);
    }
    pixels = converted.data();
    stride = width;
  }
  display_->GetPresenter().Present(window, display_->exclusive, key, pixels, width, height, stride);
  return DD_OK;
}

HRESULT IDirectDrawSurface7::SetClipper(IDirectDrawClipper* clipper) {
  // AddRef comes before Release, so setting the same clipper again does not free it.
  if (clipper != nullptr) clipper->AddRef();
  if (clipper_ != nullptr) clipper_->Release();
  clipper_ = clipper;
  return DD_OK;
}

HRESULT IDirectDrawSurface7::IsLost() {
  return display_ != nullptr && FAILED(display_->LostState()) ? DDERR_SURFACELOST : DD_OK;
}

HRESULT IDirectDrawSurface7::Restore() {
  if (display_ == nullptr) return DD_OK;
  const HRESULT state = display_->LostState();
  // A lost state of DDERR_SURFACELOST is answered as DDERR_WRONGMODE; any other state, DD_OK
  // included, passes through.
  return state == DDERR_SURFACELOST ? DDERR_WRONGMODE : state;
}

IDirectDrawSurface7::TexelView IDirectDrawSurface7::View() {
  std::unique_lock<std::mutex> lock(lockMutex_);
  // Pixels that another thread is writing are read once it has finished.
  unlocked_.wait(lock, [this] {
    return !locked_ || !lockedForWrite_ || lockOwner_ == std::this_thread::get_id();
  });
  TexelView view;
  view.width = static_cast<std::int32_t>(width_);
  view.height = static_cast<std::int32_t>(height_);
  const bool wide = BytesPerPixel(format_) == 4;
  // Rebuilt only after a change; 32-bit pixels are not copied, only scanned for opacity.
  if (viewStale_) {
    if (wide) {
      opaque_ = true;
      // Only A8R8G8B8 is scanned, stopping at the first texel whose alpha is not 255; X8R8G8B8
      // counts as opaque.
      if (format_ == PixelFormat::A8R8G8B8) {
        for (DWORD y = 0; y < height_ && opaque_; ++y) {
          const auto* row = reinterpret_cast<const std::uint32_t*>(Row(y));
          for (DWORD x = 0; x < width_; ++x) {
            if ((row[x] >> 24) != 0xFF) {
              opaque_ = false;
              break;
            }
          }
        }
      }
    } else {
      // 16-bit pixels are decoded once per change into argb_, tracking opacity over every texel.
      argb_.resize(static_cast<std::size_t>(width_) * height_);
      opaque_ = true;
      for (DWORD y = 0; y < height_; ++y) {
        const std::uint8_t* row = Row(y);
        for (DWORD x = 0; x < width_; ++x) {
          const std::uint32_t argb = DecodePixel(format_, row + x * 2);
          opaque_ = opaque_ && (argb >> 24) == 0xFF;
          argb_[static_cast<std::size_t>(y) * width_ + x] = argb;
        }
      }
    }
  }
  view.opaque = opaque_;
  if (wide) {
    view.texels = reinterpret_cast<const std::uint32_t*>(Pixels());
    view.stride = pitch_ / 4;
    // The sampler ORs this in, because X8R8G8B8 pixels' stored top byte is not their alpha.
    view.alphaOr = format_ == PixelFormat::X8R8G8B8 ? 0xFF000000u : 0;
  } else {
    view.texels = argb_.data();
    view.stride = view.width;
  }
  if (viewStale_) {
    // The neighbour table is built from the texels chosen above, so it must come after them; only
    // sizes WantsNeighbourTexels accepts get one.
    if (raster::WantsNeighbourTexels(view.width, view.height)) {
      raster::BuildNeighbourTexels(view.texels, view.stride, view.width, view.height, neighbours_);
    } else {
      neighbours_.clear();
    }
    // Cleared only after both the conversion and the neighbour table are rebuilt. The returned
    // pointers refer to this surface's buffers, which a later rebuild rewrites.
    viewStale_ = false;
  }
  view.neighbours = neighbours_.empty() ? nullptr : neighbours_.data();
  return view;
}

void IDirectDrawSurface7::ReadArgb(std::vector<std::uint32_t>& out) const {
  // Only pending writes are drawn; pending reads do not change the pixels.
  FlushPending(false);
  out.resize(static_cast<std::size_t>(width_) * height_);
  const int bytes = BytesPerPixel(format_);
  for (DWORD y = 0; y < height_; ++y) {
    const std::uint8_t* row = Row(y);
    for (DWORD x = 0; x < width_; ++x) out[static_cast<std::size_t>(y) * width_ + x] = DecodePixel(format_, row + x * bytes);
  }
}

void IDirectDrawSurface7::Touch() {
  // Taken because View reads viewStale_ under the same mutex.
  std::lock_guard<std::mutex> lock(lockMutex_);
  viewStale_ = true;
  ++changes_;
}

}  // namespace tarn::platform::video
