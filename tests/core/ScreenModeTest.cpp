#include "core/ScreenMode.h"

#include <gtest/gtest.h>

namespace tarn::core {
namespace {

TEST(ScreenModeTest, WindowTitles) {
  const struct {
    const wchar_t* product;
    int version;
    const wchar_t* full;
    const wchar_t* title;
  } cases[] = {
      {L"Game", 105, L"", L"Game 1.5"},   {L"Game", 120, L"", L"Game 1.20"},
      {L"Game", 7, L"", L"Game 0.7"},     {L"", 0, L"", L" 0.0"},
      {L"Game", 1234, L"", L"Game 12.34"}, {L"Game", 105, L"1.0 beta", L"Game 1.0 beta"},
  };
  for (const auto& c : cases) EXPECT_EQ(BuildWindowTitle(c.product, c.version, c.full), c.title);
}

TEST(ScreenModeTest, FullscreenModeSelection) {
  const std::vector<ModeSize> modes{{800, 600, true}, {1024, 768, false}, {1280, 1024, true}, {1280, 1024, false}};
  const struct {
    ModeSize request;
    ModeSize chosen;
  } cases[] = {
      {{1280, 1024, false}, {1280, 1024, false}},  // exact
      {{1024, 768, true}, {1024, 768, false}},     // only the other depth
      {{1920, 1080, true}, {1280, 1024, false}},   // unknown size: the last mode
      {{800, 600, true}, {800, 600, true}},
  };
  for (const auto& c : cases) EXPECT_EQ(*SelectFullscreenMode(modes, c.request), c.chosen);
  EXPECT_FALSE(SelectFullscreenMode({}, {1024, 768, true}));
}

TEST(ScreenModeTest, WindowFitsTheWorkArea) {
  const struct {
    const char* name;
    long long width, height, outerWidth, outerHeight, workWidth, workHeight;
    int sourceWidth, sourceHeight;
    int expectedWidth, expectedHeight;  // 0: abandoned
  } cases[] = {
      {"fits as it is", 1024, 768, 1030, 794, 1920, 1040, 1024, 768, 1024, 768},
      // 1280x1024 with a 6x29 frame in 1920x1000: 1899x956 after the margin, wider than 4:3 by
      // more than 0.1, so the width follows the source aspect.
      {"too large, wider than source", 1280, 1024, 1286, 1053, 1920, 1000, 1024, 768, 1274, 956},
      // In 1280x1000: 1259x956 is narrower than 4:3, so the height follows.
      {"too large, a little narrower", 1280, 1024, 1286, 1053, 1280, 1000, 1024, 768, 1259, 944},
      // A narrow work area: the height follows the aspect and shrinks.
      {"too large, narrower than source", 1024, 768, 1030, 797, 800, 1040, 1024, 768, 779, 584},
      // Slightly wider than the source (by less than 0.1): the height would grow past the work
      // area and is kept at the largest that fits.
      {"never larger than the work area", 1400, 1000, 1406, 1029, 1300, 1000, 1024, 768, 1279, 956},
      {"frame larger than the work area", 1024, 768, 1030, 797, 10, 10, 1024, 768, 0, 0},
      {"empty source", 1024, 768, 1030, 797, 800, 600, 0, 768, 0, 0},
      {"zero request", 0, 768, 6, 797, 1920, 1040, 1024, 768, 0, 0},
      {"beyond int", 5000000000LL, 768, 5000000006LL, 797, 1920, 1040, 1024, 768, 1328, 996},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto fitted = FitWindowToWorkArea(c.width, c.height, c.outerWidth, c.outerHeight, c.workWidth,
                                            c.workHeight, c.sourceWidth, c.sourceHeight);
    if (c.expectedWidth == 0) {
      EXPECT_FALSE(fitted);
      continue;
    }
    ASSERT_TRUE(fitted);
    EXPECT_EQ(fitted->X, c.expectedWidth);
    EXPECT_EQ(fitted->Y, c.expectedHeight);
    EXPECT_LE(fitted->X + (c.outerWidth - c.width), c.workWidth);
    EXPECT_LE(fitted->Y + (c.outerHeight - c.height), c.workHeight);
  }
}

TEST(ScreenModeTest, LetterboxBars) {
  using R = misc::Rect<float>;
  // 1024x768 in 1280x768: 128 pixels each side at scale 1.
  auto bars = LetterboxBars({128.0f, 0.0f}, {1024, 768}, {1.0f, 1.0f});
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0], R(-128.0f, 0.0f, 128.0f, 768.0f));
  EXPECT_EQ(bars[1], R(1024.0f, 0.0f, 128.0f, 768.0f));
  // 1024x768 in 800x800: scale 0.78125, 87.5 pixels above and below = 112 source units.
  bars = LetterboxBars({0.0f, 87.5f}, {1024, 768}, {0.78125f, 0.78125f});
  ASSERT_EQ(bars.size(), 2u);
  EXPECT_EQ(bars[0], R(0.0f, -112.0f, 1024.0f, 112.0f));
  EXPECT_EQ(bars[1], R(0.0f, 768.0f, 1024.0f, 112.0f));
  EXPECT_TRUE(LetterboxBars({0.0f, 0.0f}, {1024, 768}, {1.0f, 1.0f}).empty());
  EXPECT_TRUE(LetterboxBars({10.0f, 0.0f}, {1024, 768}, {0.0f, 0.0f}).empty());
  EXPECT_TRUE(LetterboxBars({0.0f, 10.0f}, {0, 0}, {-1.0f, -1.0f}).empty());
}

}  // namespace
}  // namespace tarn::core
