/*
 * Builds a tab set from a definition: Load drops any earlier parts, reads the template's offsets,
 * spacing and side, and LoadTab makes a button and a panel for each "tab" group, placing each
 * button after the previous one. LayOutPanels then gives every panel one shared size, the widget
 * takes its preferred size, AddFrame puts the background frame on a layer below the panels, and
 * the panels are added hidden until SelectPanel shows one. A press of a tab button reaches
 * OnChildAction, which selects that tab's panel.
 */
#include "gui/TabWidget.h"

#include <algorithm>

#include "core/SettingsGroup.h"
#include "gui/ControlServices.h"
#include "gui/SettingsRead.h"
#include "gui/WidgetFactory.h"

namespace tarn::gui {
namespace {

constexpr int kAllAnchors =
    CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;

FloatInsets ReadInsets(const core::CSettingsGroup& group) {
  FloatInsets insets;
  ReadFloatValue(group, L"left", insets.Left);
  ReadFloatValue(group, L"top", insets.Top);
  ReadFloatValue(group, L"right", insets.Right);
  ReadFloatValue(group, L"bottom", insets.Bottom);
  return insets;
}

}  // namespace

CTabWidget::CTabWidget(std::wstring id, std::uint32_t layer, int broadcastMask)
    : CWidget(std::move(id), layer, broadcastMask) {}

CTabWidget::~CTabWidget() = default;

// Earlier tabs get higher layers, all above the panels at 2 and the frame at 1. Example: with 3
// tabs, indices 0, 1 and 2 get 5, 4 and 3.
std::uint32_t CTabWidget::TabLayer(std::size_t index) const {
  return static_cast<std::uint32_t>(m_Tabs.size() + 2 - index);
}

void CTabWidget::SelectPanel(int index) {
  if (index < 0 || index >= static_cast<int>(m_Tabs.size()) || index == m_Selected) return;
  const Tab& chosen = m_Tabs[index];
  chosen.panel->RemFlags(FlagHidden | FlagDisabled);
  // The chosen button stays disabled while selected; the previous one is re-enabled below and
  // returned to its own layer.
  chosen.button->DisableButton(true);
  chosen.button->SetLayer(LayerAlwaysOnTop);
  // On the first selection m_Selected is -1, so there is no previous tab to restore.
  if (m_Selected >= 0) {
    const Tab& previous = m_Tabs[m_Selected];
    previous.panel->AddFlags(FlagHidden | FlagDisabled);
    previous.button->DisableButton(false);
    previous.button->SetLayer(TabLayer(m_Selected));
  }
  m_Selected = index;
  OnPanelSelected();
}

void CTabWidget::OnPanelSelected() {
  if (CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(L"panel_selected", this);
}

CWidget* CTabWidget::GetPanelContent(int index) const {
  if (index < 0 || index >= static_cast<int>(m_Tabs.size())) return nullptr;
  return m_Tabs[index].panel.get();
}

CWidget* CTabWidget::GetPanelContent(const std::wstring& id) const {
  for (const Tab& tab : m_Tabs)
    if (tab.panel->GetId() == id) return tab.panel.get();
  return nullptr;
}

CButtonWidget* CTabWidget::GetTabButton(int index) const {
  if (index < 0 || index >= static_cast<int>(m_Tabs.size())) return nullptr;
  return m_Tabs[index].button.get();
}

misc::FloatVector CTabWidget::GetPreferredSize() const {
  if (m_Tabs.empty()) return {0.0f, 0.0f};
  // Every panel has the same size after LayOutPanels, so the last one stands for all; the tab
  // strip's depth is added on the side the tabs run along.
  const Tab& last = m_Tabs.back();
  misc::FloatVector size = last.panel->GetSize();
  if (m_TabsOnLeft)
    size.X += last.button->GetSize().X;
  else
    size.Y += last.button->GetSize().Y;
  return size;
}

void CTabWidget::OnChildAction(const std::wstring& action, CWidget* sender) {
  CWidget::OnChildAction(action, sender);
  if (action != L"pressed") return;
  for (std::size_t i = 0; i < m_Tabs.size(); ++i)
    if (m_Tabs[i].button.get() == sender) SelectPanel(static_cast<int>(i));
}

void CTabWidget::LoadTab(const core::CSettingsGroup& group, const core::CSettingsGroup& look,
                         const core::CSettingsGroup& templates, const FloatInsets& insets,
                         float space) {
  ButtonPtrT button(new CButtonWidget(graphics::CImage(), nullptr, std::wstring(), 0, 0));
  button->Load(look, templates);
  button->SetAnchors(AnchorLeft | AnchorTop);
  button->SetText(group.GetValue(L"caption"));
  const misc::FloatVector preferred = button->GetPreferredSize();
  button->SetSize(preferred.X, preferred.Y);
  // Each tab overlaps the previous one by space. Example: a previous button at X 10 and 80 wide,
  // with space 6, puts this one at X 84.
  float along = m_TabOffsetLeft;
  if (!m_Tabs.empty()) {
    const CButtonWidget& previous = *m_Tabs.back().button;
    along = m_TabsOnLeft ? previous.GetOffset().Y + previous.GetSize().Y - space
                         : previous.GetOffset().X + previous.GetSize().X - space;
  }
  if (m_TabsOnLeft)
    button->SetOffset(0.0f, along);
  else
    button->SetOffset(along, 0.0f);

  // The panel starts just past the button's depth, beside or below the strip.
  PanelPtrT panel(new CWidget(std::wstring(), 0, 0));
  panel->Load(group, templates);
  panel->SetInsets(insets);
  if (m_TabsOnLeft)
    panel->SetOffset(button->GetSize().X, 0.0f);
  else
    panel->SetOffset(0.0f, button->GetSize().Y);
  m_Tabs.push_back({button, panel});
}

void CTabWidget::DropParts() {
  for (const Tab& tab : m_Tabs) {
    DropPart(*this, tab.button.get());
    DropPart(*this, tab.panel.get());
  }
  DropPart(*this, m_Frame.get());
  m_Tabs.clear();
  m_Frame = nullptr;
  m_Selected = -1;
}

void CTabWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) {
  // DropParts resets m_Selected to -1, so the SelectPanel call below is never ignored as a repeat.
  DropParts();
  const core::CSettingsGroup& look = GetTemplate(node, templates, L"tab_template");
  const FloatInsets insets = ReadInsets(look.GetChild(L"tab_insets"));
  ReadFloatValue(look, L"tab_offset_left", m_TabOffsetLeft);
  ReadFloatValue(look, L"tab_offset_right", m_TabOffsetRight);
  ReadFloatValue(look, L"tab_offset_bottom", m_TabOffsetBottom);
  float space = 0.0f;
  ReadFloatValue(look, L"tab_space", space);
  look.ReadBool(L"alignment_left", m_TabsOnLeft);

  const core::CSettingsGroup& tabs = node.GetChild(L"tabs");
  for (const core::CSettingsGroup* group = tabs.GetFirstChildRef(); group;
       group = group->GetNextSiblingRef())
    if (group->GetId() == L"tab") LoadTab(*group, look, templates, insets, space);
  const std::size_t count = m_Tabs.size();
  for (std::size_t i = 0; i < count; ++i) {
    m_Tabs[i].panel->SetLayer(2);
    m_Tabs[i].button->SetLayer(TabLayer(i));
  }
  // Tabs down the left edge all take the widest button's width, and the panels move to start just
  // right of it.
  if (m_TabsOnLeft) {
    float widest = 0.0f;
    for (const Tab& tab : m_Tabs) widest = std::max(widest, tab.button->GetSize().X);
    for (const Tab& tab : m_Tabs) {
      tab.button->SetSize(widest, tab.button->GetSize().Y);
      tab.panel->SetOffset(widest, 0.0f);
    }
  }
  // A definition without tabs builds nothing further, not even the base keys.
  if (m_Tabs.empty()) return;

  m_Frame = new CImageWidget(look.GetValue(L"back_image"), std::wstring(), 0, 0);
  // Buttons go in before LayOutPanels, which reads the last button's position; panels go in after
  // the frame.
  for (const Tab& tab : m_Tabs) {
    tab.panel->SetAnchors(kAllAnchors);
    AddWidget(tab.button);
  }
  LayOutPanels();
  // LayOutPanels must run first, since the preferred size is read off the last panel.
  const misc::FloatVector preferred = GetPreferredSize();
  SetSize(preferred.X, preferred.Y);
  AddFrame();
  for (const Tab& tab : m_Tabs) {
    tab.panel->AddFlags(FlagHidden | FlagDisabled);
    AddWidget(tab.panel);
  }
  // A missing key selects the first tab; an index out of range is ignored by SelectPanel, leaving
  // every panel hidden.
  int selected = 0;
  ReadIntValue(node, L"selected", selected);
  SelectPanel(selected);
  CWidget::Load(node, templates);
}

void CTabWidget::LayOutPanels() {
  // Starting size: for top tabs the width reaches at least the last button's end plus
  // m_TabOffsetRight and the height is the frame's less m_TabOffsetBottom; for left tabs the axes
  // swap. Each panel is then laid out, the size grows to the largest panel, and every panel takes
  // it.
  const misc::FloatVector frame = m_Frame->GetSize();
  const CButtonWidget& lastButton = *m_Tabs.back().button;
  misc::FloatVector size;
  if (m_TabsOnLeft) {
    size.X = frame.X - m_TabOffsetBottom;
    size.Y = std::max(frame.Y, lastButton.GetOffset().Y + lastButton.GetSize().Y + m_TabOffsetRight);
  } else {
    size.X = std::max(frame.X, lastButton.GetOffset().X + lastButton.GetSize().X + m_TabOffsetRight);
    size.Y = frame.Y - m_TabOffsetBottom;
  }
  for (const Tab& tab : m_Tabs) {
    tab.panel->UpdateLayout();
    size.X = std::max(size.X, tab.panel->GetSize().X);
    size.Y = std::max(size.Y, tab.panel->GetSize().Y);
  }
  for (const Tab& tab : m_Tabs) {
    tab.panel->SetSize(size.X, size.Y);
    tab.panel->UpdateLayoutOffsets();
  }
}

void CTabWidget::AddFrame() {
  const misc::FloatVector& panel = m_Tabs.back().panel->GetOffset();
  const misc::FloatVector& size = GetSize();
  m_Frame->SetLayer(1);
  m_Frame->GetImage().SetFlags(graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
  m_Frame->SetAnchors(kAllAnchors);
  if (m_TabsOnLeft) {
    // The frame starts m_TabOffsetBottom before the panels, reaching under the edge of the tab
    // strip, and runs to the widget's far side. Example: top tabs 30 high with offset 4 put the
    // frame at Y 26 with height size.Y - 26.
    m_Frame->SetOffset(panel.X - m_TabOffsetBottom, 0.0f);
    m_Frame->SetSize(size.X - panel.X + m_TabOffsetBottom, size.Y);
  } else {
    m_Frame->SetOffset(0.0f, panel.Y - m_TabOffsetBottom);
    m_Frame->SetSize(size.X, size.Y - panel.Y + m_TabOffsetBottom);
  }
  AddWidget(m_Frame);
}

}  // namespace tarn::gui
