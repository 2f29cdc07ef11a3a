#pragma once
// A surface of the software video device: pixels in one of the five formats, with a
// row pitch, a reference count and an optional attached surface (the back buffer of
// a primary surface, or the next level of a mip chain).
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/video/VideoTypes.h"

namespace tarn::platform::video {

class IDirectDrawClipper;
struct DisplayState;

class IDirectDrawSurface7 {
 public:
  // What a new surface is made of; surfaces are created by IDirectDraw7::CreateSurface.
  struct Shape {
    DWORD width = 0;
    DWORD height = 0;
    DWORD caps = 0;
    DWORD caps2 = 0;
    PixelFormat format = PixelFormat::X8R8G8B8;
    DWORD pitchPadding = 0;   // extra bytes per row
    DWORD mipLevels = 0;      // levels in the chain from this surface down (0: not mipmapped)
  };

  IDirectDrawSurface7(std::shared_ptr<DisplayState> display, const Shape& shape);
  IDirectDrawSurface7(const IDirectDrawSurface7&) = delete;
  IDirectDrawSurface7& operator=(const IDirectDrawSurface7&) = delete;

  ULONG AddRef();
  // Drops one reference; the surface (and its reference to an attached surface) goes at 0.
  ULONG Release();

  // Locks the surface and describes it with its pitch; lpSurface points at the
  // rectangle's first pixel (the whole surface when rect is null). A surface locked
  // elsewhere answers DDERR_SURFACEBUSY, or is waited for with DDLOCK_WAIT (not when
  // this thread holds the lock itself). Locks serialise uploads and read-backs across
  // threads; drawing from a texture waits for another thread's write lock to end.
  HRESULT Lock(RECT* rect, DDSURFACEDESC2* desc, DWORD flags, void* event);
  HRESULT Unlock(RECT* rect);
  HRESULT GetSurfaceDesc(DDSURFACEDESC2* desc);
  // The attached surface whose caps include all of caps->dwCaps, with a reference added
  // for the caller; DDERR_NOTFOUND when there is none.
  HRESULT GetAttachedSurface(DDSCAPS2* caps, IDirectDrawSurface7** out);
  // Primary surface of a flip chain: presents the back buffer.
  HRESULT Flip(IDirectDrawSurface7* override, DWORD flags);
  // Onto the primary surface: presents the source rectangle, which fills the client
  // area of the clipper's window (the destination rectangle is not needed for that).
  // Between other surfaces: copies, converting formats and stretching with the
  // nearest pixel.
  HRESULT Blt(RECT* dest, IDirectDrawSurface7* source, RECT* sourceRect, DWORD flags, void* fx);
  HRESULT SetClipper(IDirectDrawClipper* clipper);
  // DDERR_SURFACELOST while the display object that made the surface is lost, and for
  // good once it is released; the pixels stay readable either way.
  HRESULT IsLost();
  // DD_OK once the display object is no longer lost; its loss code while it is, and
  // DDERR_WRONGMODE when it is gone (the surface must be made again).
  HRESULT Restore();

  // Native accessors for the device and for tests.
  DWORD Width() const { return width_; }
  DWORD Height() const { return height_; }
  PixelFormat Format() const { return format_; }
  std::int32_t Pitch() const { return pitch_; }
  DWORD Caps() const { return caps_; }
  // The next surface in the chain without a reference, null when none.
  IDirectDrawSurface7* Attached() const { return attached_; }

  // The pixels as 0xAARRGGBB words for sampling: the surface's own memory for the
  // 32-bit formats, a converted copy (rebuilt after a write through Lock) otherwise.
  struct TexelView {
    const std::uint32_t* texels = nullptr;
    std::int32_t stride = 0;       // words per row
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::uint32_t alphaOr = 0;     // 0xFF000000 for formats without alpha
    bool opaque = false;           // every texel has alpha 255
    // The texels beside their neighbours, for a small texture (see NeighbourTexels.h);
    // null for others.
    const std::uint32_t* neighbours = nullptr;
  };
  TexelView View();
  std::uint8_t* Row(DWORD y) { return Pixels() + static_cast<std::size_t>(y) * pitch_; }
  const std::uint8_t* Row(DWORD y) const { return Pixels() + static_cast<std::size_t>(y) * pitch_; }
  // Copies the pixels into `out` as 0xAARRGGBB words, alpha 255 for formats without
  // alpha (for read-back and screenshots).
  void ReadArgb(std::vector<std::uint32_t>& out) const;
  // Marks the pixels changed by drawing (the sampling copy is rebuilt when needed).
  void Touch();
  // Counts the changes to the pixels (writes through Lock, drawing, copies into the
  // surface), so that a copy made from them can tell that it is out of date.
  std::uint64_t Changes() const { return changes_.load(); }
  // A number no other surface of the process has had.
  std::uint64_t Serial() const { return serial_; }
  // What a rasteriser last drew into each tile of this surface, to tell a tile that would
  // be drawn the same again: valid while Changes() is still `changes`.
  struct DrawnTiles {
    std::uint64_t changes = 0;
    std::vector<std::uint64_t> hashes;  // per tile; 0: not known
  };
  DrawnTiles& Drawn() { return drawn_; }
  // Recorded draw calls that read (written false) or write this surface and are not
  // drawn yet: while there are any, operations that need the pixels flush them first.
  void AddPending(bool written) { ++(written ? pendingWrites_ : pendingReads_); }
  void DropPending(bool written) { --(written ? pendingWrites_ : pendingReads_); }
  bool PendingWrites() const { return pendingWrites_.load() > 0; }

 private:
  ~IDirectDrawSurface7();
  void Attach(IDirectDrawSurface7* surface);
  // Draws the recorded calls that write this surface, or also those that read it.
  void FlushPending(bool readsToo) const;
  HRESULT Present(const IDirectDrawSurface7& source, const RECT* sourceRect);
  friend class IDirectDraw7;

  std::shared_ptr<DisplayState> display_;
  std::atomic<ULONG> refs_{1};
  DWORD width_;
  DWORD height_;
  DWORD caps_;
  DWORD caps2_;
  PixelFormat format_;
  std::int32_t pitch_;
  DWORD mipLevels_;
  const std::uint64_t serial_;
  // Whole cache lines: threads drawing side by side into one surface share none.
  struct alignas(64) CacheLine {
    std::uint8_t bytes[64];
  };
  std::uint8_t* Pixels() { return reinterpret_cast<std::uint8_t*>(pixels_.data()); }
  const std::uint8_t* Pixels() const { return reinterpret_cast<const std::uint8_t*>(pixels_.data()); }
  std::vector<CacheLine> pixels_;
  IDirectDrawSurface7* attached_ = nullptr;
  IDirectDrawClipper* clipper_ = nullptr;

  std::mutex lockMutex_;
  std::condition_variable unlocked_;
  bool locked_ = false;
  std::thread::id lockOwner_;
  bool lockedForWrite_ = false;

  std::atomic<int> pendingReads_{0};
  std::atomic<int> pendingWrites_{0};
  std::atomic<std::uint64_t> changes_{0};
  DrawnTiles drawn_;

  std::vector<std::uint32_t> argb_;  // converted copy of 16-bit pixels
  std::vector<std::uint32_t> neighbours_;  // the texels beside their neighbours, or empty
  bool viewStale_ = true;
  bool opaque_ = false;
};

}  // namespace tarn::platform::video
