#include "qe/WidgetTypes.h"

#include "gui/WidgetFactory.h"
#include "qe/SceneWidget.h"

namespace qe {

namespace {

tarn::gui::CWidget* CreateSceneWidget() { return new CSceneWidget(); }

}  // namespace

void RegisterWidgetTypes() {
  auto& factory = tarn::gui::CWidgetFactory::Instance();
  factory.Register(L"scene_widget", &CreateSceneWidget);
}

}  // namespace qe
