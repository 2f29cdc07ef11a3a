/*
 * Builds a group of check boxes from settings, lays them out column by column and keeps at most
 * one of them checked. Load replaces the boxes, unchecks them all and calls Arrange, which places
 * each box and then sizes the group from GetPreferredSize. A press arrives through OnMouseDown and
 * a choice from code through Check. Both uncheck every box via UncheckAll, check one box and
 * report through OnChangeChecked. Actions sent by the boxes themselves stop at the empty
 * OnChildAction.
 */
#include "gui/RadioButtonGroupWidget.h"

#include <algorithm>

#include "core/SettingsGroup.h"
#include "gui/KeepAlive.h"
#include "gui/SettingsRead.h"

namespace tarn::gui {
namespace {

// Horizontal space between the widest box of one column and the start of the next column.
constexpr float kColumnGap = 10.0f;
constexpr int kCheckTime = 5;

}  // namespace

CRadioButtonGroupWidget::CRadioButtonGroupWidget(const graphics::CImage&, const graphics::CImage&,
                                                 const std::wstring&, std::wstring id,
                                                 std::uint32_t layer, int broadcastMask)
    : CWidget(std::move(id), layer, broadcastMask) {}

CRadioButtonGroupWidget::~CRadioButtonGroupWidget() = default;

// The furthest bottom-right corner of any box, so the offsets set by Arrange must already be in
// place.
misc::FloatVector CRadioButtonGroupWidget::GetPreferredSize() const {
  misc::FloatVector size;
  for (const CheckboxPtrT& box : m_Buttons) {
    size.X = std::max(size.X, box->GetOffset().X + box->GetSize().X);
    size.Y = std::max(size.Y, box->GetOffset().Y + box->GetSize().Y);
  }
  return size;
}

void CRadioButtonGroupWidget::OnChildAction(const std::wstring&, CWidget*) {}

bool CRadioButtonGroupWidget::OnMouseDown(const misc::IntVector& point, MouseButtons, int, bool) {
  const CKeepAlive self(*this);
  const misc::FloatVector at(point);
  // The first box in list order that passes wins. A press on the box that is already checked finds
  // nothing and returns false, so it sends no notification.
  const auto taken = std::find_if(m_Buttons.begin(), m_Buttons.end(), [&](const CheckboxPtrT& box) {
    // Only a box that input reaches: neither disabled nor taken out of the group.
    return IsRoutable(*box) && box->GetParentWidget() == this && !box->IsChecked() &&
           box->GetPoly().IsContains(at);
  });
  if (taken == m_Buttons.end()) return false;
  // Holding its own reference keeps the chosen box in hand while UncheckAll changes every box.
  const CheckboxPtrT box = *taken;
  UncheckAll();
  box->Check(true, true);
  OnChangeChecked();
  return true;
}

void CRadioButtonGroupWidget::Load(const core::CSettingsGroup& node,
                                   const core::CSettingsGroup& templates) {
  const core::CSettingsGroup& buttons = node.GetChild(L"buttons");
  int columns = 0;
  ReadIntValue(node, L"columns_count", columns);
  // Counts below 1 become 1, so the division in Arrange never divides by zero.
  m_Columns = static_cast<unsigned>(std::max(columns, 1));
  // Boxes from an earlier load are detached before the new ones are built.
  for (const CheckboxPtrT& box : m_Buttons) RemoveWidget(box);
  m_Buttons.clear();
  for (const core::CSettingsGroup* group = buttons.GetFirstChildRef(); group;
       group = group->GetNextSiblingRef()) {
    CheckboxPtrT box =
        new CCheckboxWidget(graphics::CImage(), graphics::CImage(), nullptr, L"", L"", 0, 0);
    box->Load(*group, templates);
    // The caption is set after the box's own Load, so it replaces any text that Load gave the box.
    box->SetText(group->GetValue(L"caption"));
    box->SetCheckTime(kCheckTime);
    AddWidget(box);
    m_Buttons.push_back(std::move(box));
  }
  // Whatever the settings checked, the group starts with nothing checked and sends no
  // notification.
  UncheckAll();
  Arrange();
  CWidget::Load(node, templates);
}

void CRadioButtonGroupWidget::Arrange() {
  // Boxes per column, rounded up. With 7 boxes in 3 columns, rows is (7+2)/3 = 3, giving columns
  // of 3, 3 and 1. With 4 boxes in 3 columns, rows is 2 and only two columns are used. With no
  // boxes the loop never runs, so the zero is never a divisor.
  const std::size_t rows = (m_Buttons.size() + m_Columns - 1) / m_Columns;
  float x = 0.0f, y = 0.0f, columnWidth = 0.0f;
  for (std::size_t i = 0; i < m_Buttons.size(); ++i) {
    // Starting a new column moves x past the widest box of the finished column plus the gap.
    if (i != 0 && i % rows == 0) {
      x += columnWidth + kColumnGap;
      y = 0.0f;
      columnWidth = 0.0f;
    }
    CCheckboxWidget& box = *m_Buttons[i];
    box.SetOffset(x, y);
    y += box.GetSize().Y;
    columnWidth = std::max(columnWidth, box.GetSize().X);
  }
  const misc::FloatVector size = GetPreferredSize();
  SetSize(size.X, size.Y);
}

int CRadioButtonGroupWidget::GetChecked() const {
  for (std::size_t i = 0; i < m_Buttons.size(); ++i)
    if (m_Buttons[i]->IsChecked()) return static_cast<int>(i);
  return -1;
}

void CRadioButtonGroupWidget::UncheckAll() {
  // Works on a copy of the list, so changes made to m_Buttons during a box's Check cannot disturb
  // the loop.
  const std::vector<CheckboxPtrT> buttons = m_Buttons;
  for (const CheckboxPtrT& box : buttons) box->Check(false, true);
}

void CRadioButtonGroupWidget::Check(int index) {
  const CKeepAlive self(*this);
  UncheckAll();
  // An index out of range leaves every box unchecked and tells the parent nothing, so Check(-1)
  // clears the choice.
  if (index < 0 || static_cast<std::size_t>(index) >= m_Buttons.size()) return;
  const CheckboxPtrT box = m_Buttons[static_cast<std::size_t>(index)];
  box->Check(true, true);
  // Unlike a press, this notifies even when the box was already checked.
  OnChangeChecked();
}

void CRadioButtonGroupWidget::OnChangeChecked() {
  if (CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(L"change_checked", this);
}

}  // namespace tarn::gui
