#pragma once
// A picture as the renderer draws it: rectangular parts of surfaces placed in the picture.
#include "misc/Rect.h"
#include "misc/Vector.h"

namespace tarn::graphics {

class CSurface;

struct TexturePart {
  int sourceX = 0;  // top-left of the piece inside its surface
  int sourceY = 0;
  int width = 0;
  int height = 0;
  misc::Vector<int> destination;  // top-left of the piece inside the picture
  float uLeft = 0.0f;
  float vTop = 0.0f;
  float uRight = 0.0f;
  float vBottom = 0.0f;
  CSurface* surface = nullptr;  // not owned
};

class ITextureParts {
 public:
  virtual ~ITextureParts() = default;
  virtual int GetPartCount() const = 0;
  // Null when the index is out of range.
  virtual const TexturePart* GetPart(int index) const = 0;
  // (0, 0, width, height) of the whole picture.
  virtual misc::Rect<int> GetRect() const = 0;
};

}  // namespace tarn::graphics
