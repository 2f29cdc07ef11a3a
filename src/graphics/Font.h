#pragma once
// A bitmap font as the resource manager keeps it: for now its name and colour; the glyph
// table and metrics come with the text layout.
#include <string>

#include "graphics/Color.h"

namespace tarn::graphics {

class CFont {
 public:
  std::wstring Name;
  Color FontColor;
};

}  // namespace tarn::graphics
