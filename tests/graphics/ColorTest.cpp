#include "graphics/Color.h"

#include <gtest/gtest.h>

#include <climits>

namespace tarn::graphics {

TEST(Color, ConstructsAndPacks) {
  EXPECT_EQ(Color(), Color(255, 255, 255, 255));
  EXPECT_EQ(Color(1, 2, 3).Alpha, 255);
  EXPECT_EQ(Color(0xFF000000u), Color(255, 0, 0, 0));
  EXPECT_EQ(Color(0x80FF0000u), Color(128, 255, 0, 0));
  EXPECT_EQ(Color(4, 1, 2, 3).ToARGB(), 0x04010203u);
  // Out-of-range channels spill into their neighbours without overflow.
  EXPECT_EQ(Color(-1, 256, 0, 0).ToARGB(), 0xFF000000u | 0x01000000u);
  EXPECT_EQ(Color(0, 0, 0, 0x1FF).ToARGB(), 0x1FFu);
}

TEST(Color, OperatorsClamp) {
  EXPECT_EQ(Color(255, 250, 10, 0) + Color(10, 10, 10, 10), Color(255, 255, 20, 10));
  EXPECT_EQ(Color(5, 5, 5, 5) - Color(0, 10, 0, 0), Color(5, 0, 5, 5));
  EXPECT_EQ(Color(255, 255, 255, 255) * Color(25, 200, 100, 50), Color(25, 200, 100, 50));
  EXPECT_EQ(Color(128, 128, 128, 128) * Color(128, 0, 0, 0), Color(64, 0, 0, 0));
  EXPECT_EQ(Color(255, 200, 100, 50) * 0.5f, Color(127, 100, 50, 25));
  Color c(INT_MAX, INT_MIN, INT_MAX, 1);
  c += Color(INT_MAX, INT_MIN, 0, 0);
  EXPECT_EQ(c, Color(255, 0, 255, 1));
  EXPECT_EQ(Color(INT_MAX, INT_MAX, INT_MIN, 1) * Color(INT_MAX, INT_MAX, INT_MAX, 1),
            Color(255, 255, 0, 0));
  EXPECT_EQ(Color(1, 1, 1, 1) * 1e30f, Color(255, 255, 255, 255));
  Color wild(-4, 300, 7, 1000);
  wild.Clamp();
  EXPECT_EQ(wild, Color(0, 255, 7, 255));
}

// Modulation gives what truncating the product over 255.0 gives, for every pair of channels
// about the meaningful range, negative ones included.
TEST(Color, ModulationTruncatesTheProductOver255) {
  for (int a = -300; a <= 300; ++a) {
    for (int b = -300; b <= 300; ++b) {
      const double quotient = static_cast<double>(a) * b / 255.0;
      const int expected = quotient < 0 ? 0 : quotient >= 255 ? 255 : static_cast<int>(quotient);
      ASSERT_EQ((Color(a, 0, 0, 0) * Color(b, 0, 0, 0)).Alpha, expected) << a << " x " << b;
    }
  }
}

// Blending truncates each channel's way toward zero and clamps; channels as large as a
// settings text can make them (the whole int range) blend without overflow.
TEST(Color, BlendsAnyChannelsWithoutOverflow) {
  const struct {
    Color from, to;
    float f;
    Color expected;
  } cases[] = {
      {Color(0, 0, 0, 0), Color(255, 255, 255, 255), 0.5f, Color(127, 127, 127, 127)},
      {Color(255, 200, 100, 0), Color(0, 0, 0, 255), 0.25f, Color(191, 150, 75, 63)},
      {Color(INT_MIN, 255, INT_MAX, 0), Color(255, INT_MIN, INT_MIN, 0), 1.0f,
       Color(255, 0, 0, 0)},
      {Color(0, INT_MIN, 255, 255), Color(255, INT_MAX, 255, 255), 0.5f, Color(127, 0, 255, 255)},
      {Color(INT_MAX, INT_MAX, INT_MAX, INT_MAX), Color(INT_MIN, INT_MIN, INT_MIN, INT_MIN), 0.0f,
       Color(255, 255, 255, 255)},
  };
  for (const auto& c : cases) EXPECT_EQ(BlendColors(c.from, c.to, c.f), c.expected) << c.f;
}

TEST(Color, ParsesSettingsText) {
  const struct {
    const wchar_t* text;
    Color expected;
  } cases[] = {
      {L"", Color(0, 0, 0, 0)},
      {L"#128 255 0 16", Color(128, 255, 0, 16)},
      {L"#0x80 0xff 010 1", Color(128, 255, 8, 1)},  // %i reads hex and octal
      {L"#100 20", Color(100, 20, 255, 255)},         // missing channels stay 255
      {L"-16777216", Color(255, 0, 0, 0)},
      {L"4278190080", Color(255, 0, 0, 0)},
      {L"-1", Color(255, 255, 255, 255)},
      {L"16711680", Color(0, 255, 0, 0)},
      {L"red", Color(0, 0, 0, 0)},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseColor(c.text), c.expected) << c.text;
}

}  // namespace tarn::graphics
