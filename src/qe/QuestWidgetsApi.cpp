// The widgets of "qe": the scene widget, the objects box widget and the alpha image widget.
#include <string>

#include "core/SettingsGroup.h"
#include "qe/AlphaImageWidget.h"
#include "qe/ObjectsBox.h"
#include "qe/ObjectsBoxWidget.h"
#include "qe/QuestApiClasses.h"
#include "qe/SceneWidget.h"

namespace qe::api {
namespace {

using corvane::impl::CustomClass;
using corvane::impl::GenericClass;
using tarn::gui::CBaseWidget;
using tarn::misc::FloatVector;
using tarn::misc::IntVector;

// A button parameter accepts any number.
bool OnMouseDown(CSceneWidget& widget, const IntVector& point, int button, int modifiers, bool broadcast) {
  return widget.OnMouseDown(point, static_cast<CBaseWidget::MouseButtons>(button), modifiers, broadcast);
}
bool OnMouseUp(CSceneWidget& widget, const IntVector& point, int button, int modifiers, bool broadcast) {
  return widget.OnMouseUp(point, static_cast<CBaseWidget::MouseButtons>(button), modifiers, broadcast);
}
FloatVector GetInitPos(const CSceneWidget& widget) { return widget.GetInitPos(); }
void ClearScriptCache() { CSceneWidget::ClearScriptCache(); }

GenericClass* SceneWidgetClass() {
  auto* cls = new CustomClass<CSceneWidget>("CSceneWidget");
  cls->Inherits<tarn::gui::CWidget>();
  cls->Constructor<>().Constructor<const std::wstring&, bool, const tarn::core::CSettingsGroup&>();
  cls->Method("SetScene", &CSceneWidget::SetScene).Method("GetScene", &CSceneWidget::GetScene);
  cls->Method("CloseChildScenes", &CSceneWidget::CloseChildScenes);
  cls->Method("CloseChildSceneById", &CSceneWidget::CloseChildSceneById);
  cls->Method("GetSceneId", &CSceneWidget::GetSceneId);
  cls->Method("RunMouseCickScript", &CSceneWidget::RunMouseCickScript);
  cls->Method("RunIventoryClickScript", &CSceneWidget::RunIventoryClickScript);
  cls->Method("OnMouseDown", &OnMouseDown).Method("OnMouseUp", &OnMouseUp);
  cls->Method("SetInitPos", &CSceneWidget::SetInitPos).Method("GetInitPos", &GetInitPos);
  cls->Method("SetCloseButtonText", &CSceneWidget::SetCloseButtonText);
  cls->Method("UpdateCloseButtonPos", &CSceneWidget::UpdateCloseButtonPos);
  cls->Method("DisableCloseButton", &CSceneWidget::DisableCloseButton);
  cls->Method("IsDead", &CSceneWidget::IsDead);
  return cls;
}

GenericClass* ObjectsBoxWidgetClass() {
  auto* cls = new CustomClass<CObjectsBoxWidget>("CObjectsBoxWidget");
  cls->Inherits<tarn::gui::CWidget>();
  cls->Constructor<>();
  cls->Method("SetObjectsBox", &CObjectsBoxWidget::SetObjectsBox);
  cls->Method("GetSelectedObject", &CObjectsBoxWidget::GetSelectedObject);
  cls->Method("GetOverObject", &CObjectsBoxWidget::GetOverObject);
  return cls;
}

}  // namespace

void AddSceneWidgetClasses(corvane::LuaNamespace& table) {
  table.AddClass(SceneWidgetClass());
  table.AddClass(Holder<CSceneWidget>("CSceneWidget"));
  auto* scope = corvane::MakeNamespace("CSceneWidget");
  scope->AddFunction(corvane::MakeFunction("ClearScriptCache", &ClearScriptCache));
  table.AddNamespace(scope);
  table.AddClass(ObjectsBoxWidgetClass());
  table.AddClass(Holder<CObjectsBoxWidget>("CObjectsBoxWidget"));
}

void AddAlphaImageWidgetClass(corvane::LuaNamespace& table) {
  auto* cls = new CustomClass<CAlphaImageWidget>("CAlphaImageWidget");
  cls->Inherits<tarn::gui::CImageWidget>();
  cls->Constructor<const std::wstring&, std::wstring, std::uint32_t, int>();
  cls->Constructor<const tarn::graphics::CImage&, std::wstring, std::uint32_t, int>();
  table.AddClass(cls);
  table.AddClass(Holder<CAlphaImageWidget>("CAlphaImageWidget"));
}

}  // namespace qe::api
