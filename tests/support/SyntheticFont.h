#pragma once
// Fonts for tests: glyph cells laid side by side on one 256 x 64 surface, shown as frame 0 of
// a still texture.
#include <string>
#include <vector>

#include "graphics/AnimatedTexture.h"
#include "graphics/Font.h"
#include "graphics/Surface.h"

namespace tarn::graphics::test {

struct SyntheticFont {
  CSurface surface{256, 64, PF_A8R8G8B8, 0};
  CAnimatedTexture texture;
  CFont font;

  // Every letter of letters advances width pixels; the space advances space pixels.
  explicit SyntheticFont(const std::wstring& letters = L"abcdefgh", int width = 10, int space = 5) {
    SetParts({CTexture::Part(&surface, 0, 0, 256, 64, {0, 0})});
    font.Name = L"synthetic";
    font.PixHeight = 20;
    font.SpaceWidth = space;
    font.Texture = &texture;
    int x = 0;
    for (wchar_t c : letters) {
      CFont::CharInfo& g = font.Glyphs[static_cast<std::uint16_t>(c)];
      g.Width = width;
      g.Rect = misc::Rect<int>(x, 0, width, 20);
      x += width;
    }
  }
  // Frame 0 becomes a picture of these parts.
  void SetParts(const std::vector<CTexture::Part>& parts) {
    texture.GetFrames().clear();
    texture.GetFrames().push_back({CTexture::FromParts(parts), 0.0f});
  }
  bool Build() { return font.BuildCharTable(); }
};

}  // namespace tarn::graphics::test
