#pragma once
// One device texture (with its mip chain) and an optional system-memory copy of its pixels as
// 32-bit ARGB words. The device surface may hold the pixels in one of five formats.
#include <atomic>
#include <cstdint>
#include <memory>

#include "corvane/LifeMark.h"
#include "graphics/DeviceTypes.h"
#include "graphics/PixelFormat.h"

namespace tarn::graphics {

// Life-marked: the resource manager frees a surface nothing draws while a script may still
// hold it.
class CSurface : public corvane::CLifeMarked {
 public:
  static constexpr int PF_R5G6B5 = graphics::PF_R5G6B5;
  static constexpr int PF_A1R5G5B5 = graphics::PF_A1R5G5B5;
  static constexpr int PF_A4R4G4B4 = graphics::PF_A4R4G4B4;
  static constexpr int PF_A8R8G8B8 = graphics::PF_A8R8G8B8;
  static constexpr int PF_X8R8G8B8 = graphics::PF_X8R8G8B8;

  static constexpr int FlagMipmaps = 1;
  static constexpr int FlagOnDemand = 2;
  static constexpr int FlagUnloaded = 4;

  CSurface(int width, int height, int format, int flags);
  ~CSurface();
  CSurface(const CSurface&) = delete;
  CSurface& operator=(const CSurface&) = delete;

  bool IsValid() const { return m_DDSurface != nullptr; }
  int GetFlags() const { return m_Flags; }
  void SetFlags(int flags) { m_Flags = flags; }
  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  int GetFormat() const { return m_Format; }
  int GetMipCount() const { return m_MipCount; }
  int GetUseCount() const { return m_UseCount.load(); }
  void AddUse() { m_UseCount.fetch_add(1); }
  void RemoveUse() { m_UseCount.fetch_sub(1); }
  uint32_t* GetBuffer() { return m_Buffer.get(); }
  const uint32_t* GetBuffer() const { return m_Buffer.get(); }

  // Restores an unloaded load-on-demand surface first; may still return null.
  IDirectDrawSurface7* GetDDSurface();
  // The device surface as it is, without restoring.
  IDirectDrawSurface7* PeekDDSurface() const { return m_DDSurface; }
  void ReleaseDDSurface();
  void Unload();
  void Release();
  void CreateBuffer();
  void DropBuffer();
  void CommitBits();
  void ReadBits();

  // Used by the renderer when it creates or copies the device surface.
  void SetDDSurface(IDirectDrawSurface7* surface);
  void SetMipCount(int count) { m_MipCount = count; }
  void SetGeometry(int width, int height, int format);

 private:
  bool NeedsRestore() const;

  // Read by the loader thread while the main thread restores surfaces after a loss.
  std::atomic<IDirectDrawSurface7*> m_DDSurface{nullptr};
  std::unique_ptr<uint32_t[]> m_Buffer;
  int m_Format;
  int m_Width;
  int m_Height;
  // Texture parts on the loader and the main thread take and drop uses.
  std::atomic<int> m_UseCount{0};
  int m_MipCount = 0;
  std::atomic<int> m_Flags;
};

}  // namespace tarn::graphics
