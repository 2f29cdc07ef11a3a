/*
 * Builds the drop-down from four child parts (background, label, drop button and list), which Load
 * makes from the control's template and PlaceParts lays out; only the list exists from
 * construction. Opening and closing go through ShowList, which flips the list's hidden and
 * disabled flags, resizes the control through its own SetSize and lifts it to the always-on-top
 * layer while open. Presses arrive in a hit pass and then a broadcast pass: OnMouseDown uses the
 * broadcast to close the list on a press outside it. OnChildAction turns the list's and the
 * button's actions into a selection or a toggle.
 */
#include "gui/ComboBoxWidget.h"

#include <algorithm>
#include <utility>

#include "core/SettingsGroup.h"
#include "gui/ControlServices.h"
#include "gui/ImageWidget.h"
#include "gui/SettingsRead.h"
#include "gui/WidgetFactory.h"
#include "misc/StringTable.h"

namespace tarn::gui {
namespace {

// A closed list is both hidden and disabled, so it is neither drawn nor given input; IsListShown
// counts the list open only when neither flag is set.
constexpr int kClosed = CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled;
constexpr int kTopRow = CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop;

// A list without its own picture; the one made at construction gets no broadcasts, the one from
// MakeParts gets mouse-wheel broadcasts.
ListPtrT NewList(int broadcastMask) {
  return new CListWidget(graphics::CImage(), nullptr, nullptr, std::wstring(), 0, broadcastMask);
}

}  // namespace

// Mouse-down broadcasts are always requested, so OnMouseDown also sees presses elsewhere and can
// close the list.
CComboBoxWidget::CComboBoxWidget(std::wstring id, std::uint32_t layer, int broadcastMask)
    : CWidget(std::move(id), layer, broadcastMask | BroadcastOnMouseDown), m_List(NewList(0)) {}

CComboBoxWidget::~CComboBoxWidget() = default;

float CComboBoxWidget::ButtonHeight() const { return m_Button ? m_Button->GetSize().Y : 0.0f; }

bool CComboBoxWidget::IsListShown() const { return (m_List->GetFlags() & kClosed) == 0; }

std::wstring CComboBoxWidget::SelectedText() const {
  const int selection = m_List->GetSelectedLine();
  // No selection gives an empty label.
  if (selection < 0) return std::wstring();
  // The list's lines are resolved already, and the box label resolves the text it gets.
  return misc::CStringTable::Literal(m_List->GetLine(static_cast<unsigned>(selection)));
}

bool CComboBoxWidget::InPart(const CWidget* part, const misc::FloatVector& point) const {
  return part && part->GetPoly().IsContains(point);
}

void CComboBoxWidget::SetSize(float width, float) {
  // The requested height is ignored. Example: a button 20 high and an open list 100 high give 120;
  // with the list closed, 20.
  const float list = IsListShown() ? m_List->GetSize().Y : 0.0f;
  CBaseWidget::SetSize(width, ButtonHeight() + list);
}

misc::FloatVector CComboBoxWidget::GetPreferredSize() const {
  // The width is the list's without its scroll bar, widened to the background picture and the
  // label, plus the button. Example: a list 130 wide with a 16-wide bar, a picture 100 wide and a
  // label 90 wide give 114 + 20 = 134, as high as the button.
  float width = m_List->GetPreferredSize().X - m_List->GetScrollWidth();
  if (m_Background)
    width = std::max(width, static_cast<float>(m_Background->GetImage().GetTextureSize().X));
  if (m_Label) width = std::max(width, m_Label->GetPreferredSize().X);
  const misc::FloatVector button = m_Button ? m_Button->GetPreferredSize() : misc::FloatVector();
  return {width + button.X, button.Y};
}

void CComboBoxWidget::ShowList(bool show) {
  const float width = GetSize().X;
  if (!show) {
    // The flags change before SetSize, which reads them to leave out the list's height.
    m_List->AddFlags(kClosed);
    SetSize(width, ButtonHeight());
    // The stored layer comes back once and is cleared, so a second close keeps the current layer.
    if (m_LayerWhileClosed) SetLayer(*std::exchange(m_LayerWhileClosed, std::nullopt));
    return;
  }
  // Only the first open stores the layer, so opening twice never stores LayerAlwaysOnTop as the
  // one to return to.
  if (!m_LayerWhileClosed) {
    m_LayerWhileClosed = GetLayer();
    SetLayer(LayerAlwaysOnTop);
  }
  m_List->RemFlags(kClosed);
  SetSize(width, ButtonHeight() + m_List->GetSize().Y);
  m_List->SetOffset(0.0f, ButtonHeight());
  // The parent hears list_showed on each open call, also when the list was open already.
  if (CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(L"list_showed", this);
}

void CComboBoxWidget::SelectLine(int index, bool notify) {
  // With notify the method stops after the list; only without it does it close the list and write
  // the label itself.
  m_List->SelectLine(index, notify);
  if (notify) return;
  ShowList(false);
  if (m_Label) m_Label->SetText(SelectedText());
}

void CComboBoxWidget::ClearLines() {
  // The label empties and the parent hears line_selected, also when nothing was selected.
  m_List->ClearLines();
  SetTextAndNotify(std::wstring());
}

void CComboBoxWidget::SetTextAndNotify(const std::wstring& text) {
  if (m_Label) m_Label->SetText(text);
  OnLineSelected();
}

void CComboBoxWidget::OnLineSelected() {
  if (CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(L"line_selected", this);
}

void CComboBoxWidget::OnChildAction(const std::wstring& action, CWidget* sender) {
  CWidget::OnChildAction(action, sender);
  if (!sender) return;
  // A line chosen in the list closes it, writes its text to the label and passes line_selected on;
  // a press of the button toggles the list.
  if (sender == m_List.get() && action == L"line_selected") {
    ShowList(false);
    SetTextAndNotify(SelectedText());
  } else if (sender == m_Button.get() && action == L"pressed") {
    ShowList(!IsListShown());
  }
}

bool CComboBoxWidget::OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                                  bool broadcast) {
  const int before = m_List->GetFlags();
  const misc::FloatVector p(point);
  // The children are offered the press as in the hit pass, in both passes: the broadcast
  // brings them a press on the open list where it hangs out of the control the combo box lies
  // in. When the hit pass came here, they had this press already: a second offer would move
  // the open list's scroll bar by two pages for one press on its track.
  const bool offer = !broadcast || !m_PressOffered;
  // Example: a press on the box runs the hit pass (offered, flag set) and then the broadcast (not
  // offered, flag cleared); a press elsewhere comes only as a broadcast and is offered with the
  // flag staying clear.
  m_PressOffered = !broadcast;
  bool handled = offer && CBaseWidget::OnMouseDown(point, button, modifiers, false);
  // The open sound plays only when the press opens the list.
  if (!broadcast && InPart(m_Label.get(), p)) {
    const bool open = !IsListShown();
    if (open) PlayControlSound(m_OpenSound);
    ShowList(open);
    handled = true;
  }
  // The select sound needs the press to have changed the list's flags and to land on the list, not
  // on the button or label.
  if (!broadcast && m_List->GetFlags() != before && InPart(m_List.get(), p) &&
      !InPart(m_Button.get(), p) && !InPart(m_Label.get(), p))
    PlayControlSound(m_SelectSound);
  // In either pass, a press outside all three parts closes the list.
  if (!InPart(m_Label.get(), p) && !InPart(m_List.get(), p) && !InPart(m_Button.get(), p))
    ShowList(false);
  return handled;
}

void CComboBoxWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) {
  const core::CSettingsGroup& look = GetTemplate(node, templates, L"combobox_template");
  look.ReadString(L"sound_on_open", m_OpenSound);
  look.ReadString(L"sound_on_select", m_SelectSound);
  // A reload replaces the parts of an earlier look.
  for (const WidgetPtrT& old : {WidgetPtrT(m_Background), WidgetPtrT(m_Label),
                               WidgetPtrT(m_Button), WidgetPtrT(m_List)})
    DropPart(*this, old.get());
  MakeParts(look, templates);
  int listHeight = 0;
  ReadIntValue(node, L"list_height", listHeight);
  m_List->SetListHeight(listHeight);
  // The list starts closed before PlaceParts, whose SetSize then gives the box only the button's
  // height.
  m_List->AddFlags(kClosed);
  // The label takes the list's normal text colour, so this follows MakeParts.
  m_Label->SetColor(m_List->GetListColor(CListWidget::ListColorTextNormal));
  const core::CSettingsGroup& strings = node.GetNamedChild(L"strings");
  for (const core::CSettingsGroup* item = strings.GetChildRef(L"string"); item;
       item = item->GetNextSiblingRef())
    if (item->GetId() == L"string") AddLine(item->GetValue(L"text"));
  // Parts are placed after the lines are in, since the preferred width depends on the list's.
  PlaceParts();
  int selected = 0;
  ReadIntValue(node, L"selected", selected);
  SelectLine(selected, true);
  CWidget::Load(node, templates);
}

void CComboBoxWidget::MakeParts(const core::CSettingsGroup& look, const core::CSettingsGroup& templates) {
  m_Button = new CButtonWidget(graphics::CImage(), nullptr, std::wstring(), 0, 0);
  m_Button->Load(look, templates);
  m_Label = new CLabelWidget();
  m_Label->Load(look, templates);
  // A line longer than the box, as a script may add once the box was sized, ends at the button.
  m_Label->AddFlags(FlagClipDraw);
  FloatInsets insets;
  const core::CSettingsGroup& labelInsets = look.GetNamedChild(L"label_insets");
  ReadFloatValue(labelInsets, L"left", insets.Left);
  ReadFloatValue(labelInsets, L"top", insets.Top);
  ReadFloatValue(labelInsets, L"right", insets.Right);
  ReadFloatValue(labelInsets, L"bottom", insets.Bottom);
  m_Label->SetInsets(insets);
  m_Background = new CImageWidget(graphics::CImage(look.GetValue(L"back_image")), std::wstring(),
                                  0, 0);
  graphics::CImage& image = m_Background->GetImage();
  image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
  // The list is replaced, with mouse-wheel broadcasts, before its look is loaded.
  m_List = NewList(BroadcastOnMouseWheel);
  m_List->Load(look, templates);
}

void CComboBoxWidget::PlaceParts() {
  const misc::FloatVector preferred = GetPreferredSize();
  SetSize(preferred.X, preferred.Y);
  const float width = GetSize().X, height = GetSize().Y;
  const float buttonWidth = m_Button->GetSize().X;
  // Label and background fill the width left of the button, and the button sits where the label
  // ends. Example: 134 wide with a 20-wide button gives a 114-wide label and the button at x 114.
  m_Label->SetSize(width - buttonWidth, height);
  m_Label->SetAnchors(kTopRow);
  m_Background->SetSize(m_Label->GetSize().X, height);
  m_Background->SetAnchors(kTopRow);
  m_Button->SetAnchors(AnchorRight | AnchorTop);
  m_Button->SetOffset(m_Label->GetSize().X, 0.0f);
  // The list is the label's width plus its scroll bar, so its text column matches the label.
  // Example: 114 + 16 = 130.
  m_List->SetSize(width - buttonWidth + m_List->GetScrollWidth(), m_List->GetPreferredSize().Y);
  m_List->SetAnchors(kTopRow);
  for (const WidgetPtrT& part : {WidgetPtrT(m_Background), WidgetPtrT(m_Label),
                                WidgetPtrT(m_Button), WidgetPtrT(m_List)})
    AddWidget(part);
}

}  // namespace tarn::gui
