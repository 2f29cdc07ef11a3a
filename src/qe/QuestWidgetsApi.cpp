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
  // The int is cast to CBaseWidget::MouseButtons and the other arguments are passed through
  // unchanged. The bool returned tells the script whether the widget took the event.
  return widget.OnMouseDown(point, static_cast<CBaseWidget::MouseButtons>(button), modifiers, broadcast);
}
// Follows the same route as OnMouseDown, for the release.
bool OnMouseUp(CSceneWidget& widget, const IntVector& point, int button, int modifiers, bool broadcast) {
  return widget.OnMouseUp(point, static_cast<CBaseWidget::MouseButtons>(button), modifiers, broadcast);
}
// Returns the position as a FloatVector value. SetInitPos is bound directly; per the docs the
// engine itself never reads this position.
FloatVector GetInitPos(const CSceneWidget& widget) { return widget.GetInitPos(); }
// The static is wrapped as a free function because it is registered in a namespace of its own, not
// as a method on instances.
void ClearScriptCache() { CSceneWidget::ClearScriptCache(); }

// The doc keys must match the names registered below, including the spellings RunMouseCickScript
// and RunIventoryClickScript.
const corvane::Doc kSceneWidgetDocs[] = {
    {"",
     "the widget that shows a scene of the level and plays it: it focuses the object under the mouse and turns "
     "clicks into the objects' scripts in the level host"},
    {"()", "(): empty; (template name, show border, templates group): built from a GUI template"},
    {"ClearScriptCache", "forgets every compiled object script"},
    {"SetScene", "shows a scene (nil: none)"},
    {"GetScene", "the scene shown, nil for none"},
    {"CloseChildScenes", "closes every close-up scene shown inside this one"},
    {"CloseChildSceneById", "closes the close-up scene of that id shown inside this one"},
    {"GetSceneId", "the id of the scene shown, empty for none"},
    {"RunMouseCickScript",
     "(object, click position): runs the object's click script as a click on it does, with wrong_click and "
     "clear_cursor after it"},
    {"RunIventoryClickScript", "runs the object's inventory click script"},
    {"OnMouseDown OnMouseUp",
     "(position, button, modifier keys, broadcast): sends the widget a mouse event; true when it took it"},
    {"SetInitPos GetInitPos", "a position the scripts keep with the widget (the engine does not read it)"},
    {"SetCloseButtonText", "the text of the close-up's close button"},
    {"UpdateCloseButtonPos", "puts the close button in its place again"},
    {"DisableCloseButton", "true disables the close button"},
    {"IsDead", "true once the widget closed its scene"},
};

// Registers two constructors: an empty widget, and one built from a GUI template name, a border
// flag and the settings group holding the templates.
GenericClass* SceneWidgetClass() {
  auto* cls = new CustomClass<CSceneWidget>("CSceneWidget");
  cls->Document(corvane::Docs(kSceneWidgetDocs));
  cls->Inherits<tarn::gui::CWidget>();
  cls->Constructor<>().Constructor<const std::wstring&, bool, const tarn::core::CSettingsGroup&>();
  cls->Method("SetScene", &CSceneWidget::SetScene).Method("GetScene", &CSceneWidget::GetScene);
  cls->Method("CloseChildScenes", &CSceneWidget::CloseChildScenes);
  cls->Method("CloseChildSceneById", &CSceneWidget::CloseChildSceneById);
  cls->Method("GetSceneId", &CSceneWidget::GetSceneId);
  cls->Method("RunMouseCickScript", &CSceneWidget::RunMouseCickScript);
  cls->Method("RunIventoryClickScript", &CSceneWidget::RunIventoryClickScript);
  // Mouse events go through the wrappers above, which take the button as an int.
  cls->Method("OnMouseDown", &OnMouseDown).Method("OnMouseUp", &OnMouseUp);
  cls->Method("SetInitPos", &CSceneWidget::SetInitPos).Method("GetInitPos", &GetInitPos);
  cls->Method("SetCloseButtonText", &CSceneWidget::SetCloseButtonText);
  cls->Method("UpdateCloseButtonPos", &CSceneWidget::UpdateCloseButtonPos);
  cls->Method("DisableCloseButton", &CSceneWidget::DisableCloseButton);
  cls->Method("IsDead", &CSceneWidget::IsDead);
  return cls;
}

const corvane::Doc kObjectsBoxWidgetDocs[] = {
    {"",
     "a row of cells showing the items of an objects box; it tells its parent \"mouse_over\" and \"object_selected\""},
    {"()", "(): no box, and no cells until Load sizes them from visible_cells_count"},
    {"SetObjectsBox", "the box shown"},
    {"GetSelectedObject", "the item of the cell last pressed, nil for none"},
    {"GetOverObject", "the item of the cell under the mouse, nil for none"},
};

// Only the default constructor exists. The docs say the cells appear only when Load sizes them
// from visible_cells_count, so the widget stays empty until then.
GenericClass* ObjectsBoxWidgetClass() {
  auto* cls = new CustomClass<CObjectsBoxWidget>("CObjectsBoxWidget");
  cls->Document(corvane::Docs(kObjectsBoxWidgetDocs));
  cls->Inherits<tarn::gui::CWidget>();
  cls->Constructor<>();
  cls->Method("SetObjectsBox", &CObjectsBoxWidget::SetObjectsBox);
  cls->Method("GetSelectedObject", &CObjectsBoxWidget::GetSelectedObject);
  cls->Method("GetOverObject", &CObjectsBoxWidget::GetOverObject);
  return cls;
}

}  // namespace

// Besides the class and its Holder, a namespace also named "CSceneWidget" carries
// ClearScriptCache, so scripts can clear the cache without holding a widget. The objects box
// widget and its Holder follow.
void AddSceneWidgetClasses(corvane::LuaNamespace& table) {
  table.AddClass(SceneWidgetClass());
  table.AddClass(Holder<CSceneWidget>("CSceneWidget"));
  auto* scope = corvane::MakeNamespace("CSceneWidget");
  scope->AddFunction(corvane::MakeFunction("ClearScriptCache", &ClearScriptCache));
  table.AddNamespace(scope);
  table.AddClass(ObjectsBoxWidgetClass());
  table.AddClass(Holder<CObjectsBoxWidget>("CObjectsBoxWidget"));
}

// The single "()" entry covers both constructors, whose first argument is either a texture id or
// an image.
const corvane::Doc kAlphaImageWidgetDocs[] = {
    {"", "an image widget that takes the mouse only on the opaque pixels of its picture"},
    {"()", "(texture id or image, id, layer, broadcast mask)"},
};

// The two constructors differ only in their first argument, a texture id string or a CImage. Both
// then take the id by value, the layer as a 32-bit unsigned int and the broadcast mask as an int.
void AddAlphaImageWidgetClass(corvane::LuaNamespace& table) {
  auto* cls = new CustomClass<CAlphaImageWidget>("CAlphaImageWidget");
  cls->Document(corvane::Docs(kAlphaImageWidgetDocs));
  cls->Inherits<tarn::gui::CImageWidget>();
  cls->Constructor<const std::wstring&, std::wstring, std::uint32_t, int>();
  cls->Constructor<const tarn::graphics::CImage&, std::wstring, std::uint32_t, int>();
  table.AddClass(cls);
  table.AddClass(Holder<CAlphaImageWidget>("CAlphaImageWidget"));
}

}  // namespace qe::api
