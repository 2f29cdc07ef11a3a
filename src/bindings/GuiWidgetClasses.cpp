// The widget base classes of "gui": CBaseWidget and CWidget, their holders and the
// iterators over a widget's children.
#include <string>

#include "bindings/GuiClasses.h"
#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "core/SubSystemLogClient.h"
#include "gui/BaseWindow.h"
#include "gui/Widget.h"
#include "gui/Window.h"
#include "lua/ErrorSink.h"
#include "platform/Text.h"

namespace tarn::bindings::gui_api {
namespace {

using corvane::impl::CustomClass;
using corvane::impl::GenericClass;
using gui::CBaseWidget;
using gui::CWidget;
using gui::WidgetPtrT;

// Walks over the children. Get gives a holder of its own, so that an element a script
// keeps stays valid when the children change; the iterator keeps its widget alive.
template <class It>
struct ChildWalk {
  static void Next(It& it) {
    if (it.IsEnd()) corvane::RaiseError("iterator: Next at the end");
    it.Next();
  }
  static WidgetPtrT Get(const It& it) {
    if (it.IsEnd()) corvane::RaiseError("iterator: Get at the end");
    return it.Get();
  }
  static bool IsEnd(const It& it) { return it.IsEnd(); }
};

template <class It>
GenericClass* ChildIteratorClass(const char* name) {
  auto* cls = new CustomClass<It>(name);
  cls->Method("Next", &ChildWalk<It>::Next).Method("Get", &ChildWalk<It>::Get);
  cls->Method("IsEnd", &ChildWalk<It>::IsEnd);
  return cls;
}

using WidgetIteratorT = misc::CGenericIterator<CBaseWidget::ChildrenT>;
using ConstWidgetIteratorT = misc::CConstGenericIterator<CBaseWidget::ChildrenT>;

WidgetIteratorT GetWidgets(CBaseWidget& widget) { return widget.GetWidgets(); }
ConstWidgetIteratorT GetWidgetsConst(const CBaseWidget& widget) { return widget.GetWidgets(); }

// Drawing does not change what a script sees of the widget, so const objects may draw.
void Draw(const CBaseWidget& widget, graphics::CRenderer& renderer) {
  const_cast<CBaseWidget&>(widget).Draw(renderer);
}

// A script that looks up an id that names no widget goes on with an empty widget and fails
// further on, where the id is no longer known: the lookup names the id and the script line.
WidgetPtrT FindChild(const CBaseWidget& widget, const std::wstring& id, bool recursive) {
  WidgetPtrT found = widget.GetWidget(id, recursive);
  if (found) return found;
  const auto* window = dynamic_cast<const gui::CBaseWindow*>(&widget);
  const auto* scripted = dynamic_cast<const gui::CWindow*>(&widget);
  lua::ReportLookupMiss(gui::GetLog(), core::Warning,
                        std::string("GetWidget: the ") + (window ? "window" : "widget") + " \"" +
                            platform::WideToUtf8(widget.GetId()) + "\" has no widget \"" + platform::WideToUtf8(id) +
                            (recursive ? "\" at any depth" : "\" among its children"),
                        platform::WideToUtf8(id), scripted && scripted->IsLoadedFromNothing());
  return found;
}
WidgetPtrT FindChildMutable(CBaseWidget& widget, const std::wstring& id, bool recursive) {
  return FindChild(widget, id, recursive);
}
WidgetPtrT FindDirectChild(CBaseWidget& widget, const std::wstring& id) { return FindChild(widget, id, false); }
WidgetPtrT FindDirectChildConst(const CBaseWidget& widget, const std::wstring& id) {
  return FindChild(widget, id, false);
}

bool RemoveChild(CBaseWidget& widget, const CWidget* child) { return widget.RemoveWidget(child); }
bool RemoveHeldChild(CBaseWidget& widget, const WidgetPtrT& child) { return widget.RemoveWidget(child); }
std::wstring GetId(const CBaseWidget& widget) { return widget.GetId(); }

CBaseWidget* GetParentWidget(CWidget& widget) { return widget.GetParentWidget(); }
const CBaseWidget* GetParentWidgetConst(const CWidget& widget) { return widget.GetParentWidget(); }

void AddGeometryMethods(CustomClass<CBaseWidget>& cls) {
  cls.Method("UpdateLayout", &CBaseWidget::UpdateLayout);
  cls.Method("UpdateLayoutOffsets", &CBaseWidget::UpdateLayoutOffsets);
  cls.Method("Update", &CBaseWidget::Update).Method("Draw", &Draw);
  cls.Method("SetOffset", &CBaseWidget::SetOffset).Method("GetOffset", &CBaseWidget::GetOffset);
  cls.Method("SetSize", &CBaseWidget::SetSize).Method("GetSize", &CBaseWidget::GetSize);
  cls.Method("GetPreferredSize", &CBaseWidget::GetPreferredSize);
  cls.Method("SetInsets", &CBaseWidget::SetInsets).Method("GetInsets", &CBaseWidget::GetInsets);
  cls.Method("SetRotation", &CBaseWidget::SetRotation).Method("GetRotation", &CBaseWidget::GetRotation);
  cls.Method("GetPoly", &CBaseWidget::GetPoly);
  cls.Method("SetColor", &CBaseWidget::SetColor).Method("GetColor", &CBaseWidget::GetColor);
}

void AddTreeMethods(CustomClass<CBaseWidget>& cls) {
  cls.Method("SetChildFocused", &CBaseWidget::SetChildFocused);
  cls.Method("AddWidget", &CBaseWidget::AddWidget);
  cls.Method("RemoveWidget", &RemoveChild).Method("RemoveWidget", &RemoveHeldChild);
  cls.Method("RemoveAllWidgets", &CBaseWidget::RemoveAllWidgets);
  cls.Method("GetWidget", &FindChildMutable).Method("GetWidget", &FindChild);
  cls.Method("GetWidget", &FindDirectChild).Method("GetWidget", &FindDirectChildConst);
  cls.Method("GetWidgets", &GetWidgets, corvane::impl::KeepAlive());
  cls.Method("GetWidgets", &GetWidgetsConst, corvane::impl::KeepAlive());
  cls.Method("LayChildWidgetInFront", &CBaseWidget::LayChildWidgetInFront);
  cls.Method("AddEffect", &CBaseWidget::AddEffect).Method("RemoveAllEffects", &CBaseWidget::RemoveAllEffects);
}

void AddStateMethods(CustomClass<CBaseWidget>& cls) {
  cls.Method("GetId", &GetId).Method("GetFlags", &CBaseWidget::GetFlags);
  cls.Method("AddFlags", &CBaseWidget::AddFlags).Method("RemFlags", &CBaseWidget::RemFlags);
  cls.Method("SetFlags", &CBaseWidget::SetFlags).Method("AdaptPos", &CBaseWidget::AdaptPos);
  cls.Method("OnChildAction", &CBaseWidget::OnChildAction).Method("Load", &CBaseWidget::Load);
  cls.Method("OnMouseDown", &CBaseWidget::OnMouseDown).Method("OnMouseUp", &CBaseWidget::OnMouseUp);
}

GenericClass* BaseWidgetClass() {
  auto* cls = new CustomClass<CBaseWidget>("CBaseWidget");
  cls->Inherits<misc::CRefCountedObj>();
  cls->Enum("FlagHidden", CBaseWidget::FlagHidden).Enum("FlagDisabled", CBaseWidget::FlagDisabled);
  cls->Enum("FlagClipDraw", CBaseWidget::FlagClipDraw).Enum("FlagDead", CBaseWidget::FlagDead);
  cls->Enum("FlagDrawFloatRect", CBaseWidget::FlagDrawFloatRect);
  cls->Enum("LeftButton", CBaseWidget::LeftButton).Enum("RightButton", CBaseWidget::RightButton);
  cls->Enum("MiddleButton", CBaseWidget::MiddleButton);
  cls->Enum("ShiftPressed", CBaseWidget::ShiftPressed).Enum("ControlPressed", CBaseWidget::ControlPressed);
  cls->Enum("AltPressed", CBaseWidget::AltPressed);
  AddGeometryMethods(*cls);
  AddTreeMethods(*cls);
  AddStateMethods(*cls);
  return cls;
}

GenericClass* WidgetClass() {
  auto* cls = new CustomClass<CWidget>("CWidget");
  cls->Inherits<CBaseWidget>();
  cls->Constructor<const std::wstring&, std::uint32_t, int>();
  cls->Enum("BroadcastOnChar", CWidget::BroadcastOnChar).Enum("BroadcastOnKeyDown", CWidget::BroadcastOnKeyDown);
  cls->Enum("BroadcastOnKeyUp", CWidget::BroadcastOnKeyUp);
  cls->Enum("BroadcastOnMouseMove", CWidget::BroadcastOnMouseMove);
  cls->Enum("BroadcastOnMouseDrag", CWidget::BroadcastOnMouseDrag);
  cls->Enum("BroadcastOnMouseDown", CWidget::BroadcastOnMouseDown);
  cls->Enum("BroadcastOnMouseUp", CWidget::BroadcastOnMouseUp);
  cls->Enum("BroadcastOnDoubleClick", CWidget::BroadcastOnDoubleClick);
  cls->Enum("BroadcastOnMouseWheel", CWidget::BroadcastOnMouseWheel);
  cls->Enum("AnchorLeft", CWidget::AnchorLeft).Enum("AnchorRight", CWidget::AnchorRight);
  cls->Enum("AnchorTop", CWidget::AnchorTop).Enum("AnchorBottom", CWidget::AnchorBottom);
  cls->Enum("LayerTop", static_cast<int>(CWidget::LayerTop));
  // The value GetLayer gives back (2^32 - 1), so scripts can compare with it.
  cls->AddConstant("LayerAlwaysOnTop", static_cast<double>(CWidget::LayerAlwaysOnTop));
  cls->Method("SetAnchors", &CWidget::SetAnchors).Method("GetAnchors", &CWidget::GetAnchors);
  cls->Method("GetBroadcastMask", &CWidget::GetBroadcastMask);
  cls->Method("GetChildrenBroadcastMask", &CWidget::GetChildrenBroadcastMask);
  cls->Method("GetLayer", &CWidget::GetLayer).Method("IsFocused", &CWidget::IsFocused);
  cls->Method("LayInFront", &CWidget::LayInFront).Method("SetLayer", &CWidget::SetLayer);
  cls->Method("GetAbsPos", &CWidget::GetAbsPos);
  cls->Method("GetParentWidget", &GetParentWidget).Method("GetParentWidget", &GetParentWidgetConst);
  return cls;
}

}  // namespace

void AddWidgetClasses(corvane::LuaNamespace& table) {
  table.AddClass(BaseWidgetClass());
  table.AddClass(Holder<CBaseWidget>("CBaseWidget"));
  auto* scope = corvane::MakeNamespace("CBaseWidget");
  scope->AddClass(ChildIteratorClass<WidgetIteratorT>("WidgetIteratorT"));
  scope->AddClass(ChildIteratorClass<ConstWidgetIteratorT>("ConstWidgetIteratorT"));
  table.AddNamespace(scope);
  table.AddClass(WidgetClass());
  table.AddClass(Holder<CWidget>("CWidget"));
}

}  // namespace tarn::bindings::gui_api
