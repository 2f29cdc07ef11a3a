#include "qe/WidgetTypes.h"

#include "gui/WidgetFactory.h"
#include "qe/AlphaImageWidget.h"
#include "qe/ObjectsBoxWidget.h"
#include "qe/SceneWidget.h"

namespace qe {

namespace {

tarn::gui::CWidget* CreateSceneWidget() { return new CSceneWidget(); }
tarn::gui::CWidget* CreateObjectsBoxWidget() { return new CObjectsBoxWidget(); }
tarn::gui::CWidget* CreateAlphaImageWidget() { return new CAlphaImageWidget(std::wstring(), std::wstring(), 0, 0); }

}  // namespace

void RegisterWidgetTypes() {
  auto& factory = tarn::gui::CWidgetFactory::Instance();
  factory.Register(L"scene_widget", &CreateSceneWidget);
  factory.Register(L"objects_box_widget", &CreateObjectsBoxWidget);
  factory.Register(L"alpha_image_widget", &CreateAlphaImageWidget);
}

}  // namespace qe
