// Text layout on a synthetic font (letters 10 px, space 5 px, lines 20 px) and what the
// drawing reaches the device.
#include <gtest/gtest.h>

#include <set>

#include <climits>
#include <cstdlib>
#include <memory>

#include "graphics/Renderer.h"
#include "graphics/TextRender.h"
#include "support/FakeHost.h"
#include "support/LogCapture.h"
#include "support/RecordingDevice.h"
#include "support/SyntheticFont.h"

namespace tarn::graphics {
namespace {

using IntRect = misc::Rect<int>;

// Fixture that builds the character table of the default synthetic font. ASSERT_TRUE in SetUp
// stops a test whose table failed to build, so no layout case runs on a half-made font.
class TextRenderTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(f.Build()); }

  // The default box is 45 px wide and 100 px tall, so four letters fit on a line and a fifth
  // crosses the edge. out starts at (-1, -1, -1, -1), so a failed call shows as that rect in the
  // comparison. EXPECT_TRUE records the failure but still returns.
  IntRect CharRect(std::wstring_view text, int index, int flags = 0, IntRect box = {0, 0, 45, 100},
                   int length = 0) {
    IntRect out(-1, -1, -1, -1);
    EXPECT_TRUE(render.GetCharRect(&f.font, text, box, flags, length, index, out));
    return out;
  }

  test::SyntheticFont f;
  CTextRender render;
};

// Worked numbers: "aaa bbb" is 30 + 5 + 30 = 65 px, more than 45, so it wraps. Right alignment of
// "ab" gives 45 - 20 = 25, which puts b at 35. Centring gives (45 - 20) / 2 = 12.5, which comes
// out as 12. Bottom alignment gives 100 - 20 = 80, and one centred line sits at (100 - 20) / 2 =
// 40.
TEST_F(TextRenderTest, LayoutCases) {
  const int wrap = CTextRender::TextWordBreak;
  const int vcenter = CTextRender::TextAlignVCenter;
  struct Case {
    const wchar_t* name;
    std::wstring_view text;
    int flags;
    int index;
    IntRect expected;
  };
  const Case cases[] = {
      // The blank ends the first line and belongs to it; the next word starts line two.
      {L"wrap at blank: blank", L"aaa bbb", wrap, 3, {30, 0, 5, 20}},
      {L"wrap at blank: next word", L"aaa bbb", wrap, 4, {0, 20, 10, 20}},
      // A word longer than the width breaks after the character that reached it.
      {L"long word: last on line", L"aaaaaaa", wrap, 4, {40, 0, 10, 20}},
      {L"long word: rest", L"aaaaaaa", wrap, 5, {0, 20, 10, 20}},
      // A no-break space is no place to wrap: the line ends at the blank before it.
      {L"no-break space", L"a b\u00A0cc", wrap, 2, {0, 20, 10, 20}},
      {L"narrow no-break space", L"a b\u202Fcc", wrap, 2, {0, 20, 10, 20}},
      {L"no wrap without the flag", L"aaa bbb", 0, 4, {35, 0, 10, 20}},
      {L"line feed starts a line", L"ab\ncd", 0, 3, {0, 20, 10, 20}},
      // Centred as a block of two lines: (100 - 40) / 2.
      {L"trailing line feed counts a line", L"a\n", vcenter, 0, {0, 30, 10, 20}},
      {L"one line centred", L"a", vcenter, 0, {0, 40, 10, 20}},
      {L"bottom", L"a", CTextRender::TextAlignBottom, 0, {0, 80, 10, 20}},
      {L"right", L"ab", CTextRender::TextAlignRight, 1, {35, 0, 10, 20}},
      {L"centre", L"ab", CTextRender::TextAlignHCenter, 0, {12, 0, 10, 20}},
      // A character above U+FFFF has no glyph: the next character with one is reported.
      {L"beyond U+FFFF", L"a\U00010061b", 0, 1, {10, 0, 10, 20}},
  };
  // The case name is streamed into each failure, so a broken row can be found without counting
  // entries.
  for (const Case& c : cases)
    EXPECT_EQ(CharRect(c.text, c.index, c.flags), c.expected) << c.name;
}

// Three lines are 60 px high in a box 30 px high. Centring them would place the block at 7 + (30 -
// 60) / 2 = -8, but the expected rect keeps the first line at the box top, y 7.
TEST_F(TextRenderTest, TallBlockIsNotMovedAboveTheTop) {
  EXPECT_EQ(CharRect(L"a\nb\nc", 0, CTextRender::TextAlignVCenter, {5, 7, 45, 30}),
            IntRect(5, 7, 10, 20));
}

// For empty text any index succeeds and gives a zero-size rect at the box origin. On "ab", index 2
// (equal to the length) and index -1 both fail. A length of 2 on "abc" limits the text to "ab",
// and b still lies at x 10.
TEST_F(TextRenderTest, CharRectEdges) {
  IntRect out;
  EXPECT_TRUE(render.GetCharRect(&f.font, L"", {5, 6, 45, 20}, 0, 0, 3, out));
  EXPECT_EQ(out, IntRect(5, 6, 0, 0));
  EXPECT_FALSE(render.GetCharRect(&f.font, L"ab", {0, 0, 45, 20}, 0, 0, 2, out));
  EXPECT_FALSE(render.GetCharRect(&f.font, L"ab", {0, 0, 45, 20}, 0, 0, -1, out));
  // A length from outside never reaches past the text.
  EXPECT_FALSE(render.GetCharRect(&f.font, L"ab", {0, 0, 45, 20}, 0, 50, 5, out));
  EXPECT_EQ(CharRect(L"abc", 1, 0, {0, 0, 45, 20}, 2), IntRect(10, 0, 10, 20));
}

// The entry sits in b's kerning table under the key a, and layout applies it to the pair "ab". b
// moves left by 2 to x 8, and the measured width becomes 10 + 10 - 2 = 18. GetStringWidth still
// reports the plain 20, so only the layout path uses kerning.
TEST_F(TextRenderTest, KerningCountsEveryPairInLayout) {
  f.font.Glyphs[L'b'].Kerning[L'a'] = -2;
  misc::Vector<int> size;
  ASSERT_TRUE(render.CalcTextSize(&f.font, L"ab", {0, 0, 100, 100}, 0, 0, size));
  EXPECT_EQ(size, misc::Vector<int>(18, 20));
  EXPECT_EQ(f.font.GetStringWidth(L"ab"), 20);
  EXPECT_EQ(CharRect(L"ab", 1), IntRect(8, 0, 10, 20));
}

// The box is only 20 px wide, yet "aaa bbb" is measured as one 65 px line and "c" adds a second 20
// px line, giving 65 x 40. A length of 1000 is cut back to the two characters of "ab", giving 20 x
// 20.
TEST_F(TextRenderTest, SizeIgnoresWrappingAndAlignment) {
  misc::Vector<int> size;
  ASSERT_TRUE(render.CalcTextSize(&f.font, L"aaa bbb\nc",
                                  {0, 0, 20, 20}, CTextRender::TextWordBreak | 0x280, 0, size));
  EXPECT_EQ(size, misc::Vector<int>(65, 40));
  ASSERT_TRUE(render.CalcTextSize(&f.font, L"ab", {0, 0, 20, 20}, 0, 1000, size));
  EXPECT_EQ(size, misc::Vector<int>(20, 20));
}

// Points are taken relative to the box origin (100, 100). For example, (15, 5) falls in b, which
// spans x 10..20, and lies right of b's centre at 15 and above its middle at 10. Without exact, a
// point beside a line maps to its nearest character. A point above every line, or an exact test
// that misses, gives -1.
TEST_F(TextRenderTest, HitTest) {
  struct Case {
    misc::Vector<int> point;
    bool exact;
    int index;
    bool left;
    bool upper;
  };
  const Case cases[] = {
      {{15, 5}, false, 1, false, true},    // inside b, right half
      {{11, 15}, true, 1, true, false},    // inside b, left half, lower half
      {{-30, 5}, false, 0, true, true},    // left of the line: nearest centre
      {{95, 25}, false, 4, false, true},   // right of line two: its last character
      {{5, -1}, false, -1, false, false},  // above every line
      {{-30, 5}, true, -1, false, false},  // exact only: nothing under the point
  };
  for (const Case& c : cases) {
    // index is seeded with 7, so a call that returns true without writing it fails the check. left
    // and upper are compared only when a character was found.
    int index = 7;
    bool left = false;
    bool upper = false;
    ASSERT_TRUE(render.HitTest(&f.font, L"ab\ncd", {100, 100, 45, 100}, 0, 0, c.point, c.exact,
                               index, left, upper));
    EXPECT_EQ(index, c.index) << c.point.X << "," << c.point.Y;
    if (c.index >= 0) {
      EXPECT_EQ(left, c.left) << c.point.X << "," << c.point.Y;
      EXPECT_EQ(upper, c.upper) << c.point.X << "," << c.point.Y;
    }
  }
}

// Each rejected call writes its reason to stderr. The four expected lines are searched for
// anywhere in the captured text, so their order and any extra output do not matter.
TEST_F(TextRenderTest, InvalidFlagsAndText) {
  misc::Vector<int> size;
  IntRect out;
  testing::internal::CaptureStderr();
  EXPECT_FALSE(render.GetCharRect(&f.font, L"ab", {0, 0, 45, 20}, 0x60, 0, 0, out));
  EXPECT_FALSE(render.GetCharRect(&f.font, L"ab", {0, 0, 45, 20}, 0x300, 0, 0, out));
  EXPECT_FALSE(render.GetCharRect(&f.font, L"ab", {0, 0, 45, 20}, 8 | 2, 0, 0, out));
  EXPECT_FALSE(render.CalcTextSize(&f.font, std::wstring_view(), {0, 0, 45, 20}, 0, 0, size));
  EXPECT_FALSE(render.CalcTextSize(nullptr, L"ab", {0, 0, 45, 20}, 0, 0, size));
  const std::string log = testing::internal::GetCapturedStderr();
  for (const char* line : {"[graphics 20] Invalid horizontal text alignment",
                           "[graphics 20] Invalid vertical text alignment",
                           "[graphics 20] Invalid text wrapping flags",
                           "[graphics 30] CTextRender::RenderText - invalid string pointer"})
    EXPECT_NE(log.find(line), std::string::npos) << line;
  // Measuring clears the alignment bits before they are checked.
  EXPECT_TRUE(render.CalcTextSize(&f.font, L"ab", {0, 0, 45, 20}, 0x60, 0, size));
  // Adding these flag bits must not move b from its default rect.
  EXPECT_EQ(CharRect(L"ab", 1, 0), CharRect(L"ab", 1, 0x120));
}

// Metrics are set at the limits of int. The width of the first line must stop at INT_MAX rather
// than wrap around. The later calls only need to succeed with these values, including a box at x
// INT_MAX and a hit point at x INT_MIN.
TEST_F(TextRenderTest, ExtremeMetricsSaturate) {
  f.font.Glyphs[L'a'].Width = INT_MAX;
  f.font.Glyphs[L'b'].Kerning[L'a'] = INT_MIN;
  f.font.SymbolGap = INT_MAX;
  f.font.PixHeight = INT_MAX;
  f.font.LineSpacing = INT_MAX;
  misc::Vector<int> size;
  ASSERT_TRUE(render.CalcTextSize(&f.font, L"aaab\nab", {0, 0, 45, 20}, 0, 0, size));
  EXPECT_EQ(size.X, INT_MAX);
  IntRect out;
  EXPECT_TRUE(render.GetCharRect(&f.font, L"ab\na", {INT_MAX, 0, 45, 20},
                                 CTextRender::TextAlignRight | CTextRender::TextAlignBottom, 0, 3,
                                 out));
  int index = 0;
  bool left = false;
  bool upper = false;
  EXPECT_TRUE(render.HitTest(&f.font, L"aab", {0, 0, 45, 20}, CTextRender::TextWordBreak, 0,
                             {INT_MIN, 0}, false, index, left, upper));
}

// Builds a renderer on the fake host whose batch sends its draws to a recording device. The font
// surface gets a device surface of the same 256 x 64 shape so that glyphs can be drawn textured.
// The call log is cleared last, so only the drawing done by each test is recorded.
class TextDrawingTest : public TextRenderTest {
 protected:
  void SetUp() override {
    TextRenderTest::SetUp();
    renderer = std::make_unique<CRenderer>(host);
    renderer->GetBatch().SetDevice(&device);
    renderer->GetBatch().Reset();
    platform::video::IDirectDrawSurface7::Shape shape;
    shape.width = 256;
    shape.height = 64;
    f.surface.SetDDSurface(new IDirectDrawSurface7(nullptr, shape));
    device.calls.clear();
  }
  void TearDown() override { renderer->GetBatch().SetDevice(nullptr); }
  // Flushes the batch first, because quads still queued in it have not reached the device. Returns
  // a copy of the recorded draws.
  std::vector<std::vector<StandardVertex>> Draws() {
    renderer->FlushBatch();
    return device.draws;
  }

  test::FakeHost host;
  test::RecordingDevice device;
  std::unique_ptr<CRenderer> renderer;
};

// Selection from 2 to 2 covers only c, the third glyph. Its quad starts at x 100 + 2 * 10 = 120,
// shifted half a pixel to 119.5, and at y 50 - 0.5 = 49.5. Twenty-four vertices are four glyphs of
// six vertices each.
TEST_F(TextDrawingTest, SelectionColoursAndHighlightsExactlyOneCharacter) {
  const Color text(255, 10, 20, 30);
  const Color selected(255, 200, 100, 50);
  const Color highlight(255, 0, 0, 255);
  ASSERT_TRUE(render.RenderText(*renderer, &f.font, L"abcd", {100, 50, 200, 40}, 0, 0, text,
                                Color(0, 0, 0, 0), selected, highlight, 2, 2));
  const auto draws = Draws();
  ASSERT_EQ(draws.size(), 2u);
  // The highlight first: one untextured quad behind c.
  ASSERT_EQ(draws[0].size(), 6u);
  EXPECT_FLOAT_EQ(draws[0][0].x, 119.5f);
  EXPECT_FLOAT_EQ(draws[0][0].y, 49.5f);
  EXPECT_EQ(draws[0][0].diffuse, highlight.ToARGB());
  // Then the four glyphs in one draw, c in the selected colour.
  ASSERT_EQ(draws[1].size(), 24u);
  for (int glyph = 0; glyph < 4; ++glyph) {
    const StandardVertex& v = draws[1][size_t(glyph) * 6];
    // Glyph i lies at x 100 + 10 * i, less half a pixel, and its cell starts at u = 10 * i / 256
    // because the cells sit side by side on the 256-wide surface.
    EXPECT_FLOAT_EQ(v.x, 99.5f + 10.0f * glyph);
    EXPECT_FLOAT_EQ(v.u, 10.0f * glyph / 256);
    EXPECT_EQ(v.diffuse, (glyph == 2 ? selected : text).ToARGB()) << glyph;
  }
}

// Under a clip every glyph keeps its own colour, as every edit field, list and tree shows.
TEST_F(TextDrawingTest, ClippedGlyphsKeepTheSelectedColour) {
  const Color text(255, 10, 20, 30);
  const Color selected(255, 200, 100, 50);
  // The clip starts at x 105 and cuts through a. Clipped glyphs may then be drawn as pieces, so
  // the loop judges each triangle by the x of its centre rather than by glyph index.
  renderer->PushState();
  renderer->SetClipPoly(misc::Poly4FromRect(misc::FloatRect(105, 0, 1000, 1000)));
  ASSERT_TRUE(render.RenderText(*renderer, &f.font, L"abcd", {100, 50, 200, 40}, 0, 0, text,
                                Color(0, 0, 0, 0), selected, Color(0, 0, 0, 0), 2, 2));
  renderer->PopState();
  const auto draws = Draws();
  ASSERT_FALSE(draws.empty());
  std::set<std::uint32_t> colours;
  const std::vector<StandardVertex>& glyphs = draws.back();
  for (std::size_t t = 0; t + 3 <= glyphs.size(); t += 3) {
    // c spans x 120..130 (119.5..129.5 after the half-pixel shift): its triangles carry the
    // selected colour, all others the text's.
    const float centre = (glyphs[t].x + glyphs[t + 1].x + glyphs[t + 2].x) / 3.0f;
    const bool inC = centre > 119.5f && centre < 129.5f;
    for (std::size_t k = t; k < t + 3; ++k) {
      colours.insert(glyphs[k].diffuse);
      EXPECT_EQ(glyphs[k].diffuse, (inC ? selected : text).ToARGB()) << centre;
    }
  }
  // Exactly two colours means no clipped piece took the highlight or any other colour.
  EXPECT_EQ(colours.size(), 2u);
}

// Underline draws are the two-vertex ones, one per text line, expected at y 18.5 and 38.5.
// Background fills are six-vertex quads in the background colour, and there must be one per line
// of "ab\nc".
TEST_F(TextDrawingTest, UnderlineAndBackgroundPerLine) {
  f.font.Baseline = 15;
  ASSERT_TRUE(render.RenderText(*renderer, &f.font, L"ab\nc", {0, 0, 200, 40}, 0x800, 0,
                                Color(255, 1, 2, 3), Color(255, 9, 9, 9), Color(), Color(0, 0, 0, 0),
                                -1, -1));
  int lines = 0;
  int fills = 0;
  for (const auto& d : Draws()) {
    if (d.size() == 2) {
      ++lines;
      EXPECT_FLOAT_EQ(d[0].y, 20.0f * (lines - 1) + 19 - 0.5f);
    }
    if (d.size() == 6 && d[0].diffuse == Color(255, 9, 9, 9).ToARGB()) ++fills;
  }
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(fills, 2);
}

}  // namespace
}  // namespace tarn::graphics
