/*
 * Builds widgets and effects by name through process-wide Loki factories. Each creator below makes
 * one widget type with only empty images and texts, null pointers and zero numbers as arguments.
 * RegisterWidgetTypes binds the type names to these creators and must run before CreateWidget can
 * build any of these types. CreateWidget and CreateEffect share one lookup that turns any
 * std::exception into null. GetTemplate finds the settings template that a control's node names.
 */
#include "gui/WidgetFactory.h"

#include <exception>

#include "core/SettingsGroup.h"
#include "gui/ButtonWidget.h"
#include "gui/CheckboxWidget.h"
#include "gui/ClipWidget.h"
#include "gui/ComboBoxWidget.h"
#include "gui/EditWidget.h"
#include "gui/FlashWidget.h"
#include "gui/ImageBoxWidget.h"
#include "gui/ImageWidget.h"
#include "gui/LabelWidget.h"
#include "gui/ListWidget.h"
#include "gui/LuaWidget.h"
#include "gui/ProgressBarWidget.h"
#include "gui/RadioButtonGroupWidget.h"
#include "gui/ScrollWidget.h"
#include "gui/SliderWidget.h"
#include "gui/TabWidget.h"
#include "gui/TableWidget.h"
#include "gui/TimeLineWidget.h"
#include "gui/ToolbarWidget.h"
#include "gui/TransformationWidget.h"
#include "gui/TreeWidget.h"

namespace tarn::gui {
namespace {

// Each creator returns a raw new object, and the factory's caller takes ownership of it.
CWidget* CreateLabelWidget() { return new CLabelWidget(); }

CWidget* CreateImageWidget() { return new CImageWidget(std::wstring(), L"", 0, 0); }

// Edit, slider, tab and tree controls.
CWidget* CreateEditWidget() {
  return new CEditWidget(graphics::CImage(), graphics::CImage(), std::wstring(), nullptr,
                         FloatInsets(), std::wstring(), 0, 0);
}
CWidget* CreateSliderWidget() {
  return new CSliderWidget(graphics::CImage(), graphics::CImage(), std::wstring(), 0, 0);
}
CWidget* CreateTabWidget() { return new CTabWidget(std::wstring(), 0, 0); }
CWidget* CreateTreeWidget() { return new CTreeWidget(); }

// Progress bar, toolbar, image box, radio group, table, clip and Flash widgets.
CWidget* CreateProgressBarWidget() { return new CProgressBarWidget(L"", 0, 0); }
CWidget* CreateToolbarWidget() { return new CToolbarWidget(); }
CWidget* CreateImageBoxWidget() { return new CImageBoxWidget(std::wstring(), L"", 0, 0); }
CWidget* CreateClipWidget() { return new CClipWidget(L"", 0, 0); }
CWidget* CreateFlashWidget() { return new CFlashWidget(L"", 0, 0, L"", L"", 0, 0); }
CWidget* CreateTableWidget() { return new CTableWidget(L"", 0, 0); }
CWidget* CreateRadioGroupWidget() {
  return new CRadioButtonGroupWidget(graphics::CImage(), graphics::CImage(), L"", L"", 0, 0);
}

// Buttons, scroll bars, lists, combo boxes and check boxes.
CWidget* CreateButtonWidget() {
  return new CButtonWidget(graphics::CImage(), nullptr, std::wstring(), 0, 0);
}
CWidget* CreateCheckboxWidget() {
  return new CCheckboxWidget(graphics::CImage(), graphics::CImage(), nullptr, std::wstring(),
                             std::wstring(), 0, 0);
}
CWidget* CreateScrollWidget() {
  // One default-constructed image is passed for all four image arguments.
  const graphics::CImage none;
  return new CScrollWidget(none, none, none, none, true, std::wstring(), 0, 0);
}
CWidget* CreateListWidget() {
  return new CListWidget(graphics::CImage(), nullptr, nullptr, std::wstring(), 0, 0);
}
CWidget* CreateComboBoxWidget() { return new CComboBoxWidget(std::wstring(), 0, 0); }
// Script-implemented widget and editor widgets.
CWidget* CreateLuaWidget() { return new CLuaWidget(std::wstring(), 0, 0); }

// An unknown name gives null without a message: definitions mix widget elements with
// others ("insets", layout settings) that are no types at all.
template <class PtrT, class Factory>
PtrT CreateFrom(Factory& factory, const std::wstring& name) {
  // PtrT takes the raw pointer the factory returns. Any std::exception becomes null, whether it is
  // the unknown-name error or one thrown while the object is built.
  try {
    return PtrT(factory.CreateObject(name));
  } catch (const std::exception&) {
    return nullptr;
  }
}

}  // namespace

// The quest engine and the game add their own types from their own start-up.
void RegisterWidgetTypes() {
  // Loki's Register refuses a name that is already present, and its result is ignored here. So a
  // name registered earlier, by this function or by another start-up, keeps its first creator.
  auto& factory = CWidgetFactory::Instance();
  factory.Register(L"label_widget", &CreateLabelWidget);
  factory.Register(L"image_widget", &CreateImageWidget);
  factory.Register(L"button_widget", &CreateButtonWidget);
  factory.Register(L"checkbox_widget", &CreateCheckboxWidget);
  factory.Register(L"scroll_widget", &CreateScrollWidget);
  factory.Register(L"list_widget", &CreateListWidget);
  factory.Register(L"combobox_widget", &CreateComboBoxWidget);
  factory.Register(L"edit_widget", &CreateEditWidget);
  factory.Register(L"slider_widget", &CreateSliderWidget);
  factory.Register(L"tab_widget", &CreateTabWidget);
  factory.Register(L"table_widget", &CreateTableWidget);
  factory.Register(L"image_box_widget", &CreateImageBoxWidget);
  factory.Register(L"radio_group_widget", &CreateRadioGroupWidget);
  factory.Register(L"tree_widget", &CreateTreeWidget);
  factory.Register(L"progress_bar_widget", &CreateProgressBarWidget);
  factory.Register(L"toolbar_widget", &CreateToolbarWidget);
  factory.Register(L"lua_widget", &CreateLuaWidget);
  factory.Register(L"transformation_widget", &CreateTransformationWidget);
  factory.Register(L"time_line_widget", &CreateTimeLineWidget);
  factory.Register(L"clip_widget", &CreateClipWidget);
  factory.Register(L"flash_widget", &CreateFlashWidget);
}

WidgetPtrT CreateWidget(const std::wstring& type) {
  // An unregistered type gives null, so callers must check the pointer before they use it.
  return CreateFrom<WidgetPtrT>(CWidgetFactory::Instance(), type);
}

EffectPtrT CreateEffect(const std::wstring& name) {
  // Effects use their own factory, so one name can mean a widget in one factory and an effect in
  // the other.
  return CreateFrom<EffectPtrT>(CEffectFactory::Instance(), name);
}

const core::CSettingsGroup& GetTemplate(const core::CSettingsGroup& node,
                                        const core::CSettingsGroup& templates,
                                        std::wstring_view key) {
  // node.GetValue(key) supplies the id to match. For example, a node whose key holds "big" selects
  // the child named key whose id attribute is "big".
  return templates.GetChildByAttribute(key, L"id", node.GetValue(key));
}

}  // namespace tarn::gui
