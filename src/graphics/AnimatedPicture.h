#pragma once
// What fonts and particle systems need of an animated texture: its frames as drawable
// pictures and the length of one run through its frame map.
#include "graphics/TextureParts.h"

namespace tarn::graphics {

class IAnimatedPicture {
 public:
  virtual ~IAnimatedPicture() = default;
  // The picture of that frame, or null when there is no such frame.
  virtual const ITextureParts* GetFrame(int index) const = 0;
  // Milliseconds of one run through the frame map; 0 for a still picture.
  virtual float GetAnimTime() const = 0;
  // The picture shown at that time in milliseconds, or null when there is none.
  virtual const ITextureParts* GetFrameAtTime(float time) const = 0;
};

}  // namespace tarn::graphics
