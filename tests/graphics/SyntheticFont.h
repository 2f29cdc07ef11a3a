#pragma once
// Fonts for tests: glyph cells laid side by side on one 256 x 64 surface, shown as frame 0 of
// a still picture.
#include <cstdlib>
#include <memory>
#include <string>

#include "FakeHost.h"
#include "graphics/AnimatedPicture.h"
#include "graphics/Font.h"
#include "graphics/Surface.h"

namespace tarn::graphics::test {

class FakePicture : public IAnimatedPicture {
 public:
  std::vector<FakeTexture> frames;
  float animTime = 0.0f;
  const ITextureParts* GetFrame(int index) const override {
    return index >= 0 && index < static_cast<int>(frames.size()) ? &frames[size_t(index)] : nullptr;
  }
  float GetAnimTime() const override { return animTime; }
  const ITextureParts* GetFrameAtTime(float) const override { return GetFrame(0); }
};

struct SyntheticFont {
  CSurface surface{256, 64, PF_A8R8G8B8, 0};
  FakePicture picture;
  CFont font;

  // Every letter of letters advances width pixels; the space advances space pixels.
  explicit SyntheticFont(const std::wstring& letters = L"abcdefgh", int width = 10, int space = 5) {
    picture.frames.resize(1);
    picture.frames[0].AddPart(&surface, 0, 0, 256, 64, 0, 0);
    font.Name = L"synthetic";
    font.PixHeight = 20;
    font.SpaceWidth = space;
    font.Texture = &picture;
    int x = 0;
    for (wchar_t c : letters) {
      CFont::CharInfo& g = font.Glyphs[static_cast<std::uint16_t>(c)];
      g.Width = width;
      g.Rect = misc::Rect<int>(x, 0, width, 20);
      x += width;
    }
  }
  bool Build() { return font.BuildCharTable(); }
};

}  // namespace tarn::graphics::test
