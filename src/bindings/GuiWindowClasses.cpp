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

WindowPtrT GetChildWindow(CBaseWindow& window) { return window.GetChildWindow(); }
WindowPtrT GetChildWindowConst(const CBaseWindow& window) { return window.GetChildWindow(); }

GenericClass* BaseWindowClass() {
  auto* cls = new CustomClass<CBaseWindow>("CBaseWindow");
  cls->Inherits<gui::CBaseWidget>();
  cls->Constructor<const std::wstring&>();
  cls->Method("DoModal", &CBaseWindow::DoModal).Method("EndModal", &CBaseWindow::EndModal);
  cls->Method("AddChildWindow", &CBaseWindow::AddChildWindow);
  cls->Method("RemoveChildWindow", &CBaseWindow::RemoveChildWindow);
  cls->Method("GetAbsPos", &CBaseWindow::GetAbsPos);
  cls->Method("GetParentWindow", &CBaseWindow::GetParentWindow);
  cls->Method("GetChildWindow", &GetChildWindowConst).Method("GetChildWindow", &GetChildWindow);
  cls->Method("OnMouseMove", &CBaseWindow::OnMouseMove);
  return cls;
}

GenericClass* WindowClass() {
  auto* cls = new CustomClass<CWindow>("CWindow");
  cls->Inherits<CBaseWindow>();
  cls->Constructor<>().Constructor<const graphics::CImage&, const std::wstring&>();
  cls->Method("SetCanDrag", &CWindow::SetCanDrag).Method("IsCanDrag", &CWindow::IsCanDrag);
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

void AddWindowClasses(corvane::LuaNamespace& table) {
  table.AddClass(BaseWindowClass());
  table.AddClass(Holder<CBaseWindow>("CBaseWindow"));
  table.AddClass(WindowClass());
  table.AddClass(Holder<CWindow>("CWindow"));
}

}  // namespace tarn::bindings::gui_api
