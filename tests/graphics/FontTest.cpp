// Bitmap fonts: binding glyphs to texture parts and measuring strings.
#include <gtest/gtest.h>

#include <cstdlib>

#include "support/LogCapture.h"
#include "support/SyntheticFont.h"

namespace tarn::graphics {
namespace {

TEST(FontTest, StringWidthLeavesOutTheKerningOfTheLastPair) {
  test::SyntheticFont f(L"AB", 10);
  f.font.SymbolGap = 2;
  f.font.Glyphs[L'B'].Width = 12;
  ASSERT_TRUE(f.Build());
  EXPECT_EQ(f.font.GetStringWidth(L""), 0);
  EXPECT_EQ(f.font.GetStringWidth(L"AB"), 26);
  f.font.Glyphs[L'B'].Kerning[L'A'] = -3;
  EXPECT_EQ(f.font.GetStringWidth(L"AB"), 26);
  EXPECT_EQ(f.font.GetStringWidth(L"ABA"), 35);
  // Unknown characters add nothing but still precede the next one.
  EXPECT_EQ(f.font.GetStringWidth(L"AzB"), 26);
  // A character above U+FFFF never finds the glyph of its low 16 bits.
  EXPECT_EQ(f.font.GetStringWidth(L"\U00010041"), 0);
  EXPECT_EQ(f.font.FindGlyph(wchar_t(0x10041)), nullptr);
}

TEST(FontTest, BuildBindsGlyphsToTheContainingPart) {
  test::SyntheticFont f(L"ab", 10);
  // A second part shows surface (100, 8) at picture (64, 0).
  f.SetParts({CTexture::Part(&f.surface, 0, 0, 64, 64, {0, 0}),
              CTexture::Part(&f.surface, 100, 8, 64, 32, {64, 0})});
  f.font.Glyphs[L'b'].Rect = misc::Rect<int>(70, 2, 10, 20);
  f.font.Glyphs[L' '].Width = 99;  // replaced by the built-in space
  f.font.SpaceWidth = 7;
  ASSERT_TRUE(f.Build());
  const CFont::CharInfo& b = f.font.Glyphs[L'b'];
  EXPECT_EQ(b.Surface, &f.surface);
  EXPECT_EQ(b.SurfaceRect, misc::Rect<float>(106, 10, 10, 20));
  EXPECT_FLOAT_EQ(b.U0, 106.0f / 256);
  EXPECT_FLOAT_EQ(b.V0, 10.0f / 64);
  EXPECT_FLOAT_EQ(b.U1, 116.0f / 256);
  EXPECT_FLOAT_EQ(b.V1, 30.0f / 64);
  const CFont::CharInfo& space = f.font.Glyphs[L' '];
  EXPECT_EQ(space.Width, 7);
  EXPECT_EQ(space.Surface, &f.surface);
  EXPECT_EQ(space.Rect, misc::Rect<int>());
  ASSERT_TRUE(f.font.FindGlyph(L'\n'));
  EXPECT_EQ(f.font.FindGlyph(L'\n')->Width, 0);
}

TEST(FontTest, BuildFailsAndLogsWithoutTextureOrContainingPart) {
  test::SyntheticFont noTexture;
  noTexture.font.Texture = nullptr;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(noTexture.Build());
  EXPECT_NE(testing::internal::GetCapturedStderr().find("[graphics 30] Font 'synthetic' has no texture"),
            std::string::npos);

  test::SyntheticFont straddling(L"ab", 10);
  straddling.SetParts({CTexture::Part(&straddling.surface, 0, 0, 15, 64, {0, 0}),
                       CTexture::Part(&straddling.surface, 15, 0, 100, 64, {15, 0})});
  testing::internal::CaptureStderr();
  EXPECT_FALSE(straddling.Build());
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "Character 'b' do not found in font 'synthetic'"),
            std::string::npos);
  EXPECT_EQ(straddling.font.Glyphs[L'a'].Surface, &straddling.surface);

  // A glyph of a control code (an empty Code gives 0) is named by its number, so that the
  // line keeps the font's name.
  for (const auto& [code, said] : {std::pair{L'\0', "U+0000"}, std::pair{L'\n', "U+000A"}}) {
    test::SyntheticFont control(std::wstring(1, code), 10);
    control.font.Glyphs[static_cast<std::uint16_t>(code)].Rect = misc::Rect<int>(500, 0, 10, 20);
    EXPECT_NE(test::CaptureLog([&] { EXPECT_FALSE(control.Build()); })
                  .find(std::string("Character ") + said + " do not found in font 'synthetic'"),
              std::string::npos);
  }

  test::SyntheticFont noFrame;
  noFrame.texture.GetFrames().clear();
  EXPECT_NE(test::CaptureLog([&] { EXPECT_FALSE(noFrame.Build()); }).find("has no texture"),
            std::string::npos);
  test::SyntheticFont noParts;
  noParts.SetParts({});
  EXPECT_EQ(test::CaptureLog([&] { EXPECT_FALSE(noParts.Build()); }), "");
}

}  // namespace
}  // namespace tarn::graphics
