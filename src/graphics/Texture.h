#pragma once
// A picture put together from rectangular parts of surfaces. Each part keeps a use count on
// its surface, so that the resource manager collects only surfaces that nothing draws.
#include <cstdint>
#include <vector>

#include "corvane/LifeMark.h"
#include "graphics/TextureParts.h"
#include "misc/Rect.h"
#include "misc/Vector.h"

namespace tarn::graphics {

class CSurface;

class CTexture : public ITextureParts {
 public:
  // One piece of the picture. Change its surface through SetSurface, which moves the use.
  class Part : public TexturePart {
   public:
    Part() = default;
    Part(CSurface* surface, int sourceX, int sourceY, int width, int height,
         misc::Vector<int> destination);
    Part(const Part& other);
    Part(Part&& other) noexcept;
    Part& operator=(const Part& other);
    Part& operator=(Part&& other) noexcept;
    ~Part();

    void SetSurface(CSurface* newSurface);
    misc::Rect<int> GetDestinationRect() const {
      return {destination.X, destination.Y, width, height};
    }
  };

  CTexture() = default;
  explicit CTexture(CSurface* surface);
  explicit CTexture(const Part& part);
  // Copies the parts, computes their texture coordinates and the bounds.
  static CTexture FromParts(const std::vector<Part>& parts);

  misc::Rect<int> GetRect() const override { return m_Rect; }
  int GetPartCount() const override { return static_cast<int>(m_Parts.size()); }
  const TexturePart* GetPart(int index) const override;
  Part* GetPart(int index);
  CSurface* GetSurface(int index) const;

  void UpdateTexCoords();
  void CreateBuffer();
  void LoadBuffer();
  void DropBuffer();
  void CommitBits();
  void Unload();

  // The buffer word of picture pixel (x, y), or null outside every part or without buffer.
  std::uint32_t* GetPixelPtr(int x, int y) const;
  // The ARGB word at (x, y), 0 when there is none.
  std::uint32_t Pixel(int x, int y) const;
  bool RectSurfaceIsBuffer(int index) const;

 private:
  void UpdateRect();
  std::vector<CSurface*> DistinctSurfaces() const;

  std::vector<Part> m_Parts;
  misc::Rect<int> m_Rect;
};

// An animation of textures: frames with delays in milliseconds, shown in the order of the
// frame map (a frame may appear several times). Life-marked: a script may remove one from
// the resource table while pictures, fonts and scripts still point at it.
class CAnimatedTexture : public corvane::CLifeMarked {
 public:
  struct Frame {
    CTexture texture;
    float delay = 0.0f;
  };

  bool IsAnimated() const { return m_Frames.size() >= 2 && m_FrameMap.size() >= 2; }
  void UpdateAnimTime();
  // The frame shown at time t, or -1.
  int GetFrameIndex(float t) const;
  const CTexture* GetTexture(float t) const;
  // The start time of a map position; 0 when it is out of range.
  float GetFrameTime(int position) const;
  void Unload();

  int GetWidth() const { return m_Width; }
  int GetHeight() const { return m_Height; }
  void SetSize(int width, int height) {
    m_Width = width;
    m_Height = height;
  }
  bool IsOnce() const { return m_Once; }
  void SetOnce(bool once) { m_Once = once; }
  int EnumFrames() const { return static_cast<int>(m_Frames.size()); }
  std::vector<Frame>& GetFrames() { return m_Frames; }
  const std::vector<Frame>& GetFrames() const { return m_Frames; }
  std::vector<unsigned>& GetFrameMap() { return m_FrameMap; }
  const std::vector<unsigned>& GetFrameMap() const { return m_FrameMap; }

  float AnimTime = 0.0f;  // one pass of the frame map

 private:
  bool IsFrame(unsigned index) const { return index < m_Frames.size(); }
  int FrameOrNone(unsigned index) const { return IsFrame(index) ? static_cast<int>(index) : -1; }

  std::vector<unsigned> m_FrameMap;
  std::vector<Frame> m_Frames;
  bool m_Once = false;
  int m_Width = 0;
  int m_Height = 0;
};

}  // namespace tarn::graphics
