// The controls of "gui": buttons, check boxes, lists, edits, scroll bars, sliders, tables,
// tabs, radio groups, progress bars, toolbars, clip and Flash widgets.
#include <cstdint>
#include <string>

#include "bindings/GuiClasses.h"
#include "bindings/Registration.h"
#include "core/SettingsGroup.h"
#include "graphics/Flash.h"
#include "graphics/Font.h"
#include "graphics/Image.h"
#include "gui/ButtonWidget.h"
#include "gui/CheckboxWidget.h"
#include "gui/ClipWidget.h"
#include "gui/ComboBoxWidget.h"
#include "gui/EditWidget.h"
#include "gui/FlashWidget.h"
#include "gui/LabelWidget.h"
#include "gui/ListWidget.h"
#include "gui/ProgressBarWidget.h"
#include "gui/RadioButtonGroupWidget.h"
#include "gui/ScrollWidget.h"
#include "gui/SliderWidget.h"
#include "gui/TabWidget.h"
#include "gui/TableWidget.h"
#include "gui/ToolbarWidget.h"
#include "misc/animation/Clip.h"

namespace tarn::bindings::gui_api {
namespace {

using corvane::impl::CustomClass;
using corvane::impl::GenericClass;
using graphics::CImage;
using Id = const std::wstring&;
using Layer = std::uint32_t;

GenericClass* ClipWidgetClass() {
  auto* cls = new CustomClass<gui::CClipWidget>("CClipWidget");
  cls->Inherits<gui::CWidget>();
  cls->Constructor<Id, Layer, int>();
  cls->Method("GetClip", static_cast<misc::anim::CClip& (gui::CClipWidget::*)()>(&gui::CClipWidget::GetClip));
  return cls;
}

using gui::CButtonWidget;
int GetButtonState(const CButtonWidget& button) { return button.GetButtonState(); }
int GetButtonStateInt(CButtonWidget& button) { return CButtonWidget::GetButtonStateInt(button); }

GenericClass* ButtonWidgetClass() {
  auto* cls = new CustomClass<CButtonWidget>("CButtonWidget");
  cls->Inherits<gui::CWidget>();
  cls->Constructor<const CImage&, const gui::LabelPtrT&, Id, Layer, int>();
  cls->Enum("StateNormal", CButtonWidget::StateNormal).Enum("StateOver", CButtonWidget::StateOver);
  cls->Enum("StatePressed", CButtonWidget::StatePressed).Enum("StateDisabled", CButtonWidget::StateDisabled);
  cls->Method("SetText", &CButtonWidget::SetText).Method("GetText", &CButtonWidget::GetText);
  cls->Method("SetLabelColor", &CButtonWidget::SetLabelColor);
  cls->Method("GetButtonState", &GetButtonState).Method("GetButtonStateInt", &GetButtonStateInt);
  cls->Method("DisableButton", &CButtonWidget::DisableButton);
  cls->Method("OnButtonPressed", &CButtonWidget::OnButtonPressed);
  cls->Method("OnMouseMove", &CButtonWidget::OnMouseMove);
  return cls;
}

using gui::CCheckboxWidget;
GenericClass* CheckboxWidgetClass() {
  auto* cls = new CustomClass<CCheckboxWidget>("CCheckboxWidget");
  cls->Inherits<gui::CWidget>();
  cls->Constructor<const CImage&, const CImage&, const graphics::CFont*, const std::wstring&, Id, Layer, int>();
  cls->Method("Check", &CCheckboxWidget::Check).Method("IsChecked", &CCheckboxWidget::IsChecked);
  cls->Method("SetUnspecifiedState", &CCheckboxWidget::SetUnspecifiedState);
  cls->Method("OnCheckChanged", &CCheckboxWidget::OnCheckChanged);
  return cls;
}

using gui::CComboBoxWidget;
GenericClass* ComboBoxWidgetClass() {
  auto* cls = new CustomClass<CComboBoxWidget>("CComboBoxWidget");
  cls->Inherits<gui::CWidget>();
  cls->Constructor<Id, Layer, int>();
  cls->Method("ClearLines", &CComboBoxWidget::ClearLines).Method("EnumLines", &CComboBoxWidget::EnumLines);
  cls->Method("AddLine", &CComboBoxWidget::AddLine).Method("GetLine", &CComboBoxWidget::GetLine);
  cls->Method("FindLine", &CComboBoxWidget::FindLine).Method("SetLine", &CComboBoxWidget::SetLine);
  cls->Method("RemoveLine", &CComboBoxWidget::RemoveLine).Method("SelectLine", &CComboBoxWidget::SelectLine);
  cls->Method("GetSelectedLine", &CComboBoxWidget::GetSelectedLine);
  cls->Method("ShowList", &CComboBoxWidget::ShowList);
  return cls;
}

using gui::CEditWidget;
std::wstring GetEditText(const CEditWidget& edit) { return edit.GetText(); }

// The colour index comes from a script: anything but text, selected text and selection
// background is refused instead of indexing past the colour table.
void SetEditColors(CEditWidget& edit, int index, const graphics::Color& color) {
  if (index < CEditWidget::ColorText || index > CEditWidget::ColorSelection) {
    corvane::RaiseError("SetEditColors: the colour index must be 0, 1 or 2");
  }
  edit.SetEditColors(index, color);
}

GenericClass* EditWidgetClass() {
  auto* cls = new CustomClass<CEditWidget>("CEditWidget");
  cls->Inherits<gui::CWidget>();
  cls->Constructor<const CImage&, const CImage&, const std::wstring&, const graphics::CFont*,
                   const gui::FloatInsets&, Id, Layer, int>();
  cls->Method("SetEditColors", &SetEditColors).Method("SelectText", &CEditWidget::SelectText);
  cls->Method("SetText", &CEditWidget::SetText).Method("GetText", &GetEditText);
  cls->Method("SetTextJustification", &CEditWidget::SetTextJustification);
  cls->Method("SetMaxChars", &CEditWidget::SetMaxChars).Method("OnTextChanged", &CEditWidget::OnTextChanged);
  return cls;
}

using gui::CListWidget;
GenericClass* ListWidgetClass() {
  auto* cls = new CustomClass<CListWidget>("CListWidget");
  cls->Inherits<gui::CWidget>();
  cls->Constructor<const CImage&, const gui::ScrollPtrT&, const graphics::CFont*, Id, Layer, int>();
  cls->Enum("ListColorTextNormal", CListWidget::ListColorTextNormal);
  cls->Enum("ListColorTextSelected", CListWidget::ListColorTextSelected);
  cls->Enum("ListColorTextOver", CListWidget::ListColorTextOver);
  cls->Enum("ListColorSelection", CListWidget::ListColorSelection);
  cls->Method("CalcHeightToFitLines", &CListWidget::CalcHeightToFitLines);
  cls->Method("SetListHeight", &CListWidget::SetListHeight).Method("EnumLines", &CListWidget::EnumLines);
  cls->Method("ClearLines", &CListWidget::ClearLines).Method("AddLine", &CListWidget::AddLine);
  cls->Method("GetLine", &CListWidget::GetLine).Method("FindLine", &CListWidget::FindLine);
  cls->Method("SetLine", &CListWidget::SetLine).Method("RemoveLine", &CListWidget::RemoveLine);
  cls->Method("SelectLine", &CListWidget::SelectLine).Method("GetSelectedLine", &CListWidget::GetSelectedLine);
  cls->Method("GetScrollWidth", &CListWidget::GetScrollWidth);
  cls->Method("SetLineJustifications", &CListWidget::SetLineJustifications);
  cls->Method("SetListColors", &CListWidget::SetListColors);
  cls->Method("OnLineSelected", &CListWidget::OnLineSelected);
  return cls;
}

using gui::CScrollWidget;
GenericClass* ScrollWidgetClass() {
  auto* cls = new CustomClass<CScrollWidget>("CScrollWidget");
  cls->Inherits<gui::CWidget>();
  cls->Constructor<const CImage&, const CImage&, const CImage&, const CImage&, bool, Id, Layer, int>();
  cls->Method("SetValue", &CScrollWidget::SetValue).Method("GetValue", &CScrollWidget::GetValue);
  cls->Method("SetMaxValue", &CScrollWidget::SetMaxValue).Method("GetMaxValue", &CScrollWidget::GetMaxValue);
  cls->Method("SetPageSize", &CScrollWidget::SetPageSize).Method("GetPageSize", &CScrollWidget::GetPageSize);
  cls->Method("SetButtonValue", &CScrollWidget::SetButtonValue);
  cls->Method("GetButtonValue", &CScrollWidget::GetButtonValue);
  cls->Method("OnValueChanged", &CScrollWidget::OnValueChanged);
  return cls;
}

using gui::CSliderWidget;
GenericClass* SliderWidgetClass() {
  auto* cls = new CustomClass<CSliderWidget>("CSliderWidget");
  cls->Inherits<gui::CWidget>();
  cls->Constructor<const CImage&, const CImage&, Id, Layer, int>();
  cls->Method("SetValue", &CSliderWidget::SetValue).Method("GetValue", &CSliderWidget::GetValue);
  cls->Method("OnValueChanged", &CSliderWidget::OnValueChanged);
  return cls;
}

using gui::CTableWidget;
gui::CWidget* GetCell(CTableWidget& table, int row, int column) { return table.GetCell(row, column).get(); }
misc::IntVector GetCellsCount(const CTableWidget& table) { return table.GetCellsCount(); }

GenericClass* TableWidgetClass() {
  auto* cls = new CustomClass<CTableWidget>("CTableWidget");
  cls->Inherits<gui::CWidget>();
  cls->Constructor<Id, Layer, int>();
  cls->Method("GetCell", &GetCell).Method("LoadRow", &CTableWidget::LoadRow);
  cls->Method("FitCells", &CTableWidget::FitCells).Method("GetCellsCount", &GetCellsCount);
  cls->Method("ClearTable", &CTableWidget::ClearTable).Method("SelectRow", &CTableWidget::SelectRow);
  cls->Method("GetSelectedRow", &CTableWidget::GetSelectedRow);
  return cls;
}

using gui::CTabWidget;
GenericClass* TabWidgetClass() {
  auto* cls = new CustomClass<CTabWidget>("CTabWidget");
  cls->Inherits<gui::CWidget>();
  cls->Constructor<Id, Layer, int>();
  cls->Method("EnumPanels", &CTabWidget::EnumPanels).Method("SelectPanel", &CTabWidget::SelectPanel);
  cls->Method("GetSelectedPanel", &CTabWidget::GetSelectedPanel);
  cls->Method("GetPanelContent", static_cast<gui::CWidget* (CTabWidget::*)(int) const>(&CTabWidget::GetPanelContent));
  cls->Method("GetPanelContent",
              static_cast<gui::CWidget* (CTabWidget::*)(Id) const>(&CTabWidget::GetPanelContent));
  return cls;
}

using gui::CFlashWidget;
GenericClass* FlashWidgetClass() {
  auto* cls = new CustomClass<CFlashWidget>("CFlashWidget");
  cls->Inherits<gui::CWidget>();
  cls->Constructor<const std::wstring&, int, int, const std::wstring&, Id, Layer, int>();
  cls->Method("LoadMovie", &CFlashWidget::LoadMovie);
  cls->Method("GetFlash", static_cast<const graphics::CFlash& (CFlashWidget::*)() const>(&CFlashWidget::GetFlash));
  cls->Method("GetFlash", static_cast<graphics::CFlash& (CFlashWidget::*)()>(&CFlashWidget::GetFlash));
  return cls;
}

using gui::CRadioButtonGroupWidget;
// The first three arguments are kept for scripts written against the old form; the group
// builds its buttons from its settings.
CRadioButtonGroupWidget* MakeRadioGroup(const std::wstring&, const std::wstring&, const graphics::CFont*,
                                        Id id, Layer layer, int mask) {
  return new CRadioButtonGroupWidget(CImage(), CImage(), std::wstring(), id, layer, mask);
}

GenericClass* RadioGroupClass() {
  auto* cls = new ScriptClass<CRadioButtonGroupWidget>("CRadioButtonGroupWidget");
  cls->Inherits<gui::CWidget>();
  cls->Factory(&MakeRadioGroup);
  cls->Method("GetChecked", &CRadioButtonGroupWidget::GetChecked);
  cls->Method("Check", &CRadioButtonGroupWidget::Check);
  cls->Method("OnChangeChecked", &CRadioButtonGroupWidget::OnChangeChecked);
  return cls;
}

using gui::CProgressBarWidget;
CProgressBarWidget* MakeProgressBar() { return new CProgressBarWidget(L"", 0, 0); }

GenericClass* ProgressBarClass() {
  auto* cls = new ScriptClass<CProgressBarWidget>("CProgressBarWidget");
  cls->Inherits<gui::CWidget>();
  cls->Factory(&MakeProgressBar);
  cls->Constructor<Id, Layer, int>();
  cls->Method("SetImages", &CProgressBarWidget::SetImages).Method("SetValue", &CProgressBarWidget::SetValue);
  return cls;
}

GenericClass* ToolbarClass() {
  auto* cls = new CustomClass<gui::CToolbarWidget>("CToolbarWidget");
  cls->Inherits<gui::CWidget>();
  return cls;
}

}  // namespace

void AddControlClasses(corvane::LuaNamespace& table) {
  table.AddClass(ClipWidgetClass());
  table.AddClass(Holder<gui::CClipWidget>("CClipWidget"));
  table.AddClass(ButtonWidgetClass());
  table.AddClass(Holder<CButtonWidget>("CButtonWidget"));
  table.AddClass(CheckboxWidgetClass());
  table.AddClass(Holder<CCheckboxWidget>("CCheckboxWidget"));
  table.AddClass(ComboBoxWidgetClass());
  table.AddClass(Holder<CComboBoxWidget>("CComboBoxWidget"));
  table.AddClass(EditWidgetClass());
  table.AddClass(Holder<CEditWidget>("CEditWidget"));
  table.AddClass(ListWidgetClass());
  table.AddClass(Holder<CListWidget>("CListWidget"));
  table.AddClass(ScrollWidgetClass());
  table.AddClass(Holder<CScrollWidget>("CScrollWidget"));
  table.AddClass(SliderWidgetClass());
  table.AddClass(Holder<CSliderWidget>("CSliderWidget"));
  table.AddClass(TableWidgetClass());
  table.AddClass(Holder<CTableWidget>("CTableWidget"));
  table.AddClass(TabWidgetClass());
  table.AddClass(Holder<CTabWidget>("CTabWidget"));
  table.AddClass(FlashWidgetClass());
  table.AddClass(RadioGroupClass());
  table.AddClass(Holder<CRadioButtonGroupWidget>("CRadioButtonGroupWidget"));
  table.AddClass(ProgressBarClass());
  table.AddClass(Holder<CProgressBarWidget>("CProgressBarWidget"));
  table.AddClass(ToolbarClass());
}

}  // namespace tarn::bindings::gui_api
