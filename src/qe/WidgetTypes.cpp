/*
 * Fills the shared widget factory with creators for four quest engine widget types, so a layout
 * that names one of these type names gets a fresh widget of that kind.
 */
#include "qe/WidgetTypes.h"

#include "gui/WidgetFactory.h"
#include "qe/AlphaImageWidget.h"
#include "qe/ObjectsBoxWidget.h"
#include "qe/SceneWidget.h"
#include "qe/minigames/MiniGameWidget.h"

namespace qe {

namespace {

tarn::gui::CWidget* CreateSceneWidget() { return new CSceneWidget(); }
tarn::gui::CWidget* CreateObjectsBoxWidget() { return new CObjectsBoxWidget(); }
// The alpha image widget's creator passes two empty strings and two zeros.
tarn::gui::CWidget* CreateAlphaImageWidget() { return new CAlphaImageWidget(std::wstring(), std::wstring(), 0, 0); }
tarn::gui::CWidget* CreateMiniGameWidget() { return new tminigames::CMiniGameWidget(); }

}  // namespace

void RegisterWidgetTypes() {
  auto& factory = tarn::gui::CWidgetFactory::Instance();
  factory.Register(L"scene_widget", &CreateSceneWidget);
  factory.Register(L"objects_box_widget", &CreateObjectsBoxWidget);
  factory.Register(L"alpha_image_widget", &CreateAlphaImageWidget);
  factory.Register(L"minigame_widget", &CreateMiniGameWidget);
}

}  // namespace qe
