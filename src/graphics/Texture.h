#pragma once
// A picture put together from rectangular parts of surfaces. Each part keeps a use count on
// its surface, so that the resource manager collects only surfaces that nothing draws.
#include <cstdint>
#include <vector>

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
  // The same with bounds of the caller's own (a frame cut from a picture spans its whole cell,
  // whatever its parts cover).
  static CTexture FromParts(const std::vector<Part>& parts, const misc::Rect<int>& bounds);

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

}  // namespace tarn::graphics
