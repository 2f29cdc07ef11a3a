/*
 * SetText formats the text through the string table. UpdateSize then measures it with the shared
 * layout engine and passes the fitted size to SetBoundRect, which resizes the object's contour and
 * every key's contour by the same ratios through Scale. Draw maps the bound rectangle onto the
 * contour, turns it by the angle, places it at the position and draws the back image and the text
 * there. Load reads font, flags, bound, back image and insets before the base data and the text.
 */
#include "clips/TextObject.h"

#include <algorithm>
#include <cmath>

#include "app/ResourceManager.h"
#include "clips/DefinitionValues.h"
#include "core/SettingsGroup.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/Font.h"
#include "graphics/Renderer.h"
#include "graphics/TextRender.h"
#include "misc/NumberCast.h"
#include "misc/NumberFormat.h"
#include "misc/StringTable.h"
#include "misc/XmlElement.h"
#include "platform/Text.h"

namespace tarn::misc::anim {
namespace {

// Sizes below this count as zero in Scale, SetBoundRect and ResetPoly, so no ratio divides by a
// near-zero size.
constexpr float kTolerance = 0.001f;

struct FlagMapping {
  unsigned object;
  int renderer;
};
// Only justification and word break have rows; MapTextFlags ORs in the renderer bit for each set
// object bit.
constexpr FlagMapping kFlagMap[] = {
    {CTextObject::TextFlagJustificationLeft, graphics::CTextRender::TextAlignLeft},
    {CTextObject::TextFlagJustificationHCenter, graphics::CTextRender::TextAlignHCenter},
    {CTextObject::TextFlagJustificationRight, graphics::CTextRender::TextAlignRight},
    {CTextObject::TextFlagJustificationTop, graphics::CTextRender::TextAlignTop},
    {CTextObject::TextFlagJustificationVCenter, graphics::CTextRender::TextAlignVCenter},
    {CTextObject::TextFlagJustificationBottom, graphics::CTextRender::TextAlignBottom},
    {CTextObject::TextFlagWordBreak, graphics::CTextRender::TextWordBreak},
};

// Text measurements share one layout engine; they run on the main thread only.
graphics::CTextRender& Measurer() {
  static graphics::CTextRender measurer;
  return measurer;
}

// Each value moved half a unit away from zero, then truncated.
int RoundAway(float v) { return NumberCast<int>(v + (v >= 0.0f ? 0.5f : -0.5f)); }

graphics::CAnimatedTexture* FindTexture(const std::string& id) {
  core::CResourceManager* resources = core::GetResourceManager();
  return resources ? resources->GetTexture(platform::Utf8ToWide(id)) : nullptr;
}

}  // namespace

const char* CTextObject::GetClassType() {
  static const char* const type = "text";
  return type;
}

// For example TextFlagJustificationLeft | TextFlagAnchorTop (0x201) maps to TextAlignLeft alone.
int CTextObject::MapTextFlags(unsigned flags) {
  int mapped = 0;
  for (const FlagMapping& m : kFlagMap)
    if (flags & m.object) mapped |= m.renderer;
  return mapped;
}

void CTextObject::Scale(Location& location, float sx, float sy, unsigned flags) {
  // c[0] and c[3] share one X edge, c[1] and c[2] the other; c[0] and c[1] share one Y edge, c[2]
  // and c[3] the other.
  auto& c = location.Contour.Points;
  const FloatVector size = c[2] - c[0];
  // A contour without width or height gives the position no place inside it: the position
  // then stays where it is (the anchor would not be a number).
  const bool anchored = std::fabs(size.X) >= kTolerance && std::fabs(size.Y) >= kTolerance;
  // Taken before any corner moves, so it is the position's place in the old contour.
  const FloatVector anchor = anchored ? location.GetPolyPos(location.Pos) : FloatVector();
  const FloatVector newSize(size.X * sx, size.Y * sy);
  const FloatVector delta = newSize - size;
  // Example: X from 0 to 100 with sx 1.5 gives newSize 150 and delta 50; the left anchor gives
  // 0..150, the centre -25..125, the right -50..100. With no X anchor flag the X edges stay as
  // they are.
  if (flags & TextFlagAnchorLeft) {
    c[1].X = c[2].X = c[0].X + newSize.X;
  } else if (flags & TextFlagAnchorHCenter) {
    const float left = c[0].X - delta.X / 2;
    const float right = c[1].X + delta.X / 2;
    c[0].X = c[3].X = left;
    c[1].X = c[2].X = right;
  } else if (flags & TextFlagAnchorRight) {
    c[0].X = c[3].X = c[1].X - newSize.X;
  }
  if (flags & TextFlagAnchorTop) {
    c[2].Y = c[3].Y = c[0].Y + newSize.Y;
  } else if (flags & TextFlagAnchorVCenter) {
    const float top = c[0].Y - delta.Y / 2;
    const float bottom = c[2].Y + delta.Y / 2;
    c[0].Y = c[1].Y = top;
    c[2].Y = c[3].Y = bottom;
  } else if (flags & TextFlagAnchorBottom) {
    c[0].Y = c[1].Y = c[2].Y - newSize.Y;
  }
  if (!anchored) return;
  const FloatVector p = location.GetAbsPos(anchor);
  // The corners lie in the location's own, unturned frame: the position's move is turned back
  // into it, so that a turned outline stays where its anchor holds it.
  const FloatVector shift = (location.Pos - p) * MatrixRotation(-location.Angle);
  // The corners are offsets from Pos (Draw translates by them before turning and placing). Moving
  // them by the turned-back shift while Pos moves to p leaves the outline's on-screen place
  // unchanged.
  for (FloatVector& corner : c) corner += shift;
  location.Pos = p;
}

void CTextObject::SetText(const std::wstring& text) {
  m_InitialText = text;
  m_Text = CStringTable::Instance().FormatByStringsID(text);
  UpdateSize();
}

void CTextObject::SetFont(graphics::CFont* font) { m_Font = font; }

void CTextObject::SetBackImage(graphics::CAnimatedTexture* texture) { m_BackImage = texture; }

void CTextObject::SetFont(const std::string& id) {
  core::CResourceManager* resources = core::GetResourceManager();
  // Neither font setter calls UpdateSize, so the bound keeps its size until the next measurement.
  if (graphics::CFont* font = resources ? resources->GetFont(platform::Utf8ToWide(id)) : nullptr) m_Font = font;
}

std::string CTextObject::GetFontId() const { return m_Font ? platform::WideToUtf8(m_Font->Name) : std::string(); }

void CTextObject::SetBackImage(const std::string& id) {
  m_BackImage = FindTexture(id);
  // The id is kept even when no texture is found, so SaveProperties writes back what was loaded.
  m_BackImageId = id;
}

void CTextObject::SetBoundRect(const FloatRect& rect, bool scaleKeys) {
  // The ratios come from the old bound: 100 x 50 becoming 200 x 50 gives sx 2 and sy 1. An old
  // bound with no width or height gives no ratio, so only the bound is replaced.
  if (scaleKeys && std::fabs(m_Bound.Width) > kTolerance && std::fabs(m_Bound.Height) > kTolerance) {
    const float sx = rect.Width / m_Bound.Width;
    const float sy = rect.Height / m_Bound.Height;
    Scale(m_Location, sx, sy, m_TextFlags);
    for (KeyState& key : KeyStates()) {
      // Scale never changes the angle, so only position and polygon are copied back into the key.
      Location location(key.State.Pos, key.State.Poly, key.State.Angle);
      Scale(location, sx, sy, m_TextFlags);
      key.State.Pos = location.Pos;
      key.State.Poly = location.Contour;
    }
  }
  m_Bound = rect;
}

void CTextObject::UpdateSize() {
  // Without a font nothing is measured and the bound keeps its size.
  if (!m_Font) return;
  const IntRect rect(RoundAway(m_Bound.X), RoundAway(m_Bound.Y), RoundAway(m_Bound.Width), RoundAway(m_Bound.Height));
  const int flags = MapTextFlags(m_TextFlags);
  int width = 0;
  int height = 0;
  // Word break keeps the bound's width and takes the height down to the bottom of the last
  // character's rectangle; empty text leaves height 0.
  if (m_TextFlags & TextFlagWordBreak) {
    width = rect.Width;
    IntRect last;
    const int index = static_cast<int>(m_Text.size()) - 1;
    if (index >= 0 && Measurer().GetCharRect(m_Font, m_Text, rect, flags, 0, index, last))
      height = last.Y + last.Height - rect.Y;  // the rectangle's own top is no height
  } else {
    IntVector size;
    if (Measurer().CalcTextSize(m_Font, m_Text, rect, flags, 0, size)) {
      width = size.X;
      height = size.Y;
    }
  }
  // The bound never shrinks: text needing 60 in a 200 x 40 bound gives 200 x 60, which
  // SetBoundRect turns into sx 1 and sy 1.5.
  width = std::max(width, rect.Width);
  height = std::max(height, rect.Height);
  SetBoundRect(FloatRect(0, 0, width, height), true);
}

// A polygon without size takes the bound rectangle's size about the origin.
void CTextObject::ResetPoly() {
  const FloatVector size = m_Location.Contour.Points[2] - m_Location.Contour.Points[0];
  if (std::fabs(size.X) < kTolerance || std::fabs(size.Y) < kTolerance) {
    SetPoly(Poly4FromRect(FloatRect(-m_Bound.Width / 2, -m_Bound.Height / 2, m_Bound.Width, m_Bound.Height)));
    return;
  }
  // A sized contour is scaled about its anchors until its size equals the bound's: a 50 x 20
  // contour and a 100 x 20 bound give sx 2 and sy 1.
  Scale(m_Location, m_Bound.Width / size.X, m_Bound.Height / size.Y, m_TextFlags);
}

void CTextObject::Draw(graphics::CRenderer& renderer) {
  if (!IsVisible()) return;
  const auto& c = m_Location.Contour.Points;
  const FloatVector size = c[2] - c[0];
  // The bound rectangle maps onto the contour. Without one (a text object without a font
  // keeps it empty) the back image alone fills the contour.
  const bool bounded = m_Bound.Width != 0.0f && m_Bound.Height != 0.0f;
  if (!bounded && (!m_BackImage || size.X == 0.0f || size.Y == 0.0f)) return;
  const FloatRect frame = bounded ? m_Bound : FloatRect(0.0f, 0.0f, size.X, size.Y);
  graphics::CRenderer::CStateGuard guard(renderer);
  if (m_Additive) renderer.SetBlendMode(1);
  // The whole bound rectangle, wherever it lies, maps onto the contour: it lies at the origin
  // once a font has measured the text, but not without a font or after SetBoundRect.
  Matrix<float> m = MatrixTranslation(-frame.X, -frame.Y) * MatrixScale(size.X / frame.Width, size.Y / frame.Height);
  // A flip mirrors about the origin and then moves back by the contour's size, so the mirrored box
  // covers the same 0..size range.
  if (m_FlipFlags & FlipHorizontal) m = m * MatrixScale(-1, 1) * MatrixTranslation(size.X, 0);
  if (m_FlipFlags & FlipVertical) m = m * MatrixScale(1, -1) * MatrixTranslation(0, size.Y);
  // The order matches Scale's frame: corner offset first, then the turn, then the position, so the
  // angle turns the box about Pos.
  m = m * MatrixTranslation(c[0].X, c[0].Y) * MatrixRotation(m_Location.Angle) *
      MatrixTranslation(m_Location.Pos.X, m_Location.Pos.Y);
  renderer.ApplyMatrix(m);
  if (m_BackImage) {
    graphics::CRenderer::CStateGuard back(renderer);
    renderer.SetColor(renderer.GetColor() * m_BackColor);
    // With a bound, the image spans it plus the insets, so the default insets reach 5 units past
    // each edge.
    const FloatRect destination =
        bounded ? FloatRect(m_Bound.X - m_Insets.Left, m_Bound.Y - m_Insets.Top,
                            m_Bound.Width + m_Insets.Left + m_Insets.Right,
                            m_Bound.Height + m_Insets.Top + m_Insets.Bottom)
                : frame;
    renderer.RenderTextureBox(m_BackImage->GetTexture(0.0f), destination,
                              IntRect(0, 0, m_BackImage->GetWidth(), m_BackImage->GetHeight()), graphics::Color());
  }
  if (m_Font && bounded) {
    const IntRect rect(NumberCast<int>(m_Bound.X), NumberCast<int>(m_Bound.Y), NumberCast<int>(m_Bound.Width),
                       NumberCast<int>(m_Bound.Height));
    const graphics::Color none(0, 0, 0, 0);
    renderer.RenderText(m_Font, m_Text, rect, MapTextFlags(m_TextFlags), 0, m_Color, none, none, none, -1, -1);
  }
}

void CTextObject::Load(const core::CSettingsGroup& element, const LoadPathHelper& paths) {
  // Font, flags and bound come first and the text last, so the UpdateSize inside SetText measures
  // with them and with the base data just loaded.
  SetFont(element.GetNarrowString(L"ft"));
  SetTextFlags(static_cast<unsigned>(GetInt(element, L"tx_fl")));
  SetBoundRect(GetRect(element, L"bnd"), true);
  SetBackImage(element.GetNarrowString(L"bk"));
  SetBackColor(graphics::GetColor(element, L"bk_c"));
  float insets[4] = {0, 0, 0, 0};
  // The array starts at zero, so any value ScanFloats does not fill gives a zero inset rather than
  // the struct's default of 5.
  ScanFloats(element.GetValue(L"ins"), insets, 4);
  m_Insets = {insets[0], insets[1], insets[2], insets[3]};
  CClipObject::Load(element, paths);
  SetText(element.GetString(L"tx"));
}

void CTextObject::SaveProperties(CXmlElement& element) const {
  CClipObject::SaveProperties(element);
  // The raw text is written, so a reload formats it through the string table again.
  element.Attr("tx", m_InitialText);
  element.Attr("tx_fl", static_cast<int>(m_TextFlags));
  element.Attr("ft", XmlEscapeAnsi(GetFontId()));
  element.Attr("bk", XmlEscapeAnsi(m_BackImageId));
  element.WriteAttribute("bk_c", m_BackColor);
  element.Attr("bnd", FormatFloatRect(m_Bound));
  element.Attr("ins", FormatInsets(m_Insets.Left, m_Insets.Top, m_Insets.Right, m_Insets.Bottom));
}

}  // namespace tarn::misc::anim
