/*
 * Keeps one device surface, which can be unloaded and restored on demand through the graphics
 * host, together with an optional buffer of 32-bit pixels. CommitBits uploads that buffer and any
 * mip levels built from it, and ReadBits copies device pixels back into it. Each of the two first
 * restores an unloaded surface and then holds the scene lock while the device surface is locked.
 * SetGeometry drops the buffer when the size changes, and CommitBits and ReadBits do nothing until
 * CreateBuffer makes a new one.
 */
#include "graphics/Surface.h"

#include <algorithm>
#include <mutex>

#include "graphics/GraphicsHost.h"
#include "graphics/SceneLock.h"
#include "log/LogLevel.h"
#include "log/SubSystemLogClient.h"
#include "platform/Text.h"

using namespace tarn::platform::video;

namespace tarn::graphics {
namespace {

// Writes one level into a device surface, never beyond the surface's own size.
void UploadLevel(IDirectDrawSurface7* surface, int format, const uint32_t* src, size_t srcPitch,
                 int width, int height) {
  if (surface == nullptr || src == nullptr) {
    return;
  }
  DDSURFACEDESC2 desc;
  if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr))) {
    return;
  }
  // The copy is clipped to the smaller of the two sizes; a 256x256 buffer going into a 128x128
  // surface writes 128x128 pixels.
  UploadPixels(format, desc.lpSurface, static_cast<size_t>(desc.lPitch), src, srcPitch,
               std::min(width, static_cast<int>(desc.dwWidth)),
               std::min(height, static_cast<int>(desc.dwHeight)));
  surface->Unlock(nullptr);
}

}  // namespace

CSurface::CSurface(int width, int height, int format, int flags)
    : m_Format(format), m_Width(width), m_Height(height), m_Flags(flags) {}

CSurface::~CSurface() { Release(); }

bool CSurface::NeedsRestore() const {
  return (m_Flags & FlagOnDemand) != 0 && m_DDSurface == nullptr;
}

IDirectDrawSurface7* CSurface::GetDDSurface() {
  if (NeedsRestore()) {
    if (IGraphicsHost* host = GetGraphicsHost()) {
      host->RestoreSurface(*this);
    }
    // The flag is cleared even when no host exists or the restore fails; NeedsRestore looks only
    // at the device pointer, so the restore is tried again on the next call.
    m_Flags &= ~FlagUnloaded;
  }
  return m_DDSurface;
}

void CSurface::SetDDSurface(IDirectDrawSurface7* surface) {
  ReleaseDDSurface();
  m_DDSurface = surface;
}

void CSurface::SetGeometry(int width, int height, int format) {
  if (width != m_Width || height != m_Height) {
    m_Buffer.reset();  // a buffer of the old size must never be used for the new one
  }
  m_Width = width;
  m_Height = height;
  m_Format = format;
}

void CSurface::ReleaseDDSurface() {
  // The exchange hands the pointer to exactly one caller, so a surface read concurrently by the
  // loader thread is released once.
  if (IDirectDrawSurface7* surface = m_DDSurface.exchange(nullptr)) {
    surface->Release();
  }
}

void CSurface::Unload() {
  ReleaseDDSurface();
  // The next GetDDSurface, CreateBuffer, CommitBits or ReadBits asks the host to restore it.
  m_Flags |= FlagOnDemand | FlagUnloaded;
}

void CSurface::Release() {
  ReleaseDDSurface();
  DropBuffer();
}

void CSurface::CreateBuffer() {
  m_Buffer.reset();
  if (NeedsRestore()) {
    GetDDSurface();
  }
  if (m_Width > 0 && m_Height > 0) {
    // The size is computed in size_t; a zero or negative side leaves no buffer at all.
    m_Buffer = std::make_unique<uint32_t[]>(static_cast<size_t>(m_Width) * m_Height);
  }
}

void CSurface::DropBuffer() { m_Buffer.reset(); }

void CSurface::CommitBits() {
  if (NeedsRestore()) {
    GetDDSurface();
  }
  std::lock_guard<CSceneLock> lock(GetSceneLock());
  if (m_DDSurface == nullptr || m_Buffer == nullptr) {
    return;
  }
  // One buffer pixel is one 32-bit word, so a 64-pixel row spans 256 bytes.
  const size_t pitch = static_cast<size_t>(m_Width) * 4;
  UploadLevel(m_DDSurface, m_Format, m_Buffer.get(), pitch, m_Width, m_Height);
  if (m_MipCount == 0) {
    return;
  }
  // Each level is treated as square, so mip.size is used as both its width and its height.
  const std::vector<MipLevel> levels = BuildMipLevels(m_Buffer.get(), m_Width, m_MipCount);
  DDSCAPS2 caps;
  caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
  IDirectDrawSurface7* level = nullptr;
  // Each GetAttachedSurface adds a reference, which is released once the next level has been
  // fetched. Levels beyond the built ones are walked but not written.
  HRESULT hr = m_DDSurface.load()->GetAttachedSurface(&caps, &level);
  for (size_t index = 0; SUCCEEDED(hr) && level != nullptr; ++index) {
    if (index < levels.size()) {
      const MipLevel& mip = levels[index];
      UploadLevel(level, m_Format, mip.pixels.data(), static_cast<size_t>(mip.size) * 4, mip.size,
                  mip.size);
    }
    IDirectDrawSurface7* next = nullptr;
    hr = level->GetAttachedSurface(&caps, &next);
    level->Release();
    level = next;
  }
  // DDERR_NOTFOUND is the normal end of the chain, so only other failures are logged.
  if (FAILED(hr) && hr != DDERR_NOTFOUND) {
    GetLog().LogString(core::Warning, platform::Utf8ToWide(ErrorName(hr)));
  }
}

void CSurface::ReadBits() {
  if (NeedsRestore()) {
    GetDDSurface();
  }
  std::lock_guard<CSceneLock> lock(GetSceneLock());
  IDirectDrawSurface7* surface = m_DDSurface;
  if (surface == nullptr || m_Buffer == nullptr) {
    return;
  }
  DDSURFACEDESC2 desc;
  if (FAILED(surface->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) {
    return;
  }
  // Rows beyond the device surface's size stay as they are.
  const int width = std::min(m_Width, static_cast<int>(desc.dwWidth));
  const int height = std::min(m_Height, static_cast<int>(desc.dwHeight));
  // The buffer's rows are m_Width words apart while the device's rows are lPitch bytes apart, so
  // each call converts a single row.
  for (int y = 0; y < height; ++y) {
    ReadPixels(m_Format,
               static_cast<const uint8_t*>(desc.lpSurface) + static_cast<size_t>(y) * desc.lPitch,
               static_cast<size_t>(desc.lPitch), m_Buffer.get() + static_cast<size_t>(y) * m_Width,
               width, 1);
  }
  surface->Unlock(nullptr);
}

}  // namespace tarn::graphics
