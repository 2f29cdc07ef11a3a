/*
 * Measures, loads and draws a text label. The text rectangle is the widget's size less its insets.
 * GetPreferredSize measures the text in that rectangle with one shared CTextRender: with word
 * breaking it finds where the last character lands, otherwise it asks CalcTextSize. DoUpdate sets
 * the font scale as the widget's matrix, and DoDraw divides the text rectangle by that same scale.
 */
#include "gui/LabelWidget.h"

#include <algorithm>
#include <cmath>

#include "app/ResourceManager.h"
#include "core/SettingsGroup.h"
#include "graphics/Font.h"
#include "graphics/Renderer.h"
#include "graphics/TextRender.h"
#include "gui/SettingsRead.h"
#include "gui/WidgetFactory.h"
#include "misc/NumberCast.h"

namespace tarn::gui {
namespace {

using graphics::CTextRender;

// The layout engine the labels measure with (main thread only).
CTextRender& Measure() {
  // Created on first use and shared by every label.
  static CTextRender render;
  return render;
}

const graphics::CFont* FindFont(const std::wstring& id) {
  core::CResourceManager* manager = core::GetResourceManager();
  // An empty id or no resource manager gives a null font, and a label with a null font measures as
  // zero size and draws no text.
  return manager && !id.empty() ? manager->GetFont(id) : nullptr;
}

// Matches by substring, one flag per axis, with the first word found winning in the order tested.
// For example, "top left" gives Left|Top, "center" alone gives both centre flags, and an empty
// string gives 0.
int JustificationFlags(const std::wstring& text) {
  const auto has = [&](const wchar_t* word) { return text.find(word) != std::wstring::npos; };
  int flags = 0;
  if (has(L"left"))
    flags |= CTextRender::TextAlignLeft;
  else if (has(L"right"))
    flags |= CTextRender::TextAlignRight;
  else if (has(L"center"))
    flags |= CTextRender::TextAlignHCenter;
  if (has(L"top"))
    flags |= CTextRender::TextAlignTop;
  else if (has(L"bottom"))
    flags |= CTextRender::TextAlignBottom;
  else if (has(L"center"))
    flags |= CTextRender::TextAlignVCenter;
  return flags;
}

}  // namespace

CLabelWidget::CLabelWidget() : CWidget(std::wstring(), 0, 0) { SetText(std::wstring()); }

CLabelWidget::CLabelWidget(const graphics::CFont* font, const std::wstring& text, std::wstring id,
                           std::uint32_t layer, int broadcastMask)
    : CWidget(std::move(id), layer, broadcastMask), m_Font(font) {
  SetText(text);
}

CLabelWidget::~CLabelWidget() = default;

void CLabelWidget::SetFontScale(float scale) {
  // A NaN leaves the previous scale in place.
  if (std::isnan(scale)) return;
  // For example, 250 becomes 100 and 0.01 becomes 0.1.
  m_FontScale = std::clamp(scale, 0.1f, 100.0f);
}

void CLabelWidget::SetJustifications(int horizontal, int vertical) {
  // Cleared first, so a value that matches no Justify constant leaves that axis with no flag.
  m_TextFlags = 0;
  if (horizontal == JustifyLeft) m_TextFlags |= CTextRender::TextAlignLeft;
  if (horizontal == JustifyRight) m_TextFlags |= CTextRender::TextAlignRight;
  if (horizontal == JustifyCenterH) m_TextFlags |= CTextRender::TextAlignHCenter;
  if (vertical == JustifyTop) m_TextFlags |= CTextRender::TextAlignTop;
  if (vertical == JustifyBottom) m_TextFlags |= CTextRender::TextAlignBottom;
  if (vertical == JustifyCenterV) m_TextFlags |= CTextRender::TextAlignVCenter;
}

misc::IntRect CLabelWidget::TextRect() const {
  const FloatInsets& insets = GetInsets();
  const misc::FloatVector& size = GetSize();
  // For example, a 200×50 label with insets left 5, right 5, top 2 and bottom 3 gives (5, 2, 190,
  // 45).
  return misc::IntRect(insets.Left, insets.Top, size.X - insets.Right - insets.Left,
                       size.Y - insets.Bottom - insets.Top);
}

misc::FloatVector CLabelWidget::GetPreferredSize() const {
  if (!m_Font) return {0.0f, 0.0f};
  const misc::IntRect rect = TextRect();
  const std::wstring& text = GetText();
  misc::FloatVector content;
  if (m_WordBreak) {
    misc::IntRect last(rect.X, rect.Y, 0, 0);
    // No character laid out (none the font has): the text takes no height.
    if (!Measure().GetCharRect(m_Font, text, rect, m_TextFlags | CTextRender::TextWordBreak, 0,
                               static_cast<int>(text.size()) - 1, last))
      last = misc::IntRect(rect.X, rect.Y, 0, 0);
    // The character's rectangle lies in the label: its top inset is no part of the text.
    content = {static_cast<float>(rect.Width), static_cast<float>(last.Y - rect.Y) + last.Height};
  } else {
    misc::IntVector size;
    Measure().CalcTextSize(m_Font, text, rect, m_TextFlags, 0, size);
    content = misc::FloatVector(size);
  }
  const FloatInsets& insets = GetInsets();
  return {insets.Left + insets.Right + content.X, insets.Top + insets.Bottom + content.Y};
}

void CLabelWidget::ResizeToFitText(bool exact) {
  misc::FloatVector size = GetPreferredSize();
  // A non-exact fit only grows the label; for example, a preferred 80×20 with a current size of
  // 100×10 gives 100×20.
  if (!exact) size = {std::max(size.X, GetSize().X), std::max(size.Y, GetSize().Y)};
  SetSize(size.X, size.Y);
}

void CLabelWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) {
  const core::CSettingsGroup& look = GetTemplate(node, templates, L"label_template");
  m_Font = FindFont(look.GetValue(L"font"));
  look.ReadBool(L"label_underline", m_Underline);
  SetText(node.GetValue(L"text"));
  node.ReadBool(L"multi_string_flag", m_WordBreak);
  // An absent "justification" draws left and top, also on a label loaded again.
  m_TextFlags = JustificationFlags(node.GetValue(L"justification"));
  CWidget::Load(node, templates);
  // Run after the base load, so a size given in the definition acts as a minimum.
  ResizeToFitText(false);
  float scale = 0.0f;
  ReadFloatValue(node, L"label_font_scale", scale);
  // The value starts at 0, so an absent or tiny scale leaves the current one unchanged.
  if (scale > 0.001f) SetFontScale(scale);
}

void CLabelWidget::DoDraw(graphics::CRenderer& renderer) {
  CWidget::DoDraw(renderer);
  if (!m_Font) return;
  misc::IntRect rect = TextRect();
  // For example, a width of 190 at scale 2 becomes 95, divided by the same scale that DoUpdate
  // sets as the matrix.
  rect.Width = misc::NumberCast<int>(static_cast<float>(rect.Width) / m_FontScale);
  rect.Height = misc::NumberCast<int>(static_cast<float>(rect.Height) / m_FontScale);
  int flags = m_TextFlags;
  if (m_WordBreak) flags |= CTextRender::TextWordBreak;
  if (m_Underline) flags |= CTextRender::TextUnderline;
  const graphics::Color none(0, 0, 0, 0);
  renderer.RenderText(m_Font, GetText(), rect, flags, 0, graphics::Color(), m_BackgroundColor, none,
                      none, -1, -1);
  if (!m_FrameOutline) return;
  const float x = static_cast<float>(rect.X), y = static_cast<float>(rect.Y);
  const float w = static_cast<float>(rect.Width), h = static_cast<float>(rect.Height);
  const misc::FloatVector corners[] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
  // The modulo closes the outline from the fourth corner back to the first.
  for (int i = 0; i < 4; ++i) renderer.RenderLine(corners[i], corners[(i + 1) % 4], GetColor());
}

void CLabelWidget::DoUpdate() {
  // The scale matrix is set on each update, before the base update runs.
  SetRotation(misc::MatrixScale(m_FontScale, m_FontScale));
  CWidget::DoUpdate();
}

}  // namespace tarn::gui
