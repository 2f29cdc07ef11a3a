/*
 * A scrolling list of text lines drawn over a stretched background image, with an optional scroll
 * bar in a right-hand column. The lines are labels held in m_Lines instead of being added as child
 * widgets, so DoDraw draws them and HitLine tests them. The pixel offset m_ScrollOffset ties the
 * bar's value, counted in lines, to the lines' positions: UpdateScrollBar shows or hides the bar
 * and sets its range whenever lines or size change, the bar's "value_changed" comes back through
 * OnChildAction to set the offset, and LayOutLines places every line from it. The selection and
 * pointer-over indexes decide each line's colour. Load rebuilds the background and, given a
 * template, the scroll bar, then sizes the list again.
 */
#include "gui/ListWidget.h"

#include <algorithm>
#include <cmath>

#include "app/ResourceManager.h"
#include "core/SettingsGroup.h"
#include "graphics/Font.h"
#include "graphics/Renderer.h"
#include "gui/ControlServices.h"
#include "gui/ImageWidget.h"
#include "gui/SettingsRead.h"
#include "gui/WidgetFactory.h"
#include "misc/NumberCast.h"
#include "misc/Rect.h"

namespace tarn::gui {
namespace {

// The background follows all four sides when the list resizes; the scroll bar keeps to the right
// edge and stretches vertically.
constexpr int kAllAnchors =
    CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;
constexpr int kRightColumn = CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;
// Scroll values this close name the same place: the round trip through pixels may differ in the last bits.
constexpr float kSameValue = 1e-3f;

// Null without a resource manager or for an empty id; the list then drops added lines and its line
// height is 0.
const graphics::CFont* FindFont(const std::wstring& id) {
  core::CResourceManager* manager = core::GetResourceManager();
  return manager && !id.empty() ? manager->GetFont(id) : nullptr;
}

void AddBoxFlags(CImageWidget& picture) {
  graphics::CImage& image = picture.GetImage();
  image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
}

// The four sides of a named child ("left", "top", "right", "bottom"); absent sides stay.
void ReadInsets(const core::CSettingsGroup& group, FloatInsets& insets) {
  ReadFloatValue(group, L"left", insets.Left);
  ReadFloatValue(group, L"top", insets.Top);
  ReadFloatValue(group, L"right", insets.Right);
  ReadFloatValue(group, L"bottom", insets.Bottom);
}

// The justification words of a template: -1, 1 or 0 for the first of the words found.
void ReadJustification(const std::wstring& text, const wchar_t* low, const wchar_t* high,
                       int& target) {
  // Substring search with the low word tried first. Example: "bottom right" gives horizontal 1 and
  // vertical 1; "top center" gives horizontal 0 and vertical -1; text with none of the three words
  // leaves target as it was.
  const auto has = [&](const wchar_t* word) { return text.find(word) != std::wstring::npos; };
  if (has(low))
    target = -1;
  else if (has(high))
    target = 1;
  else if (has(L"center"))
    target = 0;
}

}  // namespace

CListWidget::CListWidget(const graphics::CImage& image, const ScrollPtrT& scroll,
                         const graphics::CFont* font, std::wstring id, std::uint32_t layer,
                         int broadcastMask)
    : CWidget(std::move(id), layer, broadcastMask | BroadcastOnMouseMove | BroadcastOnMouseUp),
      m_Scroll(scroll),
      m_Font(font) {
  PicturePtrT background(new CImageWidget(image, std::wstring(), 0, 0));
  const float scrollWidth = m_Scroll ? m_Scroll->GetSize().X : 0.0f;
  const float width = background->GetSize().X + scrollWidth;
  const float height = std::max(background->GetSize().Y, m_Scroll ? m_Scroll->GetSize().Y : 0.0f);
  // m_Background is still unset here, so the SetSize override's LayOutLines and UpdateScrollBar
  // return at once; the background is attached only afterwards.
  SetSize(width, height);
  m_Background = background;
  AttachBackground(m_Background->GetSize().X, height);
  if (m_Scroll) {
    // The bar starts hidden and disabled; UpdateScrollBar shows it once the lines outnumber the
    // visible rows.
    m_Scroll->AddFlags(FlagHidden | FlagDisabled);
    AttachScrollBar(width - scrollWidth, height);
  }
}

CListWidget::~CListWidget() = default;

void CListWidget::AttachBackground(float width, float height) {
  AddBoxFlags(*m_Background);
  m_Background->SetAnchors(kAllAnchors);
  m_Background->SetSize(width, height);
  AddWidget(m_Background);
}

void CListWidget::AttachScrollBar(float right, float height) {
  m_Scroll->SetValue(0);
  m_Scroll->SetAnchors(kRightColumn);
  m_Scroll->SetOffset(right, 0);
  m_Scroll->SetSize(0, height);
  AddWidget(m_Scroll);
}

float CListWidget::LineHeight() const {
  return m_Font ? static_cast<float>(m_Font->PixHeight) + m_LineInsets.Top + m_LineInsets.Bottom
                : 0.0f;
}

bool CListWidget::IsScrollShown() const {
  return m_Scroll && (m_Scroll->GetFlags() & FlagHidden) == 0;
}

void CListWidget::AddLine(const std::wstring& text) {
  if (!m_Font) return;
  LabelPtrT line(new CLabelWidget(m_Font, text, std::wstring(), 0, 0));
  line->SetJustifications(m_JustificationH, m_JustificationV);
  m_Lines.push_back(line);
  // UpdateScrollBar lays the lines out as well, but returns early when there is no scroll bar, so
  // LayOutLines follows for that case.
  UpdateScrollBar();
  LayOutLines();
}

std::wstring CListWidget::GetLine(unsigned index) const {
  return index < m_Lines.size() ? m_Lines[index]->GetText() : std::wstring();
}

void CListWidget::SetLine(unsigned index, const std::wstring& text) {
  if (index < m_Lines.size()) m_Lines[index]->SetText(text);
}

unsigned CListWidget::FindLine(const std::wstring& text) const {
  for (unsigned i = 0; i < m_Lines.size(); ++i)
    if (m_Lines[i]->GetText() == text) return i;
  return NoLine;
}

void CListWidget::RemoveLine(unsigned index) {
  if (index >= m_Lines.size()) return;
  // The hover index is cleared before the erase; kept, it would name the line that slides into the
  // removed one's place.
  if (static_cast<int>(index) == m_PointerOver) ResetPointerOver();
  m_Lines.erase(m_Lines.begin() + index);
  const int removed = static_cast<int>(index);
  const int count = static_cast<int>(m_Lines.size());
  if (removed == m_Selection)
    SelectLine(-1, true);
  else if (removed < m_Selection)
    SelectLine(m_Selection - 1, true);
  else if (m_Selection >= count)
    SelectLine(count - 1, true);
  UpdateScrollBar();
  LayOutLines();
}

void CListWidget::ClearLines() {
  ResetPointerOver();
  m_Lines.clear();
  UpdateScrollBar();
}

void CListWidget::SelectLine(int index, bool notify) {
  // Only an index past the end is refused; a negative index is stored, and then no line shows as
  // selected.
  if (index >= static_cast<int>(m_Lines.size())) return;
  m_Selection = index;
  UpdateLineColors();
  if (notify) OnLineSelected();
}

void CListWidget::SetListColors(ListColors which, const graphics::Color& color) {
  // The cast turns a negative value into a huge one, so a single comparison rejects both ends.
  if (static_cast<unsigned>(which) < m_Colors.size()) m_Colors[which] = color;
}

graphics::Color CListWidget::GetListColor(ListColors which) const {
  return static_cast<unsigned>(which) < m_Colors.size() ? m_Colors[which] : graphics::Color();
}

void CListWidget::SetLineJustifications(int horizontal, int vertical) {
  m_JustificationH = horizontal;
  m_JustificationV = vertical;
  for (const LabelPtrT& line : m_Lines) line->SetJustifications(horizontal, vertical);
}

float CListWidget::GetScrollWidth() const { return m_Scroll ? m_Scroll->GetSize().X : 0.0f; }

float CListWidget::CalcHeightToFitLines(unsigned lines) const {
  if (!m_Font) return 0.0f;
  // Example: insets 4 and 4 with 16-pixel lines give 88 for five lines.
  return GetInsets().Top + GetInsets().Bottom + LineHeight() * static_cast<float>(lines);
}

void CListWidget::SetScrollValue(int value) {
  // A disabled bar means all lines fit, so the value is neither set nor reported while it is
  // disabled.
  if (m_Scroll && (m_Scroll->GetFlags() & FlagDisabled) == 0)
    m_Scroll->SetValue(static_cast<float>(value));
}

int CListWidget::GetScrollValue() const {
  if (!m_Scroll || (m_Scroll->GetFlags() & FlagDisabled) != 0) return 0;
  return misc::NumberCast<int>(m_Scroll->GetValue());
}

void CListWidget::OnLineSelected() {
  if (CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(L"line_selected", this);
}

void CListWidget::SetSize(float width, float height) {
  // Lines are laid out first, and UpdateScrollBar lays them out again once the background width
  // has followed the bar.
  CBaseWidget::SetSize(width, height);
  LayOutLines();
  UpdateScrollBar();
}

void CListWidget::UpdateScrollBar() {
  if (!m_Scroll || !m_Font || !m_Background) return;
  const FloatInsets& insets = GetInsets();
  // The count of visible rows can be fractional; a missing font was ruled out above, so LineHeight
  // is not 0 here.
  const float visible = (GetSize().Y - insets.Top - insets.Bottom) / LineHeight();
  const float count = static_cast<float>(m_Lines.size());
  if (m_Lines.empty()) {
    m_ScrollOffset = 0.0f;
    m_Scroll->SetValue(0);
    m_Scroll->SetMaxValue(0);
  }
  // Example: 10 lines with 4.5 visible rows show the bar with maximum 10 and a page size from
  // NumberCast<int> of 4.5; 3 lines with 4.5 rows hide it and give the background the full width.
  if (visible > count) {
    m_Scroll->AddFlags(FlagHidden | FlagDisabled);
    m_Background->SetSize(GetSize().X, m_Background->GetSize().Y);
  } else {
    m_Background->SetSize(GetSize().X - m_Scroll->GetSize().X, m_Background->GetSize().Y);
    m_Scroll->RemFlags(FlagHidden | FlagDisabled);
    m_Scroll->SetMaxValue(count);
    m_Scroll->SetPageSize(static_cast<float>(misc::NumberCast<int>(visible)));
  }
  // A new maximum scales the bar's value, which then no longer names the line at the top: it
  // gets that line's index back, so that the view stays and the next step moves one whole line.
  // Fewer lines can leave the bar past its new end, or hidden with the lines scrolled out of
  // sight: it comes back, and its "value_changed" brings the lines with it.
  const float last = visible > count ? 0.0f : m_Scroll->GetMaxValue() - m_Scroll->GetPageSize();
  const float top = std::min(m_ScrollOffset / LineHeight(), last);
  if (std::fabs(m_Scroll->GetValue() - top) > kSameValue) m_Scroll->SetValue(top);
  LayOutLines();
}

void CListWidget::LayOutLines() {
  if (!m_Font || !m_Background) return;
  const FloatInsets& own = GetInsets();
  // Lines take the list's left and right insets on top of their own, but not its top and bottom
  // ones: those come in through the line offsets instead.
  const FloatInsets insets(m_LineInsets.Left + own.Left, m_LineInsets.Top,
                           m_LineInsets.Right + own.Right, m_LineInsets.Bottom);
  const float lh = LineHeight();
  for (std::size_t i = 0; i < m_Lines.size(); ++i) {
    CLabelWidget& line = *m_Lines[i];
    line.SetInsets(insets);
    // Lines are as wide as the background, so they stop short of a shown scroll bar.
    line.SetSize(m_Background->GetSize().X, lh);
    line.SetOffset(0.0f, own.Top + static_cast<float>(i) * lh - m_ScrollOffset);
  }
}

void CListWidget::UpdateLineColors() {
  for (std::size_t i = 0; i < m_Lines.size(); ++i) {
    const int index = static_cast<int>(i);
    ListColors which = ListColorTextNormal;
    // Hover wins over selection, so a selected line under the pointer shows the hover colour.
    if (index == m_PointerOver)
      which = ListColorTextOver;
    else if (index == m_Selection)
      which = ListColorTextSelected;
    m_Lines[i]->SetColor(m_Colors[which]);
  }
}

void CListWidget::ResetPointerOver() {
  // Only the previously hovered line is recoloured; the others keep their colours until the next
  // UpdateLineColors.
  if (m_PointerOver >= 0 && m_PointerOver < static_cast<int>(m_Lines.size()))
    m_Lines[m_PointerOver]->SetColor(m_Colors[ListColorTextNormal]);
  m_PointerOver = -1;
}

void CListWidget::OnChildAction(const std::wstring& action, CWidget* sender) {
  CWidget::OnChildAction(action, sender);
  // The base is told of every action first; only a value change from this list's own bar moves the
  // lines.
  if (action != L"value_changed" || !sender || sender != m_Scroll.get() || !m_Font) return;
  // Clamped at 0, so a bar value below zero never pushes the lines down.
  m_ScrollOffset = std::max(0.0f, m_Scroll->GetValue() * LineHeight());
  LayOutLines();
}

int CListWidget::HitLine(const misc::IntVector& point) const {
  // The lines are laid out in the list's own coordinates, insets included. Only what lies
  // between the top and bottom insets is drawn: a line scrolled under an inset is not hit.
  const misc::FloatVector p(point);
  const FloatInsets& insets = GetInsets();
  if (p.Y < insets.Top || p.Y >= GetSize().Y - insets.Bottom) return -1;
  // The lines abut: the row where one line ends is the next one's first, not a gap between them.
  for (std::size_t i = 0; i < m_Lines.size(); ++i) {
    const misc::FloatVector& at = m_Lines[i]->GetOffset();
    const misc::FloatVector& size = m_Lines[i]->GetSize();
    if (misc::FloatRect(at.X, at.Y, size.X, size.Y).IsContains(p.X, p.Y))
      return static_cast<int>(i);
  }
  return -1;
}

bool CListWidget::OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) {
  const bool handled = CBaseWidget::OnMouseMove(point, modifiers, broadcast);
  // Hover is recomputed for broadcast moves as well; a point off the lines gives -1 and clears the
  // highlight.
  m_PointerOver = HitLine(point);
  UpdateLineColors();
  // A direct move is always claimed; a broadcast one only when a child claimed it.
  return !broadcast || handled;
}

bool CListWidget::OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                              bool broadcast) {
  // Children, the scroll bar among them, get the click first.
  if (CBaseWidget::OnMouseDown(point, button, modifiers, broadcast)) return true;
  // A click in the bar's column that the bar did not take is left unclaimed by the list.
  if (IsScrollShown() && static_cast<float>(point.X) >= m_Background->GetSize().X) return false;
  const int hit = HitLine(point);
  // A click between or below the lines is still claimed but changes only the colours.
  if (hit >= 0) {
    PlayControlSound(m_SelectSound);
    SelectLine(hit, true);
  }
  UpdateLineColors();
  return true;
}

bool CListWidget::OnMouseWheel(const misc::IntVector& point, int steps, int modifiers,
                               bool broadcast) {
  if (CBaseWidget::OnMouseWheel(point, steps, modifiers, broadcast)) return true;
  if (!m_Scroll) return false;
  // A list that takes the wheel broadcast (the drop-down list of a combo box) was offered a
  // turn over itself in the hit pass already: the broadcast must not scroll it a second time.
  const misc::FloatVector& size = GetSize();
  if (broadcast && point.X >= 0 && point.Y >= 0 && static_cast<float>(point.X) < size.X &&
      static_cast<float>(point.Y) < size.Y)
    return false;
  // The steps go to the bar, whose wheel step Load sets to one line.
  m_Scroll->OnMouseWheel(point, steps, modifiers, broadcast);
  return true;
}

void CListWidget::DoDraw(graphics::CRenderer& renderer) {
  CBaseWidget::DoDraw(renderer);
  const FloatInsets& insets = GetInsets();
  const misc::FloatVector& size = GetSize();
  const float s = IsScrollShown() ? m_Scroll->GetPreferredSize().X : 0.0f;
  // Clips to the inner rectangle less the bar's preferred width when the bar is shown, keeping
  // lines and highlight out of its column.
  renderer.SetClipPoly(misc::Poly4FromRect({insets.Left, insets.Top,
                                            size.X - insets.Right - s - insets.Left,
                                            size.Y - insets.Bottom - insets.Top}));
  if (m_Selection >= 0 && m_Selection < static_cast<int>(m_Lines.size()))
    renderer.RenderFilledPoly4(m_Lines[m_Selection]->GetPoly() + misc::FloatVector(insets.Left, 0),
                               m_Colors[ListColorSelection]);
  // Only the lines within the clip, and one more each way for a glyph that reaches past its
  // line: the others would be laid out and clipped away whole, every frame. Drawn from a
  // snapshot, which stays safe should drawing a label ever change the lines.
  const float lh = LineHeight();
  // Example: insets 4 and 4, height 100, line height 16: lines whose offset lies between -28 and
  // 112, exclusive, are drawn.
  const float top = insets.Top - lh, bottom = size.Y - insets.Bottom + lh;
  std::vector<LabelPtrT> shown;
  for (const LabelPtrT& line : m_Lines) {
    const float y = line->GetOffset().Y;
    if (y + lh > top && y < bottom) shown.push_back(line);
  }
  for (const LabelPtrT& line : shown) line->Draw(renderer);
}

misc::FloatVector CListWidget::GetPreferredSize() const {
  const FloatInsets& insets = GetInsets();
  float width = 0.0f;
  for (const LabelPtrT& line : m_Lines) width = std::max(width, line->GetPreferredSize().X);
  const misc::FloatVector scroll = m_Scroll ? m_Scroll->GetPreferredSize() : misc::FloatVector();
  const misc::FloatVector texture =
      m_Background ? misc::FloatVector(m_Background->GetImage().GetTextureSize())
                   : misc::FloatVector();
  // Widest line plus bar width plus side insets, but never narrower than the background texture.
  width = std::max(width + scroll.X + insets.Left + insets.Right, texture.X);
  float height = std::max(scroll.Y, texture.Y);
  // Example: insets 4 and 4, list_height 5 and 16-pixel lines need 88; a 100-pixel texture still
  // wins.
  if (m_Font)
    height = std::max(height, insets.Top + insets.Bottom +
                                  static_cast<float>(m_ListHeight) * LineHeight());
  return {width, height};
}

void CListWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) {
  const core::CSettingsGroup& look = GetTemplate(node, templates, L"list_template");
  look.ReadString(L"sound_on_select", m_SelectSound);
  FloatInsets insets;
  ReadInsets(look.GetNamedChild(L"insets"), insets);
  SetInsets(insets);
  ReadInsets(look.GetNamedChild(L"label_insets"), m_LineInsets);
  static const wchar_t* const kColorKeys[] = {L"color_text_normal", L"color_text_selected",
                                               L"color_text_over", L"color_selection"};
  // Each key is read into m_Colors at its position in this list.
  for (int i = 0; i < 4; ++i) m_Colors[i] = graphics::GetColor(look, kColorKeys[i]);
  m_Font = FindFont(look.GetValue(L"font"));
  int listHeight = 0;
  ReadIntValue(node, L"list_height", listHeight);
  SetListHeight(listHeight);
  // A scroll template replaces any bar given to the constructor; DropPart takes the old one off
  // this widget first.
  if (!look.GetValue(L"scroll_template").empty()) {
    DropPart(*this, m_Scroll.get());
    const graphics::CImage none;
    m_Scroll = new CScrollWidget(none, none, none, none, true, std::wstring(), 0, 0);
    // The bar is built with empty images and then loads from the same template group as the list.
    m_Scroll->Load(look, templates);
    m_Scroll->AddFlags(FlagHidden | FlagDisabled);
    m_Scroll->SetWheelStep(1.0f);
    // Bar values count lines, so a button press moves one line; without a font there is no line
    // height to step by.
    if (m_Font) m_Scroll->SetButtonValue(1.0f);
  }
  const core::CSettingsGroup& strings = node.GetNamedChild(L"strings");
  // Starts at the first "string" child and walks its siblings, taking only those named "string".
  for (const core::CSettingsGroup* item = strings.GetChildRef(L"string"); item;
       item = item->GetNextSiblingRef())
    if (item->GetId() == L"string") AddLine(item->GetValue(L"text"));
  // The lines above were laid out against the old background; the new one is sized and attached
  // below, and the lines follow it.
  DropPart(*this, m_Background.get());
  m_Background = new CImageWidget(graphics::CImage(look.GetValue(L"background")),
                                  std::wstring(), 0, 0);
  // The preferred size now counts the new background's texture and the loaded lines.
  const misc::FloatVector preferred = GetPreferredSize();
  SetSize(preferred.X, preferred.Y);
  AttachBackground(GetSize().X - GetScrollWidth(), GetSize().Y);
  if (m_Scroll) AttachScrollBar(m_Background->GetSize().X, GetSize().Y);
  // The lines were added before the new background had its size: the bar is shown or hidden
  // for them as whenever the lines change (a hidden one leaves its column to the background),
  // and the lines are laid out again.
  if (m_Scroll) {
    UpdateScrollBar();
  } else {
    LayOutLines();
  }
  const std::wstring& justification = look.GetValue(L"justification");
  ReadJustification(justification, L"left", L"right", m_JustificationH);
  ReadJustification(justification, L"top", L"bottom", m_JustificationV);
  int selected = 0;
  ReadIntValue(node, L"selected", selected);
  SelectLine(selected, true);
  // The base Load runs last, after the list's own parts are built.
  CWidget::Load(node, templates);
}

}  // namespace tarn::gui
