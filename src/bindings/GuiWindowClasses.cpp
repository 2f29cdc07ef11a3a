// The windows of "gui": CBaseWindow and CWindow with their holders.
#include <string>

#include "bindings/GuiClasses.h"
#include "gui/BaseWindow.h"
#include "gui/Window.h"

namespace tarn::bindings::gui_api {
namespace {

using corvane::impl::CustomClass;
using corvane::impl::GenericClass;
using gui::CBaseWindow;
using gui::CWindow;
using gui::WindowPtrT;

// These wrappers give the mutable and const forms of GetChildWindow their own pointers. Both
// return a non-const WindowPtrT, so even a const window hands out a holder through which the child
// window can be changed.
WindowPtrT GetChildWindow(CBaseWindow& window) { return window.GetChildWindow(); }
WindowPtrT GetChildWindowConst(const CBaseWindow& window) { return window.GetChildWindow(); }

// As with the widgets, the empty key documents the class and "()" documents the constructor, whose
// only argument is the id.
const corvane::Doc kBaseWindowDocs[] = {
    {"", "the root of a widget tree: the main window, or a window shown over another, which then takes all input"},
    {"()", "(id): a bare window"},
    {"DoModal", "shows a window over this one and waits, running the game, until it calls EndModal; its result"},
    {"EndModal", "ends the window's modal wait with a result"},
    {"AddChildWindow", "shows a window over this one (one at a time: it replaces the one shown)"},
    {"RemoveChildWindow", "hides the window shown over this one"},
    {"GetAbsPos", "(in the GUI): (0, 0) for false; the window's position in the whole GUI for true"},
    {"GetParentWindow", "the window this one is shown over, nil for none"},
    {"GetChildWindow", "the window shown over this one, an empty holder for none"},
    {"OnMouseMove", "(position, modifier keys, broadcast): sends the window a mouse move; true when a widget took it"},
};

// CBaseWindow inherits the script class of gui::CBaseWidget, so a window offers every widget
// method as well as the ones added here; its constructor takes only the id.
GenericClass* BaseWindowClass() {
  auto* cls = new CustomClass<CBaseWindow>("CBaseWindow");
  cls->Document(corvane::Docs(kBaseWindowDocs));
  cls->Inherits<gui::CBaseWidget>();
  cls->Constructor<const std::wstring&>();
  // DoModal and EndModal work as a pair: according to the docs, DoModal returns the result that
  // the window shown over this one passes to EndModal.
  cls->Method("DoModal", &CBaseWindow::DoModal).Method("EndModal", &CBaseWindow::EndModal);
  cls->Method("AddChildWindow", &CBaseWindow::AddChildWindow);
  cls->Method("RemoveChildWindow", &CBaseWindow::RemoveChildWindow);
  // This binds CBaseWindow's own GetAbsPos, whose flag means position in the whole GUI; it is not
  // the CWidget method of the same name.
  cls->Method("GetAbsPos", &CBaseWindow::GetAbsPos);
  cls->Method("GetParentWindow", &CBaseWindow::GetParentWindow);
  // The const form is registered first here, the reverse of the order used for GetParentWidget;
  // both forms return the same WindowPtrT type.
  cls->Method("GetChildWindow", &GetChildWindowConst).Method("GetChildWindow", &GetChildWindow);
  cls->Method("OnMouseMove", &CBaseWindow::OnMouseMove);
  return cls;
}

const corvane::Doc kWindowDocs[] = {
    {"",
     "the window the game's screens are made of: a 3 x 3 background, an optional Lua table that gets its events, "
     "tool tips, dragging, and sounds and effects when shown and hidden"},
    {"()", "(): empty; (background, id)"},
    {"SetCanDrag IsCanDrag", "whether the player can drag the window with the mouse"},
    {"SuperOnChar",
     "(character, modifier keys, key data, broadcast): the default character handling, for a script hook that wants "
     "it; true when a widget took it"},
    {"SuperOnKeyDown SuperOnKeyUp",
     "(key code, modifier keys, key data, broadcast): the default key handling, for a script hook that wants it; "
     "true when a widget took it"},
    {"SuperOnMouseMove SuperOnDoubleClick",
     "(position, modifier keys, broadcast): the default mouse handling, for a script hook that wants it; true when "
     "a widget took it"},
    {"SuperOnMouseDown SuperOnMouseUp",
     "(position, button, modifier keys, broadcast): the default mouse handling, for a script hook that wants it; "
     "true when a widget took it"},
    {"SuperOnMouseWheel",
     "(position, steps, modifier keys, broadcast): the default wheel handling, for a script hook that wants it; "
     "true when a widget took it"},
    {"SuperOnChildAction", "(action, sender): the default handling of a child's action (it is ignored)"},
};

// CWindow inherits CBaseWindow and through it every widget and window method. It has two
// constructors, the empty one and (background image, id), with the image first, unlike the
// id-first CWidget constructor.
GenericClass* WindowClass() {
  auto* cls = new CustomClass<CWindow>("CWindow");
  cls->Document(corvane::Docs(kWindowDocs));
  cls->Inherits<CBaseWindow>();
  cls->Constructor<>().Constructor<const graphics::CImage&, const std::wstring&>();
  cls->Method("SetCanDrag", &CWindow::SetCanDrag).Method("IsCanDrag", &CWindow::IsCanDrag);
  // Each Super method runs the C++ default handling of one event, for a script hook that replaces
  // the event but still wants the default; each of them except SuperOnChildAction returns whether
  // a widget took the event.
  cls->Method("SuperOnChar", &CWindow::SuperOnChar);
  cls->Method("SuperOnKeyDown", &CWindow::SuperOnKeyDown).Method("SuperOnKeyUp", &CWindow::SuperOnKeyUp);
  cls->Method("SuperOnMouseMove", &CWindow::SuperOnMouseMove);
  cls->Method("SuperOnMouseUp", &CWindow::SuperOnMouseUp);
  cls->Method("SuperOnMouseDown", &CWindow::SuperOnMouseDown);
  cls->Method("SuperOnDoubleClick", &CWindow::SuperOnDoubleClick);
  cls->Method("SuperOnMouseWheel", &CWindow::SuperOnMouseWheel);
  cls->Method("SuperOnChildAction", &CWindow::SuperOnChildAction);
  return cls;
}

}  // namespace

// Bases come before derived classes and each class before its holder, as in AddWidgetClasses;
// CBaseWindow inherits the CBaseWidget class that AddWidgetClasses registers.
void AddWindowClasses(corvane::LuaNamespace& table) {
  table.AddClass(BaseWindowClass());
  table.AddClass(Holder<CBaseWindow>("CBaseWindow"));
  table.AddClass(WindowClass());
  table.AddClass(Holder<CWindow>("CWindow"));
}

}  // namespace tarn::bindings::gui_api
