// The controls of "gui": buttons, check boxes, lists, edits, scroll bars, sliders, tables,
// tabs, radio groups, progress bars, toolbars, clip and Flash widgets.
#include <cstdint>
#include <string>

#include "bindings/GuiClasses.h"
#include "bindings/Registration.h"
#include "clips/Clip.h"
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

namespace tarn::bindings::gui_api {
namespace {

using corvane::impl::CustomClass;
using corvane::impl::GenericClass;
using graphics::CImage;
using Id = const std::wstring&;
using Layer = std::uint32_t;

// Keys name methods here as well; "GetClip" is the one method ClipWidgetClass registers.
const corvane::Doc kClipWidgetDocs[] = {
    {"",
     "shows an animation clip scaled to the widget and advances it every frame; the clip restarts when the widget "
     "joins a parent"},
    {"()", "(id, layer, broadcast mask)"},
    {"GetClip", "the clip shown, to load and play"},
};

// Builds the clip widget class with a single constructor of id, layer and mask.
GenericClass* ClipWidgetClass() {
  auto* cls = new CustomClass<gui::CClipWidget>("CClipWidget");
  cls->Document(corvane::Docs(kClipWidgetDocs));
  cls->Inherits<gui::CWidget>();
  cls->Constructor<Id, Layer, int>();
  // The static_cast fixes GetClip to the non-const form that returns misc::anim::CClip&, so the
  // script works on the widget's clip through a reference.
  cls->Method("GetClip", static_cast<misc::anim::CClip& (gui::CClipWidget::*)()>(&gui::CClipWidget::GetClip));
  return cls;
}

using gui::CButtonWidget;
// Both wrappers give the script an int. GetButtonState converts the member's result, and
// GetButtonStateInt forwards the button to the static member CButtonWidget::GetButtonStateInt.
int GetButtonState(const CButtonWidget& button) { return button.GetButtonState(); }
int GetButtonStateInt(CButtonWidget& button) { return CButtonWidget::GetButtonStateInt(button); }

// The key "GetButtonState GetButtonStateInt" holds two method names separated by a space and
// describes both wrappers above together.
const corvane::Doc kButtonWidgetDocs[] = {
    {"",
     "a push button with four looks (normal, pointer over, pressed, disabled) and a caption; it tells its parent "
     "\"overed\", \"lost_over\" and \"pressed\""},
    {"()", "(image of the four looks, caption label, id, layer, broadcast mask)"},
    {"StateNormal StateOver StatePressed StateDisabled", "a look of the button"},
    {"SetText GetText", "the caption"},
    {"SetLabelColor", "(state, colour): the caption's colour in a look"},
    {"GetButtonState GetButtonStateInt", "the look the button shows now (StateNormal ...)"},
    {"DisableButton", "true disables the button (the disabled look, no input), false enables it"},
    {"OnButtonPressed", "plays the press sound and tells the parent \"pressed\", as a click does"},
    {"OnMouseMove", "(position, modifier keys, broadcast): sends the button a mouse move; true when it took it"},
};

// Builds the button class. Its constructor takes one CImage and a gui::LabelPtrT, then id, layer
// and mask.
GenericClass* ButtonWidgetClass() {
  auto* cls = new CustomClass<CButtonWidget>("CButtonWidget");
  cls->Document(corvane::Docs(kButtonWidgetDocs));
  cls->Inherits<gui::CWidget>();
  cls->Constructor<const CImage&, const gui::LabelPtrT&, Id, Layer, int>();
  // The four look constants take their values from CButtonWidget, so scripts see the class's own
  // numbers under the same names.
  cls->Enum("StateNormal", CButtonWidget::StateNormal).Enum("StateOver", CButtonWidget::StateOver);
  cls->Enum("StatePressed", CButtonWidget::StatePressed).Enum("StateDisabled", CButtonWidget::StateDisabled);
  // SetText and GetText are bound to the members here, unlike the label class, which routes them
  // through wrappers.
  cls->Method("SetText", &CButtonWidget::SetText).Method("GetText", &CButtonWidget::GetText);
  cls->Method("SetLabelColor", &CButtonWidget::SetLabelColor);
  // The two state getters are the wrappers above, registered under method names so scripts call
  // them on the button.
  cls->Method("GetButtonState", &GetButtonState).Method("GetButtonStateInt", &GetButtonStateInt);
  cls->Method("DisableButton", &CButtonWidget::DisableButton);
  cls->Method("OnButtonPressed", &CButtonWidget::OnButtonPressed);
  cls->Method("OnMouseMove", &CButtonWidget::OnMouseMove);
  return cls;
}

using gui::CCheckboxWidget;
const corvane::Doc kCheckboxWidgetDocs[] = {
    {"", "a check box with a caption; a press toggles it and tells the parent \"check_changed\""},
    {"()", "(box image, check image, font, caption, id, layer, broadcast mask)"},
    {"Check", "(checked, notify): checks or unchecks the box; notify tells the parent \"check_changed\""},
    {"IsChecked", "true when the box is checked"},
    {"SetUnspecifiedState", "shows the gray pictures of the \"neither\" state in place of the check"},
    {"OnCheckChanged", "tells the parent \"check_changed\""},
};

// Builds the check box class. Two CImages, a font pointer and a wide string come before id, layer
// and mask in its one constructor.
GenericClass* CheckboxWidgetClass() {
  auto* cls = new CustomClass<CCheckboxWidget>("CCheckboxWidget");
  cls->Document(corvane::Docs(kCheckboxWidgetDocs));
  cls->Inherits<gui::CWidget>();
  cls->Constructor<const CImage&, const CImage&, const graphics::CFont*, const std::wstring&, Id, Layer, int>();
  // Check, IsChecked, SetUnspecifiedState and OnCheckChanged are all bound to the members without
  // wrappers.
  cls->Method("Check", &CCheckboxWidget::Check).Method("IsChecked", &CCheckboxWidget::IsChecked);
  cls->Method("SetUnspecifiedState", &CCheckboxWidget::SetUnspecifiedState);
  cls->Method("OnCheckChanged", &CCheckboxWidget::OnCheckChanged);
  return cls;
}

using gui::CComboBoxWidget;
const corvane::Doc kComboBoxWidgetDocs[] = {
    {"",
     "a drop-down selector: a box with the selected line, a drop button and a list of lines; it tells its parent "
     "\"list_showed\" and \"line_selected\""},
    {"()", "(id, layer, broadcast mask)"},
    {"ClearLines", "removes every line and empties the box, telling the parent \"line_selected\""},
    {"EnumLines", "the number of lines"},
    {"AddLine", "appends a line"},
    {"GetLine", "the text of the line at a 0-based index, empty out of range"},
    {"FindLine", "the index of the first line with exactly that text, 4294967295 when none"},
    {"SetLine", "(index, text): changes a line's text"},
    {"RemoveLine", "removes the line at an index"},
    {"SelectLine",
     "(index, notify): selects a line (-1: none), closes the list and shows the line in the box; notify tells the "
     "parent \"line_selected\""},
    {"GetSelectedLine", "the index of the selected line, -1 when none (another negative index given stays as it is)"},
    {"ShowList", "opens (true) or closes (false) the list"},
};

// Builds the combo box class. Its constructor takes only id, layer and mask, so lines are added
// later through the line methods.
GenericClass* ComboBoxWidgetClass() {
  auto* cls = new CustomClass<CComboBoxWidget>("CComboBoxWidget");
  cls->Document(corvane::Docs(kComboBoxWidgetDocs));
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
// A free function that receives the edit box as its first parameter and returns its text as a
// std::wstring by value.
std::wstring GetEditText(const CEditWidget& edit) { return edit.GetText(); }

// The colour index comes from a script: anything but text, selected text and selection
// background is refused instead of indexing past the colour table.
void SetEditColors(CEditWidget& edit, int index, const graphics::Color& color) {
  // For example, an index one above ColorSelection, or one below ColorText, leads to RaiseError
  // with the message below. An index from ColorText to ColorSelection skips the check.
  if (index < CEditWidget::ColorText || index > CEditWidget::ColorSelection) {
    corvane::RaiseError("SetEditColors: the colour index must be 0, 1 or 2");
  }
  edit.SetEditColors(index, color);
}

// The "SetEditColors" entry describes the wrapper bound under that name, whose range check is
// shown above.
const corvane::Doc kEditWidgetDocs[] = {
    {"",
     "a text entry box with a caret, selection, clipboard keys and undo; it tells its parent \"got_focus\", "
     "\"lost_focus\" and \"text_changed\""},
    {"()", "(background image, caret image, text, font, text insets, id, layer, broadcast mask)"},
    {"SetEditColors", "(which, colour): the colour of the text (0), the selected text (1) or the selection (2)"},
    {"SelectText", "(from, to): selects the characters between two indices"},
    {"SetText GetText",
     "the text, cut to the most characters (SetMaxChars); setting it tells the parent \"text_changed\""},
    {"SetTextJustification", "the text's horizontal place (tarn.gui.JustifyLeft, JustifyCenterH, JustifyRight)"},
    {"SetMaxChars", "the most characters typing, pasting or SetText leave in the box (0: no limit)"},
    {"OnTextChanged", "tells the parent \"text_changed\""},
};

// Builds the edit box class with an eight-argument constructor: two CImages, a wide string, a font
// pointer and gui::FloatInsets, then id, layer and mask.
GenericClass* EditWidgetClass() {
  auto* cls = new CustomClass<CEditWidget>("CEditWidget");
  cls->Document(corvane::Docs(kEditWidgetDocs));
  cls->Inherits<gui::CWidget>();
  cls->Constructor<const CImage&, const CImage&, const std::wstring&, const graphics::CFont*,
                   const gui::FloatInsets&, Id, Layer, int>();
  // Scripts reach SetEditColors only through the checking wrapper above, bound under the member's
  // own name, while SelectText is bound to the member directly.
  cls->Method("SetEditColors", &SetEditColors).Method("SelectText", &CEditWidget::SelectText);
  // GetText also goes through a wrapper, GetEditText, which returns the text by value.
  cls->Method("SetText", &CEditWidget::SetText).Method("GetText", &GetEditText);
  cls->Method("SetTextJustification", &CEditWidget::SetTextJustification);
  cls->Method("SetMaxChars", &CEditWidget::SetMaxChars).Method("OnTextChanged", &CEditWidget::OnTextChanged);
  return cls;
}

using gui::CListWidget;
// One doc key lists all four ListColor constants at once, matching the four Enum calls in
// ListWidgetClass.
const corvane::Doc kListWidgetDocs[] = {
    {"",
     "a list of one-line texts with an optional scroll bar; the player selects a line, which tells the parent "
     "\"line_selected\""},
    {"()", "(background image, scroll bar, font, id, layer, broadcast mask)"},
    {"ListColorTextNormal ListColorTextSelected ListColorTextOver ListColorSelection",
     "a colour of the list: text, selected text, text under the pointer, the bar behind the selected line"},
    {"CalcHeightToFitLines", "the height the list needs to show that many lines"},
    {"SetListHeight", "the number of lines the list shows (below 1: 5)"},
    {"EnumLines", "the number of lines"},
    {"ClearLines", "removes every line; the index of the selected line stays"},
    {"AddLine", "appends a line (nothing without a font)"},
    {"GetLine", "the text of the line at a 0-based index, empty out of range"},
    {"FindLine", "the index of the first line with exactly that text, 4294967295 when none"},
    {"SetLine", "(index, text): changes a line's text"},
    {"RemoveLine", "removes the line at an index"},
    {"SelectLine",
     "(index, notify): selects a line (-1: none; out of range: ignored); notify tells the parent \"line_selected\""},
    {"GetSelectedLine", "the index of the selected line, -1 when none (another negative index given stays as it is)"},
    {"GetScrollWidth", "the width of the scroll bar, 0 without one"},
    {"SetLineJustifications", "(horizontal, vertical): the lines' place (tarn.gui.JustifyLeft ... JustifyBottom)"},
    {"SetListColors", "(which, colour): one of the list's colours (ListColor...)"},
    {"OnLineSelected", "tells the parent \"line_selected\""},
};

// Builds the list class. Its constructor takes a CImage, a gui::ScrollPtrT and a font pointer,
// then id, layer and mask.
GenericClass* ListWidgetClass() {
  auto* cls = new CustomClass<CListWidget>("CListWidget");
  cls->Document(corvane::Docs(kListWidgetDocs));
  cls->Inherits<gui::CWidget>();
  cls->Constructor<const CImage&, const gui::ScrollPtrT&, const graphics::CFont*, Id, Layer, int>();
  // The four colour constants carry CListWidget's own values under the same names.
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
// Keys such as "SetValue GetValue" join a setter and a getter that ScrollWidgetClass registers as
// a pair.
const corvane::Doc kScrollWidgetDocs[] = {
    {"",
     "a scroll bar: a value from 0 to maximum - page, moved by the thumb, the arrow buttons, the track and the "
     "wheel; every change tells the parent \"value_changed\""},
    {"()", "(track, thumb, two arrow button images, vertical, id, layer, broadcast mask)"},
    {"SetValue GetValue", "the value, 0 to maximum - page; setting it tells the parent"},
    {"SetMaxValue GetMaxValue",
     "the maximum (at least 1); the value stays as it was, past the new end too, until set again"},
    {"SetPageSize GetPageSize", "the part shown at once, 1 to the maximum; the value stays as it was"},
    {"SetButtonValue GetButtonValue", "how far one press of an arrow button moves the value"},
    {"OnValueChanged", "tells the parent \"value_changed\""},
};

// Builds the scroll bar class from four CImages and a bool, then id, layer and mask.
GenericClass* ScrollWidgetClass() {
  auto* cls = new CustomClass<CScrollWidget>("CScrollWidget");
  cls->Document(corvane::Docs(kScrollWidgetDocs));
  cls->Inherits<gui::CWidget>();
  cls->Constructor<const CImage&, const CImage&, const CImage&, const CImage&, bool, Id, Layer, int>();
  // The value, maximum, page size and button step each get a setter and a getter bound directly to
  // the members.
  cls->Method("SetValue", &CScrollWidget::SetValue).Method("GetValue", &CScrollWidget::GetValue);
  cls->Method("SetMaxValue", &CScrollWidget::SetMaxValue).Method("GetMaxValue", &CScrollWidget::GetMaxValue);
  cls->Method("SetPageSize", &CScrollWidget::SetPageSize).Method("GetPageSize", &CScrollWidget::GetPageSize);
  cls->Method("SetButtonValue", &CScrollWidget::SetButtonValue);
  cls->Method("GetButtonValue", &CScrollWidget::GetButtonValue);
  cls->Method("OnValueChanged", &CScrollWidget::OnValueChanged);
  return cls;
}

using gui::CSliderWidget;
const corvane::Doc kSliderWidgetDocs[] = {
    {"", "a horizontal slider holding a value from 0 (left) to 1 (right); it tells its parent \"value_changed\""},
    {"()", "(track image, thumb image, id, layer, broadcast mask)"},
    {"SetValue", "(value, notify): sets the value, 0 to 1; notify tells the parent \"value_changed\""},
    {"GetValue", "the value, 0 to 1"},
    {"OnValueChanged", "tells the parent \"value_changed\""},
};

// Builds the slider class from two CImages plus id, layer and mask. SetValue, GetValue and
// OnValueChanged are bound to the members.
GenericClass* SliderWidgetClass() {
  auto* cls = new CustomClass<CSliderWidget>("CSliderWidget");
  cls->Document(corvane::Docs(kSliderWidgetDocs));
  cls->Inherits<gui::CWidget>();
  cls->Constructor<const CImage&, const CImage&, Id, Layer, int>();
  cls->Method("SetValue", &CSliderWidget::SetValue).Method("GetValue", &CSliderWidget::GetValue);
  cls->Method("OnValueChanged", &CSliderWidget::OnValueChanged);
  return cls;
}

using gui::CTableWidget;
// Passes row and column on unchanged and gives the script the raw gui::CWidget* that get() takes
// from CTableWidget::GetCell's result.
gui::CWidget* GetCell(CTableWidget& table, int row, int column) { return table.GetCell(row, column).get(); }
// Returns the table's counts as one misc::IntVector by value, through a free function taking the
// table as its first parameter.
misc::IntVector GetCellsCount(const CTableWidget& table) { return table.GetCellsCount(); }

// The "GetCell" and "GetCellsCount" entries describe the wrappers above rather than the members.
const corvane::Doc kTableWidgetDocs[] = {
    {"",
     "rows of cells laid out as a grid, with a frame, an optional title row and a selectable row; it tells its "
     "parent \"row_selected\""},
    {"()", "(id, layer, broadcast mask)"},
    {"GetCell", "(row, column): the widget of a cell, nil out of range"},
    {"LoadRow", "(row definition, templates): appends a row; FitCells lays the table out again"},
    {"FitCells", "sizes the columns and rows to their cells"},
    {"GetCellsCount", "the number of columns (X) and rows (Y)"},
    {"ClearTable", "removes every row"},
    {"SelectRow",
     "selects the row at a 0-based index; nothing for a row out of range, the title row or the row already selected"},
    {"GetSelectedRow", "the index of the selected row, -1 when none"},
};

// Builds the table class. GetCell and GetCellsCount go through the wrappers above, and the other
// methods go straight to the members.
GenericClass* TableWidgetClass() {
  auto* cls = new CustomClass<CTableWidget>("CTableWidget");
  cls->Document(corvane::Docs(kTableWidgetDocs));
  cls->Inherits<gui::CWidget>();
  cls->Constructor<Id, Layer, int>();
  cls->Method("GetCell", &GetCell).Method("LoadRow", &CTableWidget::LoadRow);
  cls->Method("FitCells", &CTableWidget::FitCells).Method("GetCellsCount", &GetCellsCount);
  cls->Method("ClearTable", &CTableWidget::ClearTable).Method("SelectRow", &CTableWidget::SelectRow);
  cls->Method("GetSelectedRow", &CTableWidget::GetSelectedRow);
  return cls;
}

using gui::CTabWidget;
const corvane::Doc kTabWidgetDocs[] = {
    {"",
     "panels chosen by tab buttons; only the selected panel shows; selecting one tells the parent \"panel_selected\""},
    {"()", "(id, layer, broadcast mask)"},
    {"EnumPanels", "the number of panels"},
    {"SelectPanel", "shows the panel at a 0-based index"},
    {"GetSelectedPanel", "the index of the panel shown"},
    {"GetPanelContent", "the content widget of a panel, by index or by id; nil when none"},
};

// Builds the tab class with a constructor of id, layer and mask and the three panel methods bound
// directly.
GenericClass* TabWidgetClass() {
  auto* cls = new CustomClass<CTabWidget>("CTabWidget");
  cls->Document(corvane::Docs(kTabWidgetDocs));
  cls->Inherits<gui::CWidget>();
  cls->Constructor<Id, Layer, int>();
  cls->Method("EnumPanels", &CTabWidget::EnumPanels).Method("SelectPanel", &CTabWidget::SelectPanel);
  cls->Method("GetSelectedPanel", &CTabWidget::GetSelectedPanel);
  // GetPanelContent is registered twice under one name, once by int index and once by id string.
  // Each static_cast picks one const overload, and both return gui::CWidget*.
  cls->Method("GetPanelContent", static_cast<gui::CWidget* (CTabWidget::*)(int) const>(&CTabWidget::GetPanelContent));
  cls->Method("GetPanelContent",
              static_cast<gui::CWidget* (CTabWidget::*)(Id) const>(&CTabWidget::GetPanelContent));
  return cls;
}

using gui::CFlashWidget;
// The doc table covers the constructor, LoadMovie and GetFlash; GetFlash's two overloads share one
// entry.
const corvane::Doc kFlashWidgetDocs[] = {
    {"", "hosts a Flash movie (this build plays none)"},
    {"()", "(movie path, width, height, sound name, id, layer, broadcast mask)"},
    {"LoadMovie", "(movie path, width, height, sound name): loads a movie and sizes the widget to it"},
    {"GetFlash", "the movie"},
};

// Builds the CFlashWidget class. Its constructor takes a wide string, two ints and another wide
// string, then id, layer and mask.
GenericClass* FlashWidgetClass() {
  auto* cls = new CustomClass<CFlashWidget>("CFlashWidget");
  cls->Document(corvane::Docs(kFlashWidgetDocs));
  cls->Inherits<gui::CWidget>();
  cls->Constructor<const std::wstring&, int, int, const std::wstring&, Id, Layer, int>();
  cls->Method("LoadMovie", &CFlashWidget::LoadMovie);
  // Both forms of GetFlash share one name. The const one returns a const graphics::CFlash&, and
  // the other returns a graphics::CFlash& that can be changed.
  cls->Method("GetFlash", static_cast<const graphics::CFlash& (CFlashWidget::*)() const>(&CFlashWidget::GetFlash));
  cls->Method("GetFlash", static_cast<graphics::CFlash& (CFlashWidget::*)()>(&CFlashWidget::GetFlash));
  return cls;
}

using gui::CRadioButtonGroupWidget;
// The first three arguments are kept for scripts written against the old form; the group
// builds its buttons from its settings.
CRadioButtonGroupWidget* MakeRadioGroup(const std::wstring&, const std::wstring&, const graphics::CFont*,
                                        Id id, Layer layer, int mask) {
  // Empty images and an empty string fill the first three parameters of the group's constructor.
  // Only id, layer and mask come from the script's arguments.
  return new CRadioButtonGroupWidget(CImage(), CImage(), std::wstring(), id, layer, mask);
}

// The "()" entry lists six arguments, matching MakeRadioGroup, which ignores the first three.
const corvane::Doc kRadioGroupDocs[] = {
    {"",
     "mutually exclusive check boxes, built from its GUI definition; checking one tells the parent "
     "\"change_checked\""},
    {"()", "(unused, unused, unused, id, layer, broadcast mask)"},
    {"GetChecked", "the index of the checked box, -1 when none"},
    {"Check", "checks the box at an index and unchecks the others (none when out of range)"},
    {"OnChangeChecked", "tells the parent \"change_checked\""},
};

// Uses ScriptClass rather than CustomClass and registers MakeRadioGroup with Factory in place of a
// Constructor. The one creation form registered here therefore has that function's six parameters.
GenericClass* RadioGroupClass() {
  auto* cls = new ScriptClass<CRadioButtonGroupWidget>("CRadioButtonGroupWidget");
  cls->Document(corvane::Docs(kRadioGroupDocs));
  cls->Inherits<gui::CWidget>();
  cls->Factory(&MakeRadioGroup);
  cls->Method("GetChecked", &CRadioButtonGroupWidget::GetChecked);
  cls->Method("Check", &CRadioButtonGroupWidget::Check);
  cls->Method("OnChangeChecked", &CRadioButtonGroupWidget::OnChangeChecked);
  return cls;
}

using gui::CProgressBarWidget;
// The no-argument creation form: an empty id with layer 0 and mask 0.
CProgressBarWidget* MakeProgressBar() { return new CProgressBarWidget(L"", 0, 0); }

// Its "()" entry names both creation forms that ProgressBarClass registers.
const corvane::Doc kProgressBarDocs[] = {
    {"", "shows a value from 0 to 1 by revealing the left part of a progress picture over a frame picture"},
    {"()", "(): no pictures; (id, layer, broadcast mask)"},
    {"SetImages", "(frame, progress): the two pictures"},
    {"SetValue", "the value shown, 0 to 1"},
};

// Registers two ways to create a progress bar: the factory with no arguments and a constructor of
// id, layer and mask.
GenericClass* ProgressBarClass() {
  auto* cls = new ScriptClass<CProgressBarWidget>("CProgressBarWidget");
  cls->Document(corvane::Docs(kProgressBarDocs));
  cls->Inherits<gui::CWidget>();
  cls->Factory(&MakeProgressBar);
  cls->Constructor<Id, Layer, int>();
  cls->Method("SetImages", &CProgressBarWidget::SetImages).Method("SetValue", &CProgressBarWidget::SetValue);
  return cls;
}

// A single entry, the class text, since ToolbarClass registers no constructor or method to
// describe.
const corvane::Doc kToolbarDocs[] = {
    {"", "a panel the player drags around by any spot its children leave free (made from GUI definitions only)"},
};

// Builds a class with documentation and the CWidget base only; it has no constructor, factory or
// method of its own.
GenericClass* ToolbarClass() {
  auto* cls = new CustomClass<gui::CToolbarWidget>("CToolbarWidget");
  cls->Document(corvane::Docs(kToolbarDocs));
  cls->Inherits<gui::CWidget>();
  return cls;
}

}  // namespace

// Adds each control class followed by its holder of the same name. CFlashWidget and CToolbarWidget
// are added without one.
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
  // No holder follows the CFlashWidget class.
  table.AddClass(FlashWidgetClass());
  // The radio group's class comes from ScriptClass but still gets its holder on the next line.
  table.AddClass(RadioGroupClass());
  table.AddClass(Holder<CRadioButtonGroupWidget>("CRadioButtonGroupWidget"));
  table.AddClass(ProgressBarClass());
  table.AddClass(Holder<CProgressBarWidget>("CProgressBarWidget"));
  // The toolbar is added last, again without a holder.
  table.AddClass(ToolbarClass());
}

}  // namespace tarn::bindings::gui_api
