/*
 * Lays out text, then draws, measures or hit-tests it by running a set of walk modules over that
 * layout. Every public operation first calls Prepare, which clears the parameters and installed
 * modules, checks the pointers and alignment flags and fixes the length. It then installs its
 * modules and calls Walk. Walk offsets the first line for vertical alignment, asks SplitLine where
 * each line ends and how wide it is, and aligns that line horizontally. It reports the line
 * through OnLine and each glyph through WalkLine's OnChar. A hook returning false ends the walk
 * early, but every installed module's End still runs, and pixel sums saturate through Add.
 */
#include "graphics/TextRender.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "graphics/GlyphBatch.h"
#include "graphics/Renderer.h"
#include "graphics/Surface.h"
#include "log/SubSystemLogClient.h"
#include "misc/Poly.h"
#include "misc/NumberCast.h"
#include "misc/WhiteSpace.h"

namespace tarn::graphics {
namespace {

// These masks hold the same bits as the three horizontal and the three vertical alignment
// constants; at most one bit of each group may be set.
constexpr int kHorizontalBits = 0x20 | 0x40 | 0x80;
constexpr int kVerticalBits = 0x100 | 0x200 | 0x400;

// Clearing the lowest set bit leaves something only when another bit is set: 0x60 & 0x5F gives
// 0x40 (true), while 0x40 & 0x3F gives 0 (false).
bool MoreThanOne(int bits) { return (bits & (bits - 1)) != 0; }

// Pixel positions add font metrics from files: sums saturate instead of overflowing.
int Add(int a, long long b) { return misc::ClampToInt(a + b); }

// Where word break may end a line: white space, except the no-break spaces (U+00A0, U+2007,
// U+202F), which are there to keep their neighbours on one line.
bool IsBreakSpace(wchar_t c) {
  return misc::IsWhiteSpace(c) && c != 0x00A0 && c != 0x2007 && c != 0x202F;
}

long long Advance(const CFont& font, const CFont::CharInfo& glyph) {
  // The sum is a long long, so a large gap cannot overflow before Add clamps the total.
  return static_cast<long long>(glyph.Width) + font.SymbolGap;
}

misc::Rect<float> LineBox(const CTextRender::Params& p, int x, int y, float width) {
  return misc::Rect<float>(static_cast<float>(p.rect->X) + static_cast<float>(x),
                           static_cast<float>(p.rect->Y) + static_cast<float>(y), width,
                           p.lineHeight);
}

}  // namespace

// Collects the glyph quads per device surface and submits them surface by surface at the end.
class CTextRender::WalkModuleNormalRender final : public WalkModule {
 public:
  void SetRenderer(CRenderer* renderer) { m_Renderer = renderer; }

  bool Begin(Params& p) override {
    m_Glyphs.Begin();
    // Glyph surfaces belong to the font's texture: once it has left the table they may be gone.
    m_Live = p.font->Texture != nullptr;
    const Color current = m_Renderer->GetColor();
    // Text colour, the renderer's current colour and the font colour are multiplied once per walk,
    // not once per glyph.
    m_Normal = (*p.textColor * current * p.font->Color).ToARGB();
    m_Selected = (*p.selectedTextColor * current * p.font->Color).ToARGB();
    return true;
  }
  bool OnLine(Params& p, int, int y, int x, int width) override {
    // A background colour whose ARGB value is zero draws no line box.
    if (p.backColor->ToARGB() != 0)
      m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(LineBox(p, x, y, static_cast<float>(width))),
                                    *p.backColor);
    return true;
  }
  bool OnChar(Params& p, const WalkChar& c) override {
    const CFont::CharInfo& g = *c.glyph;
    // Glyphs without a surface are skipped without stopping the walk, and so is every glyph once
    // the font has no texture.
    if (!g.Surface || !m_Live) return true;
    // The quad starts Padding.Left before the pen position and is SurfaceRect.Width wide and
    // lineHeight tall, which includes the top and bottom padding.
    const float left = static_cast<float>(p.rect->X) + static_cast<float>(c.x) -
                       static_cast<float>(p.font->Padding.Left);
    const float top = static_cast<float>(p.rect->Y) + static_cast<float>(c.y);
    m_Glyphs.AddQuad(g.Surface, p.length,
                     {left, top, left + g.SurfaceRect.Width, top + p.lineHeight},
                     {g.U0, g.V0, g.U1, g.V1}, p.IsSelected(c.index) ? m_Selected : m_Normal);
    return true;
  }
  bool End(Params&) override {
    // Quads are sent only here, so the text appears even when another hook stopped the walk early,
    // because Walk always calls End.
    m_Glyphs.Submit(*m_Renderer);
    return true;
  }

 private:
  CRenderer* m_Renderer = nullptr;
  bool m_Live = false;
  CGlyphBatch m_Glyphs;
  uint32_t m_Normal = 0;
  uint32_t m_Selected = 0;
};

// Fills one rectangle per line behind each run of selected characters.
class CTextRender::WalkModuleSelectionRender final : public WalkModule {
 public:
  void SetRenderer(CRenderer* renderer) { m_Renderer = renderer; }

  bool Begin(Params&) override {
    // This discards a run left open by an earlier walk, so it is never drawn with this text.
    m_Open = false;
    return true;
  }
  // A new line closes the open run, so a selection box never spans two lines.
  bool OnLine(Params& p, int, int, int, int) override { return Flush(p); }
  bool OnChar(Params& p, const WalkChar& c) override {
    if (!p.IsSelected(c.index)) return Flush(p);
    const float right = static_cast<float>(p.rect->X) + static_cast<float>(c.x) +
                        static_cast<float>(c.glyph->Width);
    if (m_Open) {
      // The run is stretched to this glyph's right edge; with a run starting at X 10 and a glyph
      // at x 30 that is 8 wide (rect.X 0), Width becomes 28.
      m_Run.Width = right - m_Run.X;
    } else {
      m_Run = LineBox(p, c.x, c.y, static_cast<float>(c.glyph->Width));
      m_Open = true;
    }
    return true;
  }
  // This draws a run that reaches the end of the text or of a stopped walk.
  bool End(Params& p) override { return Flush(p); }

 private:
  bool Flush(Params& p) {
    if (m_Open) m_Renderer->RenderFilledPoly4(misc::Poly4FromRect(m_Run), *p.selectionColor);
    m_Open = false;
    return true;
  }

  CRenderer* m_Renderer = nullptr;
  bool m_Open = false;
  misc::Rect<float> m_Run;
};

class CTextRender::WalkModuleCharPosCalculator final : public WalkModule {
 public:
  void Set(misc::Rect<int>* out, int target) {
    m_Out = out;
    m_Target = target;
  }
  bool OnChar(Params& p, const WalkChar& c) override {
    *m_Out = misc::Rect<int>(Add(p.rect->X, c.x), Add(p.rect->Y, c.y), c.glyph->Width,
                             p.font->PixHeight);
    // Each reported character overwrites the output, and the walk stops once the target index is
    // reached. A target with no glyph therefore leaves the rectangle of the next glyph after it,
    // or of the last glyph before it when none follows. The height is PixHeight, not lineHeight.
    return c.index < m_Target;
  }

 private:
  misc::Rect<int>* m_Out = nullptr;
  int m_Target = 0;
};

class CTextRender::WalkModuleHitTester final : public WalkModule {
 public:
  void Set(const misc::Vector<int>* point, bool exactOnly, int* index, bool* leftHalf,
           bool* upperHalf) {
    // The limit is reset on every call; in nearest mode a character whose centre lies 1000000 or
    // more pixels away is never picked.
    m_BestDistance = 1000000;
    m_ExactOnly = exactOnly;
    m_LeftHalf = leftHalf;
    m_UpperHalf = upperHalf;
    m_Index = index;
    m_Point = point;
  }
  bool OnChar(Params& p, const WalkChar& c) override {
    const long long w = c.glyph->Width;
    const float h = p.lineHeight;
    const misc::Vector<int>& pt = *m_Point;
    // The band runs from the line top to top plus lineHeight, both ends included.
    const bool inBand = pt.Y >= c.y && static_cast<float>(pt.Y) <= static_cast<float>(c.y) + h;
    const bool inBox = inBand && pt.X >= c.x && pt.X <= c.x + w;
    if (inBox) {
      Record(p, c);
      // A direct hit records the character and stops the walk.
      return false;
    }
    if (m_ExactOnly || !inBand) return true;
    // This is the horizontal distance to the glyph's centre; a glyph at x 20 that is 10 wide, with
    // the point at x 40, gives 15. Because the test is strict, the earlier character wins a tie.
    const long long distance = std::llabs(pt.X - w / 2 - c.x);
    if (distance < m_BestDistance) {
      m_BestDistance = distance;
      Record(p, c);
    }
    return true;
  }

 private:
  void Record(const Params& p, const WalkChar& c) {
    *m_LeftHalf = m_Point->X < static_cast<long long>(c.x) + c.glyph->Width / 2;
    *m_UpperHalf = static_cast<float>(c.y) + p.lineHeight / 2 > static_cast<float>(m_Point->Y);
    *m_Index = c.index;
  }

  long long m_BestDistance = 1000000;
  bool m_ExactOnly = false;
  bool* m_LeftHalf = nullptr;
  bool* m_UpperHalf = nullptr;
  int* m_Index = nullptr;
  const misc::Vector<int>* m_Point = nullptr;
};

class CTextRender::WalkModuleTextSizeCalculator final : public WalkModule {
 public:
  void Set(misc::Vector<int>* size) { m_Size = size; }
  bool OnLine(Params& p, int, int y, int, int width) override {
    // CalcTextSize zeroes the size first, so this keeps the widest line and the bottom of the
    // lowest line walked.
    m_Size->X = std::max(m_Size->X, width);
    m_Size->Y = std::max(m_Size->Y, misc::NumberCast<int>(static_cast<float>(y) + p.lineHeight));
    return true;
  }

 private:
  misc::Vector<int>* m_Size = nullptr;
};

class CTextRender::WalkModuleUnderlineRender final : public WalkModule {
 public:
  void SetRenderer(CRenderer* renderer) { m_Renderer = renderer; }
  bool OnLine(Params& p, int, int y, int x, int width) override {
    const float left = static_cast<float>(p.rect->X) + static_cast<float>(x);
    // The line is drawn 4 pixels below the font baseline across the line's laid-out width, in the
    // text colour.
    const float at = static_cast<float>(p.rect->Y) + static_cast<float>(y) +
                     static_cast<float>(p.font->Baseline) + 4.0f;
    m_Renderer->RenderLine({left, at}, {left + static_cast<float>(width), at}, *p.textColor);
    return true;
  }

 private:
  CRenderer* m_Renderer = nullptr;
};

// The modules live as long as the renderer and are reused by every call; Install only stores
// pointers to them in the eight slots of m_Active.
CTextRender::CTextRender()
    : m_NormalRender(std::make_unique<WalkModuleNormalRender>()),
      m_SelectionRender(std::make_unique<WalkModuleSelectionRender>()),
      m_CharPos(std::make_unique<WalkModuleCharPosCalculator>()),
      m_HitTester(std::make_unique<WalkModuleHitTester>()),
      m_TextSize(std::make_unique<WalkModuleTextSizeCalculator>()),
      m_Underline(std::make_unique<WalkModuleUnderlineRender>()) {}

CTextRender::~CTextRender() = default;

bool CTextRender::Prepare(const CFont* font, std::wstring_view text, const misc::Rect<int>& rect,
                          int flags, int length) {
  // Clearing the parameters and the installed count means no module from the previous operation
  // takes part in this one.
  m_Params = Params();
  m_ActiveCount = 0;
  if (text.data() == nullptr) {
    GetLog().LogString(core::Error, L"CTextRender::RenderText - invalid string pointer");
    return false;
  }
  if (font == nullptr) {
    GetLog().LogString(core::Error, L"CTextRender::RenderText - invalid font pointer");
    return false;
  }
  // Measuring ignores alignment: with the bits cleared, the defaults below put the text at the top
  // left.
  if (flags & TextMeasureOnly) flags &= ~(kHorizontalBits | kVerticalBits);
  if (MoreThanOne(flags & kHorizontalBits)) {
    GetLog().LogString(core::Warning, L"Invalid horizontal text alignment");
    return false;
  }
  if ((flags & kHorizontalBits) == 0) flags |= TextAlignLeft;
  if (MoreThanOne(flags & kVerticalBits)) {
    GetLog().LogString(core::Warning, L"Invalid vertical text alignment");
    return false;
  }
  if ((flags & kVerticalBits) == 0) flags |= TextAlignTop;
  // Word break cannot be combined with flag bits 2 or 4.
  if ((flags & TextWordBreak) && (flags & (4 | 2))) {
    GetLog().LogString(core::Warning, L"Invalid text wrapping flags");
    return false;
  }
  // After this a measurement never wraps at the rectangle's width, only at newlines.
  if (flags & TextMeasureOnly) flags = (flags | 2) & ~TextWordBreak;
  // The text's own length ends at its first zero; a length from outside never goes beyond it.
  const int own = static_cast<int>(std::min(text.find(L'\0'), text.size()));
  m_Rect = rect;
  m_Params.font = font;
  m_Params.text = text.data();
  // For "abc\0def" (size 7) the text's own length is 3: a length of 0 gives 3, a length of 5 is
  // cut to 3, and a length of 2 stays 2.
  m_Params.length = length <= 0 ? own : std::min(length, own);
  m_Params.rect = &m_Rect;
  m_Params.flags = flags;
  return true;
}

// The count includes the newline or break space that ends the line, so the next line starts after
// it. Whenever start is below end the count is at least 1, which keeps Walk's loop moving.
// Characters without a glyph add no width but still count as the previous character for kerning.
CTextRender::SplitResult CTextRender::SplitLine(int start, int end, int& width,
                                                int& count) const {
  const CFont& font = *m_Params.font;
  const bool wordBreak = (m_Params.flags & TextWordBreak) != 0;
  width = 0;
  wchar_t previous = 0;
  for (int i = start; i < end; ++i) {
    const wchar_t c = m_Params.text[i];
    if (c == L'\n') {
      count = i - start + 1;
      return LineEnded;
    }
    if (const CFont::CharInfo* glyph = font.FindGlyph(c)) {
      width = Add(width, CFont::KerningAfter(*glyph, previous) + Advance(font, *glyph));
      // The unsigned comparison means a rectangle of negative width never causes a wrap.
      if (wordBreak && static_cast<unsigned>(width) >= static_cast<unsigned>(m_Rect.Width)) {
        int at = i;
        while (at > start && !IsBreakSpace(m_Params.text[at])) --at;
        if (at == start) at = i;
        // For "ab cd" with 10-pixel glyphs in a 50-pixel rectangle, 'd' reaches 50, the scan finds
        // the space at index 2, the width becomes 20 and the count 3, so "cd" starts the next
        // line.
        if (IsBreakSpace(m_Params.text[at])) {
          width = MeasureRange(start, at);
          count = at - start + 1;
        } else {
          count = i - start + 1;
        }
        return LineEnded;
      }
    }
    previous = c;
  }
  count = end - start;
  return TextEnded;
}

int CTextRender::MeasureRange(int start, int end) const {
  const CFont& font = *m_Params.font;
  int width = 0;
  wchar_t previous = 0;
  for (int i = start; i < end; ++i) {
    if (const CFont::CharInfo* glyph = font.FindGlyph(m_Params.text[i]))
      width = Add(width, CFont::KerningAfter(*glyph, previous) + Advance(font, *glyph));
    previous = m_Params.text[i];
  }
  return width;
}

// Lines are counted by splitting until TextEnded, starting from 1. Each line takes PixHeight plus
// LineSpacing, and the space left is halved for centring. With a height of 100, PixHeight 12,
// spacing 4 and 3 lines, the offset is 52 at the bottom or 26 when centred. Text taller than the
// rectangle starts at the top.
int CTextRender::VerticalOffset(int begin, int end) {
  const int flags = m_Params.flags;
  if (!(flags & (TextAlignVCenter | TextAlignBottom))) return 0;
  int lines = 1;
  int width = 0;
  int count = 0;
  for (int start = begin; SplitLine(start, end, width, count) == LineEnded; start += count)
    ++lines;
  const CFont& font = *m_Params.font;
  const long long block = (static_cast<long long>(font.PixHeight) + font.LineSpacing) * lines;
  long long offset = m_Rect.Height - block;
  if (flags & TextAlignVCenter) offset /= 2;
  return offset > 0 ? Add(0, offset) : 0;
}

// A newline is reported at the current x without moving the pen, and only if the font has a glyph
// for it. Other characters without a glyph are never reported. Kerning is added before the report,
// so c.x is the glyph's left edge.
bool CTextRender::WalkLine(int line, int y, int start, int count, int x) {
  const CFont& font = *m_Params.font;
  wchar_t previous = 0;
  WalkChar c;
  c.y = y;
  for (int i = start; i < start + count; ++i) {
    const wchar_t ch = m_Params.text[i];
    const CFont::CharInfo* glyph = font.FindGlyph(ch);
    c.character = static_cast<std::uint16_t>(ch);
    c.index = i;
    if (ch == L'\n') {
      if (glyph) {
        c.x = x;
        c.glyph = glyph;
        for (int m = 0; m < m_ActiveCount; ++m)
          if (!m_Active[m]->OnChar(m_Params, c)) return false;
      }
    } else if (glyph) {
      x = Add(x, CFont::KerningAfter(*glyph, previous));
      c.x = x;
      c.glyph = glyph;
      for (int m = 0; m < m_ActiveCount; ++m)
        if (!m_Active[m]->OnChar(m_Params, c)) return false;
      x = Add(x, Advance(font, *glyph));
    }
    previous = ch;
  }
  return true;
}

void CTextRender::Walk() {
  const CFont& font = *m_Params.font;
  // Modules use this padded height for boxes, while the step between lines is PixHeight plus
  // LineSpacing.
  m_Params.lineHeight =
      static_cast<float>(font.PixHeight) + static_cast<float>(font.Padding.Top) +
      static_cast<float>(font.Padding.Bottom);
  auto each = [this](auto&& hook) {
    for (int m = 0; m < m_ActiveCount; ++m)
      if (!hook(*m_Active[m])) return false;
    return true;
  };
  const int end = m_Params.length;
  // If any Begin fails, no line is walked, but End still runs below.
  if (each([this](WalkModule& m) { return m.Begin(m_Params); })) {
    int y = VerticalOffset(0, end);
    // Empty text walks no lines.
    for (int line = 0, start = 0; start != end; ++line) {
      if (!each([&](WalkModule& m) { return m.BeginLine(m_Params, line, y); })) break;
      int width = 0;
      int count = 0;
      SplitLine(start, end, width, count);
      int x = 0;
      long long offset = 0;
      // A line wider than the rectangle gets a negative offset, which is dropped so the line
      // starts at the left. With a width of 100 and a 30-pixel line, centring gives 35 and right
      // alignment gives 70.
      if (m_Params.flags & TextAlignHCenter) offset = (static_cast<long long>(m_Rect.Width) - width) / 2;
      if (m_Params.flags & TextAlignRight) offset = static_cast<long long>(m_Rect.Width) - width;
      if (offset > 0) x = Add(x, offset);
      if (!each([&](WalkModule& m) { return m.OnLine(m_Params, line, y, x, width); })) break;
      if (!WalkLine(line, y, start, count, x)) break;
      start += count;
      y = Add(y, static_cast<long long>(font.PixHeight) + font.LineSpacing);
    }
  }
  for (int m = 0; m < m_ActiveCount; ++m) m_Active[m]->End(m_Params);
}

bool CTextRender::RenderText(CRenderer& renderer, const CFont* font, std::wstring_view text,
                             const misc::Rect<int>& rect, int flags, int length,
                             const Color& textColor, const Color& backColor,
                             const Color& selectedTextColor, const Color& selectionColor,
                             int selectionStart, int selectionEnd) {
  if (!Prepare(font, text, rect, flags, length)) return false;
  m_Params.textColor = &textColor;
  m_Params.backColor = &backColor;
  m_Params.selectedTextColor = &selectedTextColor;
  m_Params.selectionColor = &selectionColor;
  m_Params.selectionStart = selectionStart;
  m_Params.selectionEnd = selectionEnd;
  // Selection comes before the normal module. The normal module fills each line's background in
  // OnLine, selection runs are drawn when they close, and glyph quads go out at the normal
  // module's End, so background, selection and text stack in that order.
  if (selectionColor.ToARGB() != 0) {
    m_SelectionRender->SetRenderer(&renderer);
    Install(*m_SelectionRender);
  }
  m_NormalRender->SetRenderer(&renderer);
  Install(*m_NormalRender);
  if (m_Params.flags & TextUnderline) {
    m_Underline->SetRenderer(&renderer);
    Install(*m_Underline);
  }
  Walk();
  return true;
}

bool CTextRender::GetCharRect(const CFont* font, std::wstring_view text,
                              const misc::Rect<int>& rect, int flags, int length, int index,
                              misc::Rect<int>& out) {
  if (!Prepare(font, text, rect, flags, length)) return false;
  // Empty text yields an empty rectangle at the layout corner and counts as success.
  if (m_Params.length == 0) {
    out = misc::Rect<int>(rect.X, rect.Y, 0, 0);
    return true;
  }
  // The unsigned comparison rejects negative indices as well as those at or past the length.
  if (static_cast<unsigned>(index) >= static_cast<unsigned>(m_Params.length)) return false;
  out = misc::Rect<int>();
  m_CharPos->Set(&out, index);
  Install(*m_CharPos);
  Walk();
  // This is false when no character was reported, for example when the font has no glyph for any
  // of them.
  return out != misc::Rect<int>();
}

bool CTextRender::HitTest(const CFont* font, std::wstring_view text, const misc::Rect<int>& rect,
                          int flags, int length, const misc::Vector<int>& point, bool exactOnly,
                          int& index, bool& leftHalf, bool& upperHalf) {
  if (!Prepare(font, text, rect, flags, length)) return false;
  // The index stays -1 unless some character in the point's line band is recorded.
  index = -1;
  m_HitTester->Set(&point, exactOnly, &index, &leftHalf, &upperHalf);
  Install(*m_HitTester);
  Walk();
  return true;
}

bool CTextRender::CalcTextSize(const CFont* font, std::wstring_view text,
                               const misc::Rect<int>& rect, int flags, int length,
                               misc::Vector<int>& size) {
  if (!Prepare(font, text, rect, flags | TextMeasureOnly, length)) return false;
  // Starting from zero, empty text measures 0 by 0.
  size = misc::Vector<int>();
  m_TextSize->Set(&size);
  Install(*m_TextSize);
  Walk();
  return true;
}

}  // namespace tarn::graphics
