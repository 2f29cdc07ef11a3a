#pragma once
// Mutually exclusive choices: a column-wise grid of check boxes of which at most one is
// checked. A press on an unchecked box checks it, unchecks the others and tells the parent
// "change_checked"; the boxes' own actions go no further than the group.
#include <vector>

#include "graphics/Image.h"
#include "gui/CheckboxWidget.h"

namespace tarn::gui {

class CRadioButtonGroupWidget : public CWidget {
 public:
  using CheckboxPtrT = boost::intrusive_ptr<CCheckboxWidget>;

  // The first three arguments are not used; they keep the shape of the script constructor.
  CRadioButtonGroupWidget(const graphics::CImage& unused1, const graphics::CImage& unused2,
                          const std::wstring& unused3, std::wstring id, std::uint32_t layer,
                          int broadcastMask);
  ~CRadioButtonGroupWidget() override;

  misc::FloatVector GetPreferredSize() const override;
  void OnChildAction(const std::wstring& action, CWidget* sender) override;
  bool OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;

  // The index of the first checked box, -1 when none is.
  int GetChecked() const;
  // Unchecks every box, then checks the one at index (none when out of range).
  void Check(int index);
  // Tells the parent "change_checked".
  void OnChangeChecked();

  const std::vector<CheckboxPtrT>& GetButtons() const { return m_Buttons; }
  unsigned GetColumns() const { return m_Columns; }

 private:
  void UncheckAll();
  void Arrange();

  std::vector<CheckboxPtrT> m_Buttons;
  unsigned m_Columns = 1;
};

}  // namespace tarn::gui
