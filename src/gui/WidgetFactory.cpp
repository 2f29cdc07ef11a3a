#include "gui/WidgetFactory.h"

#include <exception>

#include "core/SettingsGroup.h"
#include "core/SubSystemLogClient.h"
#include "gui/ButtonWidget.h"
#include "gui/ImageWidget.h"
#include "gui/LabelWidget.h"
#include "gui/LuaWidget.h"
#include "gui/ScrollWidget.h"
#include "gui/TimeLineWidget.h"
#include "gui/TransformationWidget.h"

namespace tarn::gui {
namespace {

CWidget* CreateLabelWidget() { return new CLabelWidget(); }

CWidget* CreateImageWidget() { return new CImageWidget(std::wstring(), L"", 0, 0); }

// Buttons, scroll bars, lists, combo boxes and check boxes.
CWidget* CreateButtonWidget() {
  return new CButtonWidget(graphics::CImage(), nullptr, std::wstring(), 0, 0);
}
CWidget* CreateScrollWidget() {
  const graphics::CImage none;
  return new CScrollWidget(none, none, none, none, true, std::wstring(), 0, 0);
}
// Script-implemented widget and editor widgets.
CWidget* CreateLuaWidget() { return new CLuaWidget(std::wstring(), 0, 0); }

template <class PtrT, class Factory>
PtrT CreateFrom(Factory& factory, const std::wstring& name, const wchar_t* what) {
  try {
    return PtrT(factory.CreateObject(name));
  } catch (const std::exception& error) {
    GetLog().LogFormat(core::Info, L"No %s type \"%s\": %S", what, name, error.what());
    return nullptr;
  }
}

}  // namespace

void RegisterWidgetTypes() {
  auto& factory = CWidgetFactory::Instance();
  factory.Register(L"label_widget", &CreateLabelWidget);
  factory.Register(L"image_widget", &CreateImageWidget);
  // Buttons, scroll bars, lists, combo boxes and check boxes.
  factory.Register(L"button_widget", &CreateButtonWidget);
  factory.Register(L"scroll_widget", &CreateScrollWidget);
  // Script-implemented widget and editor widgets.
  factory.Register(L"lua_widget", &CreateLuaWidget);
  factory.Register(L"transformation_widget", &CreateTransformationWidget);
  factory.Register(L"time_line_widget", &CreateTimeLineWidget);
}

WidgetPtrT CreateWidget(const std::wstring& type) {
  return CreateFrom<WidgetPtrT>(CWidgetFactory::Instance(), type, L"widget");
}

EffectPtrT CreateEffect(const std::wstring& name) {
  return CreateFrom<EffectPtrT>(CEffectFactory::Instance(), name, L"effect");
}

const core::CSettingsGroup& GetTemplate(const core::CSettingsGroup& node,
                                        const core::CSettingsGroup& templates,
                                        std::wstring_view key) {
  return templates.GetChildByAttribute(key, L"id", node.GetValue(key));
}

}  // namespace tarn::gui
