// The widget base classes of "gui": CBaseWidget and CWidget, their holders and the
// iterators over a widget's children.
#include <string>
#include <type_traits>

#include "bindings/GuiClasses.h"
#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "gui/BaseWindow.h"
#include "gui/Widget.h"
#include "gui/Window.h"
#include "log/SubSystemLogClient.h"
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
// keeps stays valid when the children change; the iterator keeps its widget alive. The
// read-only walk gives const holders.
template <class It>
struct ChildWalk {
  using Element = std::conditional_t<std::is_const_v<typename It::ValueT>, const WidgetPtrT, WidgetPtrT>;
  // Next and Get each check IsEnd first and raise a script error that names the operation, so a
  // loop that goes one step too far gets a message such as "iterator: Next at the end".
  static void Next(It& it) {
    if (it.IsEnd()) corvane::RaiseError("iterator: Next at the end");
    it.Next();
  }
  // Element is const WidgetPtrT when It::ValueT is a const type and WidgetPtrT otherwise, so one
  // template serves both WidgetIteratorT and ConstWidgetIteratorT; the holder is returned by value
  // from it.Get().
  static Element Get(const It& it) {
    if (it.IsEnd()) corvane::RaiseError("iterator: Get at the end");
    return it.Get();
  }
  // IsEnd has no end check of its own and only reads the iterator, so a script loop can test it
  // before each Get and Next.
  static bool IsEnd(const It& it) { return it.IsEnd(); }
};

// Builds the script class for one iterator type, with the shared iterator docs and the three
// ChildWalk methods. The class is made with new and returned to the caller, which adds it to a
// namespace; AddWidgetClasses instantiates it twice, once for each walk.
template <class It>
GenericClass* ChildIteratorClass(const char* name) {
  auto* cls = new CustomClass<It>(name);
  cls->Document(corvane::impl::GenericIteratorDocs());
  cls->Method("Next", &ChildWalk<It>::Next).Method("Get", &ChildWalk<It>::Get);
  cls->Method("IsEnd", &ChildWalk<It>::IsEnd);
  return cls;
}

using WidgetIteratorT = misc::CGenericIterator<CBaseWidget::ChildrenT>;
using ConstWidgetIteratorT = misc::CConstGenericIterator<CBaseWidget::ChildrenT>;

// These free wrappers give the mutable and the const form of CBaseWidget::GetWidgets separate
// function pointers, so both can be registered under the one script name GetWidgets; each returns
// its iterator type by value.
WidgetIteratorT GetWidgets(CBaseWidget& widget) { return widget.GetWidgets(); }
ConstWidgetIteratorT GetWidgetsConst(const CBaseWidget& widget) { return widget.GetWidgets(); }

// Drawing does not change what a script sees of the widget, so const objects may draw.
void Draw(const CBaseWidget& widget, graphics::CRenderer& renderer) {
  const_cast<CBaseWidget&>(widget).Draw(renderer);
}

// A script that looks up an id that names no widget goes on with an empty widget and fails
// further on, where the id is no longer known: the lookup names the id and the script line.
// The child of a const widget comes as a const holder.
const WidgetPtrT FindChild(const CBaseWidget& widget, const std::wstring& id, bool recursive) {
  // Searches only the direct children when recursive is false and the whole subtree when it is
  // true; a non-empty holder is returned at once and nothing is logged.
  WidgetPtrT found = widget.GetWidget(id, recursive);
  if (found) return found;
  // The casts set only the wording and the last argument of the report: window picks "window" over
  // "widget", and scripted, set only for CWindow objects, supplies IsLoadedFromNothing. Example: a
  // window with id main, the id ok and recursive false give: GetWidget: the window "main" has no
  // widget "ok" among its children.
  const auto* window = dynamic_cast<const gui::CBaseWindow*>(&widget);
  const auto* scripted = dynamic_cast<const gui::CWindow*>(&widget);
  // The id is passed again on its own as UTF-8, next to the full message; the last argument is
  // false for any widget that is not a CWindow.
  lua::ReportLookupMiss(gui::GetLog(), core::Warning,
                        std::string("GetWidget: the ") + (window ? "window" : "widget") + " \"" +
                            platform::WideToUtf8(widget.GetId()) + "\" has no widget \"" + platform::WideToUtf8(id) +
                            (recursive ? "\" at any depth" : "\" among its children"),
                        platform::WideToUtf8(id), scripted && scripted->IsLoadedFromNothing());
  // found is still empty on this path, so the script receives an empty holder rather than an
  // error.
  return found;
}
// The mutable and const forms differ only in the widget's const-ness and in returning WidgetPtrT
// or const WidgetPtrT. All of them go through FindChild, so the miss report is the same for all
// four GetWidget forms.
WidgetPtrT FindChildMutable(CBaseWidget& widget, const std::wstring& id, bool recursive) {
  return FindChild(widget, id, recursive);
}
// The two-argument forms fix recursive at false, so GetWidget(id) looks among the direct children
// only.
WidgetPtrT FindDirectChild(CBaseWidget& widget, const std::wstring& id) { return FindChild(widget, id, false); }
const WidgetPtrT FindDirectChildConst(const CBaseWidget& widget, const std::wstring& id) {
  return FindChild(widget, id, false);
}

// The two RemoveWidget forms let a script pass either a raw widget or a holder. Each forwards to
// the matching CBaseWidget::RemoveWidget overload and returns its bool.
bool RemoveChild(CBaseWidget& widget, const CWidget* child) { return widget.RemoveWidget(child); }
bool RemoveHeldChild(CBaseWidget& widget, const WidgetPtrT& child) { return widget.RemoveWidget(child); }
// Returns the id as a std::wstring by value.
std::wstring GetId(const CBaseWidget& widget) { return widget.GetId(); }

// A widget without a parent yields a null pointer here, which the docs present as nil; the const
// form gives a const pointer for a const widget.
CBaseWidget* GetParentWidget(CWidget& widget) { return widget.GetParentWidget(); }
const CBaseWidget* GetParentWidgetConst(const CWidget& widget) { return widget.GetParentWidget(); }

// Draw is bound to the free wrapper above rather than to the member, so const widget objects can
// call it as well; every other method here binds a CBaseWidget member directly.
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

// Several script names get more than one form here: RemoveWidget, GetWidget and GetWidgets. The
// forms differ in argument count, in const-ness, or in raw pointer against holder, and that
// difference is what lets a call pick one of them.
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

// GetId goes through its wrapper and the rest bind members directly; Load takes a definition node
// and the templates group, as the docs state.
void AddStateMethods(CustomClass<CBaseWidget>& cls) {
  cls.Method("GetId", &GetId).Method("GetFlags", &CBaseWidget::GetFlags);
  cls.Method("AddFlags", &CBaseWidget::AddFlags).Method("RemFlags", &CBaseWidget::RemFlags);
  cls.Method("SetFlags", &CBaseWidget::SetFlags).Method("AdaptPos", &CBaseWidget::AdaptPos);
  cls.Method("OnChildAction", &CBaseWidget::OnChildAction).Method("Load", &CBaseWidget::Load);
  cls.Method("OnMouseDown", &CBaseWidget::OnMouseDown).Method("OnMouseUp", &CBaseWidget::OnMouseUp);
}

// The entry with an empty key documents the class itself, and a key made of several
// space-separated names gives all of those names one text.
const corvane::Doc kBaseWidgetDocs[] = {
    {"", "the root class of widgets and windows: geometry, colour, flags, children, effects, drawing and input"},
    {"FlagHidden", "flag: not drawn (it still takes input; add FlagDisabled to stop that)"},
    {"FlagDisabled", "flag: takes no input"},
    {"FlagClipDraw", "flag: the children are clipped to the widget's rectangle"},
    {"FlagDead", "flag: the parent removes the widget at its next update"},
    {"FlagDrawFloatRect", "flag: drawn at its exact place rather than whole pixels"},
    {"LeftButton RightButton MiddleButton", "a mouse button of the mouse events"},
    {"ShiftPressed ControlPressed AltPressed", "a modifier key bit of the key and mouse events"},
    {"WidgetIteratorT ConstWidgetIteratorT", "walks a widget's children, top-most first; Get gives a CWidgetPtrT"},
    {"UpdateLayout", "fits the widget's layout box to its children and places them"},
    {"UpdateLayoutOffsets", "places the children of the layout box again, sizes unchanged"},
    {"Update", "runs the widget's per-frame update, its effects and its children's"},
    {"Draw", "draws the widget and its children"},
    {"SetOffset GetOffset", "the widget's place within its parent"},
    {"SetSize GetSize", "the widget's width and height"},
    {"GetPreferredSize", "the size the widget would like, for layouts"},
    {"SetInsets GetInsets", "the margins inside the widget that layouts keep free"},
    {"SetRotation GetRotation", "the matrix the widget is drawn through"},
    {"GetPoly", "the widget's rectangle in its parent's coordinates, as four corners"},
    {"SetColor GetColor", "the colour the widget is tinted with"},
    {"SetChildFocused", "gives the keyboard focus to a child of the window (nil: to none)"},
    {"AddWidget", "adds a child (a holder); it is ordered by its layer"},
    {"RemoveWidget",
     "removes a child, which leaves at the next update (adding it again before then does nothing); false when it is "
     "none"},
    {"RemoveAllWidgets", "removes every child"},
    {"GetWidget",
     "(id [, recursive]): the child with that id, at any depth when recursive; an empty holder (logged with the "
     "script line) when none has it"},
    {"GetWidgets", "an iterator over the children, top-most first"},
    {"LayChildWidgetInFront", "(child, other child): puts the first child just above the other"},
    {"AddEffect", "attaches an effect (a holder) to the widget"},
    {"RemoveAllEffects", "removes every effect"},
    {"GetId", "the widget's id"},
    {"GetFlags SetFlags AddFlags RemFlags",
     "the flags, FlagHidden, FlagDisabled ... (Get reads the bits, Set replaces them, Add and Rem turn the bits "
     "given on and off)"},
    {"AdaptPos", "a point in the parent's coordinates in the widget's own"},
    {"OnChildAction", "(action, sender): hands a child's action to the widget, as the child's notification does"},
    {"Load", "(node, templates): builds the widget from a GUI definition node and the templates group"},
    {"OnMouseDown OnMouseUp",
     "(position, button, modifier keys, broadcast): sends the widget a mouse event; true when it took it"},
};

// Builds CBaseWidget in this order: its docs, the CRefCountedObj base that the misc table
// registers, the flag, mouse button and modifier constants as enums, then the geometry, tree and
// state methods.
GenericClass* BaseWidgetClass() {
  auto* cls = new CustomClass<CBaseWidget>("CBaseWidget");
  cls->Document(corvane::Docs(kBaseWidgetDocs));
  cls->Inherits<misc::CRefCountedObj>();
  // Each enum holds the C++ constant's own value, so scripts pass the same bits that the widget
  // code tests.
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

// The "()" entry documents the constructor registered in WidgetClass: id, layer and broadcast
// mask, in the order of its parameters.
const corvane::Doc kWidgetDocs[] = {
    {"", "a widget inside a parent: a layer among its siblings, input events broadcast to it, anchors and focus"},
    {"()", "(id, layer, broadcast mask): a plain widget, a container for other widgets"},
    {"BroadcastOnChar BroadcastOnKeyDown BroadcastOnKeyUp BroadcastOnMouseMove BroadcastOnMouseDrag "
     "BroadcastOnMouseDown BroadcastOnMouseUp BroadcastOnDoubleClick BroadcastOnMouseWheel",
     "a broadcast mask bit: the widget gets that event even when it is not under the pointer or focused"},
    {"AnchorLeft AnchorRight AnchorTop AnchorBottom",
     "an anchor bit: the edge of the parent that the widget keeps its distance to when the parent is resized"},
    {"LayerTop", "layer 0: the widget joins the top-most ordinary layer when added"},
    {"LayerAlwaysOnTop", "the highest layer (4294967295): above every other"},
    {"SetAnchors GetAnchors", "the anchor bits (AnchorLeft ...)"},
    {"GetBroadcastMask", "the widget's own broadcast mask"},
    {"GetChildrenBroadcastMask", "the broadcast masks of the widget and its whole subtree together"},
    {"SetLayer GetLayer", "the widget's layer: children of higher layers lie above"},
    {"IsFocused", "true when the widget has the keyboard focus"},
    {"LayInFront", "puts the widget just above another child of its parent"},
    {"GetAbsPos", "(on screen): the widget's position within its window (false) or on the screen (true)"},
    {"GetParentWidget", "the parent widget, nil when it has none"},
};

GenericClass* WidgetClass() {
  auto* cls = new CustomClass<CWidget>("CWidget");
  cls->Document(corvane::Docs(kWidgetDocs));
  cls->Inherits<CBaseWidget>();
  // The parameters are a wide-string id, an unsigned 32-bit layer and an int broadcast mask; the
  // unsigned 32-bit layer holds every value up to LayerAlwaysOnTop.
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
  // LayerTop, documented as 0, fits an int and is added as an enum; LayerAlwaysOnTop is
  // 4294967295, which does not fit an int, hence the double constant below.
  cls->Enum("LayerTop", static_cast<int>(CWidget::LayerTop));
  // The value GetLayer gives back (2^32 - 1), so scripts can compare with it.
  cls->AddConstant("LayerAlwaysOnTop", static_cast<double>(CWidget::LayerAlwaysOnTop));
  cls->Method("SetAnchors", &CWidget::SetAnchors).Method("GetAnchors", &CWidget::GetAnchors);
  cls->Method("GetBroadcastMask", &CWidget::GetBroadcastMask);
  cls->Method("GetChildrenBroadcastMask", &CWidget::GetChildrenBroadcastMask);
  cls->Method("GetLayer", &CWidget::GetLayer).Method("IsFocused", &CWidget::IsFocused);
  cls->Method("LayInFront", &CWidget::LayInFront).Method("SetLayer", &CWidget::SetLayer);
  cls->Method("GetAbsPos", &CWidget::GetAbsPos);
  // There are two forms here, as with GetWidget: a mutable widget gets a mutable parent pointer
  // and a const widget gets a const one.
  cls->Method("GetParentWidget", &GetParentWidget).Method("GetParentWidget", &GetParentWidgetConst);
  return cls;
}

}  // namespace

// Each class is added before its holder, and CBaseWidget is added before CWidget, which inherits
// it. The two iterator classes go into a namespace of their own, named CBaseWidget, which is added
// to the same table.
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
