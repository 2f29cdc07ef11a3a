// The change effects, the Lua widget, the transformation widget and the tree of "gui".
#include <cstdint>
#include <string>

#include "bindings/DequeBinding.h"
#include "bindings/GuiClasses.h"
#include "bindings/Registration.h"
#include "core/Timer.h"
#include "graphics/Color.h"
#include "graphics/Image.h"
#include "gui/ColorChangeEffect.h"
#include "gui/LuaWidget.h"
#include "gui/PositionChangeEffect.h"
#include "gui/TransformationWidget.h"
#include "gui/TreeWidget.h"
#include "lua/Lua.h"

namespace tarn::bindings::gui_api {
namespace {

using corvane::impl::CustomClass;
using corvane::impl::GenericClass;
using gui::CTreeWidget;
using CNode = CTreeWidget::CNode;
using Id = const std::wstring&;

const corvane::Doc kPositionEffectDocs[] = {
    {"", "moves the widget in a straight line from where it is to a target offset, after a delay"},
    {"()",
     "(target offset, duration ms, delay ms, parent timer); pausing the parent timer pauses the effect, "
     "destroying it ends the effect at its target"},
    {"InitWidget", "starts the move from the widget's offset (called when the effect is added)"},
    {"UpdateWidget", "moves the widget on (called at every update)"},
};

// Builds the script class for the straight-line move effect and returns it for AddEditorClasses to
// register; nothing is added to a namespace here.
GenericClass* PositionEffectClass() {
  auto* cls = new CustomClass<gui::CPositionChangeEffect>("CPositionChangeEffect");
  cls->Document(corvane::Docs(kPositionEffectDocs));
  // Declares gui::CEffect as the base, matching the CEffect class that AddSupportClasses
  // registers, so a move effect is accepted wherever a CEffect is expected.
  cls->Inherits<gui::CEffect>();
  // Argument order is target offset, duration, delay, parent timer; a script that swaps duration
  // and delay still matches the two float slots and gets no error.
  cls->Constructor<const misc::FloatVector&, float, float, core::CTimer*>();
  // InitWidget and UpdateWidget are registered against the derived class's own member pointers,
  // under the same names the base CEffect class uses.
  cls->Method("InitWidget", &gui::CPositionChangeEffect::InitWidget);
  cls->Method("UpdateWidget", &gui::CPositionChangeEffect::UpdateWidget);
  return cls;
}

const corvane::Doc kColorEffectDocs[] = {
    {"", "fades the widget's colour from what it is to a target colour, after a delay"},
    {"()",
     "(target colour, duration ms, delay ms, parent timer); pausing the parent timer pauses the effect, "
     "destroying it ends the effect at its target"},
    {"InitWidget", "starts the fade from the widget's colour (called when the effect is added)"},
    {"UpdateWidget", "moves the fade on (called at every update)"},
};

// Same shape as PositionEffectClass; only the first constructor argument differs, a target
// graphics::Color in place of an offset vector.
GenericClass* ColorEffectClass() {
  auto* cls = new CustomClass<gui::CColorChangeEffect>("CColorChangeEffect");
  cls->Document(corvane::Docs(kColorEffectDocs));
  cls->Inherits<gui::CEffect>();
  // Colour, duration, delay, parent timer; as with the move effect, the two floats are told apart
  // only by position.
  cls->Constructor<const graphics::Color&, float, float, core::CTimer*>();
  cls->Method("InitWidget", &gui::CColorChangeEffect::InitWidget);
  cls->Method("UpdateWidget", &gui::CColorChangeEffect::UpdateWidget);
  return cls;
}

// Free wrapper so the script method returns its own std::string value built from the widget's
// overload table name.
std::string GetOverloadTable(const gui::CLuaWidget& widget) { return widget.GetOverloadTable(); }

const corvane::Doc kLuaWidgetDocs[] = {
    {"",
     "a widget written in Lua: its loading, drawing, updating, input and children's actions go first to the "
     "functions of a Lua table"},
    {"()", "(id, layer, broadcast mask)"},
    {"SetLua", "the host, by id, whose table gets the widget's events"},
    {"SetOverloadTable",
     "the name of the class table; with a host, its __CreateInstance() may give the instance table's name"},
    {"GetOverloadTable", "the name of the table that gets the widget's events"},
};

// Builds the Lua-driven widget class; its constructor takes the id as a wide string reference, a
// 32-bit layer and an int broadcast mask, in that order.
GenericClass* LuaWidgetClass() {
  auto* cls = new CustomClass<gui::CLuaWidget>("CLuaWidget");
  cls->Document(corvane::Docs(kLuaWidgetDocs));
  cls->Inherits<gui::CWidget>();
  cls->Constructor<Id, std::uint32_t, int>();
  cls->Method("SetLua", &gui::CLuaWidget::SetLua);
  cls->Method("SetOverloadTable", &gui::CLuaWidget::SetOverloadTable);
  // Uses the free GetOverloadTable wrapper above rather than a member pointer, unlike SetLua and
  // SetOverloadTable.
  cls->Method("GetOverloadTable", &GetOverloadTable);
  return cls;
}

using gui::CTransformationWidget;
// Factory for the argument-less form; static_cast does no runtime check, so it relies on
// gui::CreateTransformationWidget making a CTransformationWidget.
CTransformationWidget* MakeTransformation() {
  return static_cast<CTransformationWidget*>(gui::CreateTransformationWidget());
}
// GetLocation and GetPivot are wrapped to return misc::Location and misc::FloatVector by value, so
// a script holds its own value rather than a reference into the widget.
misc::Location GetLocation(const CTransformationWidget& widget) { return widget.GetLocation(); }
misc::FloatVector GetPivot(const CTransformationWidget& widget) { return widget.GetPivot(); }

// Help text for the gizmo; the AdaptTransformingLocations entry records the call order scripts
// must keep: ResetTransformingLocations, each AddTransformingLocation, then one
// AdaptTransformingLocations.
const corvane::Doc kTransformationDocs[] = {
    {"",
     "the editor gizmo that moves, resizes, rotates and distorts a shape with the mouse; it tells its parent "
     "\"changed\", \"pivot_moved\" and \"transform_ended\""},
    {"()", "(): as the widget factory makes it; (id)"},
    {"FlagCanResize FlagCanRotate FlagCanDistort FlagMaintainRatio",
     "a transform flag: the handles that may resize, rotate or distort, and whether resizing keeps the ratio"},
    {"NoDrag DragResizePoint DragRotatePoint DragPivotPoint DragAll", "what the mouse drags now (GetDragType)"},
    {"SetLocation GetLocation", "the shape the gizmo shows"},
    {"AdaptTransformingLocations",
     "takes the member shapes relative to the gizmo's shape: call it once, after the last member is added (a second "
     "call reads them wrong; ResetTransformingLocations and adding them again start over)"},
    {"FitLocation", "fits the gizmo's shape around its member shapes (true: also around a single one)"},
    {"SetPivot GetPivot", "the point rotations turn about"},
    {"PivotToCenter", "puts the pivot at the shape's centre"},
    {"SetTransformFlags GetTransformFlags", "the transform flags (FlagCan...)"},
    {"BeginMoving", "starts moving the shape with the pointer from a point"},
    {"EndMoving", "ends a drag"},
    {"Move", "moves the shape and pivot by a vector, telling the parent \"changed\""},
    {"ResetTransformingLocations", "forgets the member shapes"},
    {"AddTransformingLocation", "adds a member shape carried along with the gizmo"},
    {"GetFirstTransformingLocation GetNextTransformingLocation",
     "writes the first or next member shape, as transformed now, into the location given; false when there is none"},
    {"GetDragType", "what the mouse drags now (NoDrag ... DragAll)"},
};

// Registers both a Factory and a one-argument Constructor, giving the two forms the "()" doc entry
// names: no arguments through MakeTransformation, or an id.
GenericClass* TransformationClass() {
  using W = CTransformationWidget;
  auto* cls = new ScriptClass<W>("CTransformationWidget");
  cls->Document(corvane::Docs(kTransformationDocs));
  cls->Inherits<gui::CWidget>();
  cls->Factory(&MakeTransformation);
  cls->Constructor<Id>();
  // Transform flags; the chained Enum calls return the class so two constants fit on one line.
  cls->Enum("FlagCanResize", W::FlagCanResize).Enum("FlagCanRotate", W::FlagCanRotate);
  cls->Enum("FlagCanDistort", W::FlagCanDistort).Enum("FlagMaintainRatio", W::FlagMaintainRatio);
  cls->Enum("NoDrag", W::NoDrag).Enum("DragResizePoint", W::DragResizePoint);
  cls->Enum("DragRotatePoint", W::DragRotatePoint).Enum("DragPivotPoint", W::DragPivotPoint);
  cls->Enum("DragAll", W::DragAll);
  cls->Method("SetLocation", &W::SetLocation).Method("GetLocation", &GetLocation);
  // Must run once after the last AddTransformingLocation; calling it again without a reset rereads
  // the members, as the doc entry warns.
  cls->Method("AdaptTransformingLocations", &W::AdaptTransformingLocations);
  cls->Method("FitLocation", &W::FitLocation);
  cls->Method("SetPivot", &W::SetPivot).Method("GetPivot", &GetPivot);
  cls->Method("PivotToCenter", &W::PivotToCenter);
  cls->Method("SetTransformFlags", &W::SetTransformFlags).Method("GetTransformFlags", &W::GetTransformFlags);
  // BeginMoving and EndMoving bracket a pointer drag; Move is separate and shifts shape and pivot
  // by a vector without a drag.
  cls->Method("BeginMoving", &W::BeginMoving).Method("EndMoving", &W::EndMoving).Method("Move", &W::Move);
  cls->Method("ResetTransformingLocations", &W::ResetTransformingLocations);
  cls->Method("AddTransformingLocation", &W::AddTransformingLocation);
  // Member shapes are read with GetFirstTransformingLocation, then GetNextTransformingLocation
  // until one returns false; each writes into the location the caller passes.
  cls->Method("GetFirstTransformingLocation", &W::GetFirstTransformingLocation);
  cls->Method("GetNextTransformingLocation", &W::GetNextTransformingLocation);
  cls->Method("GetDragType", &W::GetDragType);
  return cls;
}

// The node's links: the modifiable form for modifiable nodes, the const form for const ones.
template <CNode* (CNode::*Link)() const>
CNode* Linked(CNode& node) {
  // Calls whichever const link getter the template argument names, so one template serves
  // GetParent, GetFirstChild, GetNextSibling and GetPrevSibling; the getter is const yet yields a
  // modifiable CNode*.
  return (node.*Link)();
}
template <CNode* (CNode::*Link)() const>
const CNode* LinkedConst(const CNode& node) {
  // Same call, but the result is narrowed to const CNode*, so a node reached through a const
  // reference only hands out const neighbours.
  return (node.*Link)();
}

// Casts away the const of the node's icon so a script can change the image in place, as kNodeDocs
// promises.
graphics::CImage& GetIcon(CNode& node) { return const_cast<graphics::CImage&>(node.GetIcon()); }
// Returns the text as a std::wstring value for the script.
std::wstring GetNodeText(const CNode& node) { return node.GetText(); }

// Help text for tree nodes; user data and user type are plain ints the tree stores for scripts.
const corvane::Doc kNodeDocs[] = {
    {"", "a node of a tree widget: icon, text, user data, user type and flags"},
    {"FlagSelected FlagExpanded FlagGroup", "a node flag: selected, expanded, or a group that can hold nodes"},
    {"GetIcon", "the node's icon, changeable in place"},
    {"SetText GetText", "the node's text"},
    {"SetUserData GetUserData", "a number of the script's own"},
    {"SetUserType GetUserType", "a kind number of the script's own"},
    {"GetParent", "the parent node (the tree's hidden root for a top node)"},
    {"GetFirstChild GetNextSibling GetPrevSibling", "a neighbouring node, nil when none"},
    {"RaiseFlag ReadFlag ClearFlag", "sets, reads or clears a flag (Flag...)"},
};

// Builds the node class with no constructor and no base class; nodes reach scripts through the
// tree's methods and the link getters.
GenericClass* NodeClass() {
  auto* cls = new CustomClass<CNode>("CNode");
  cls->Document(corvane::Docs(kNodeDocs));
  cls->Enum("FlagSelected", CNode::FlagSelected).Enum("FlagExpanded", CNode::FlagExpanded);
  cls->Enum("FlagGroup", CNode::FlagGroup);
  cls->Method("GetIcon", &CNode::GetIcon).Method("GetIcon", &GetIcon);
  cls->Method("SetText", &CNode::SetText).Method("GetText", &GetNodeText);
  cls->Method("SetUserData", &CNode::SetUserData).Method("GetUserData", &CNode::GetUserData);
  cls->Method("SetUserType", &CNode::SetUserType).Method("GetUserType", &CNode::GetUserType);
  // Every link getter is registered in a modifiable and a const form, built from the Linked and
  // LinkedConst templates above.
  cls->Method("GetParent", &Linked<&CNode::GetParent>).Method("GetParent", &LinkedConst<&CNode::GetParent>);
  cls->Method("GetFirstChild", &Linked<&CNode::GetFirstChild>);
  cls->Method("GetFirstChild", &LinkedConst<&CNode::GetFirstChild>);
  cls->Method("GetNextSibling", &Linked<&CNode::GetNextSibling>);
  cls->Method("GetNextSibling", &LinkedConst<&CNode::GetNextSibling>);
  cls->Method("GetPrevSibling", &Linked<&CNode::GetPrevSibling>);
  cls->Method("GetPrevSibling", &LinkedConst<&CNode::GetPrevSibling>);
  cls->Method("RaiseFlag", &CNode::RaiseFlag).Method("ReadFlag", &CNode::ReadFlag);
  cls->Method("ClearFlag", &CNode::ClearFlag);
  return cls;
}

// Scripts give user data before user type; the tree takes them the other way round.
CNode* AddNode(CTreeWidget& tree, const graphics::CImage& icon, Id text, CNode* parent, int userData,
               int userType) {
  // Swaps the last two arguments: a script call with user data 7 and user type 2 becomes
  // tree.AddNode(icon, text, parent, 2, 7).
  return tree.AddNode(icon, text, parent, userType, userData);
}
// Overload without a parent: passes nullptr, which puts the node at the top, and swaps user data
// and user type the same way.
CNode* AddRootNode(CTreeWidget& tree, const graphics::CImage& icon, Id text, int userData, int userType) {
  return tree.AddNode(icon, text, nullptr, userType, userData);
}

// The node under a point (nil for none); rect receives the node's rectangle.
CNode* FindNodeByPos(const CTreeWidget& tree, const misc::FloatVector& point, misc::FloatRect& rect) {
  // The tree writes the hit node into this out parameter; it starts as nullptr, and the tree's
  // boolean result, not the pointer, decides what is returned.
  CNode* node = nullptr;
  // When the tree reports no hit the wrapper returns nullptr even if node was written; rect is
  // whatever the tree left in it.
  return tree.FindNodeByPos(point, node, rect) ? node : nullptr;
}

CNode* GetFirstNode(CTreeWidget& tree) { return tree.GetFirstNode(); }
const CNode* GetFirstNodeConst(const CTreeWidget& tree) { return tree.GetFirstNode(); }
// Forwards the host pointer and function name to the tree unchanged; kTreeDocs says a null host
// means no handler.
void SetEventHandler(CTreeWidget& tree, lua::CLua* host, const std::string& function) {
  tree.SetEventHandler(host, function);
}

// Help text for the tree; the SetEventHandler entry spells out which events read the handler's
// boolean answer and which ignore it.
const corvane::Doc kTreeDocs[] = {
    {"",
     "the editor's tree view of nodes; a script handler may refuse its changes; every press on a node, a press or "
     "collapse that deselected nodes, and a drop that moved a node tell the parent \"selection_changed\""},
    {"()", "(): an empty tree"},
    {"SelectedNodesT", "the list of nodes that GetSelectedNodes fills"},
    {"EventNodeAdded EventNodeMoved EventNodeRemoved EventCheckNodeParent EventIconClicked EventTextDoubleClick "
     "EventOnNodeSelection",
     "an event the handler gets"},
    {"SetEventHandler",
     "(host, function name): the Lua function called (tree, event, node, other node) for every event; nil host: "
     "none. Its boolean answer is ignored for added, moved and removed nodes (a move's other node is the old "
     "parent, a node with no text for the top); false refuses a new parent (other node nil for the top) or a "
     "selection; true says a click on an icon or a double click on a text was handled, so the tree does nothing "
     "more with it"},
    {"AddNode",
     "(icon, text, [parent,] user data, user type): a new node under parent (nil or left out: the top); nil when "
     "the parent is no group"},
    {"MoveNode", "(node, new parent, after): moves a node (nil parent: the top; nil after: first); false when refused"},
    {"RemoveNode", "removes a node and its subtree"},
    {"UpdateNodes",
     "opens every group above a selected node and lays the nodes out again; flags changed by a script show after it"},
    {"Clear", "removes every node"},
    {"ScrollToNode", "scrolls until the node shows"},
    {"FindNodeByPos",
     "(point in the tree's own coordinates, out rectangle): the node under a point, nil when none; its rectangle is "
     "written"},
    {"FindNodeByUserData", "the first node with that user data, nil when none"},
    {"GetFirstNode", "the first top node, nil when the tree is empty"},
    {"GetSelectedNodes", "fills a SelectedNodesT with the selected nodes"},
    {"ClearSelection", "selects no node"},
    {"SetScrollValue GetScrollValue", "(vertical [, value]): the position of the vertical or horizontal scroll bar"},
};

// Builds the tree class; the only constructor takes no arguments, so a script-built tree starts
// empty.
GenericClass* TreeClass() {
  auto* cls = new CustomClass<CTreeWidget>("CTreeWidget");
  cls->Document(corvane::Docs(kTreeDocs));
  cls->Inherits<gui::CWidget>();
  cls->Constructor<>();
  // The event constants passed to the handler as its event argument.
  cls->Enum("EventNodeAdded", CTreeWidget::EventNodeAdded).Enum("EventNodeMoved", CTreeWidget::EventNodeMoved);
  cls->Enum("EventNodeRemoved", CTreeWidget::EventNodeRemoved);
  cls->Enum("EventCheckNodeParent", CTreeWidget::EventCheckNodeParent);
  cls->Enum("EventIconClicked", CTreeWidget::EventIconClicked);
  cls->Enum("EventTextDoubleClick", CTreeWidget::EventTextDoubleClick);
  cls->Enum("EventOnNodeSelection", CTreeWidget::EventOnNodeSelection);
  cls->Method("SetEventHandler", &SetEventHandler);
  cls->Method("AddNode", &AddNode).Method("AddNode", &AddRootNode);
  cls->Method("MoveNode", &CTreeWidget::MoveNode).Method("RemoveNode", &CTreeWidget::RemoveNode);
  cls->Method("UpdateNodes", &CTreeWidget::UpdateNodes).Method("Clear", &CTreeWidget::Clear);
  cls->Method("ScrollToNode", &CTreeWidget::ScrollToNode).Method("FindNodeByPos", &FindNodeByPos);
  cls->Method("FindNodeByUserData", &CTreeWidget::FindNodeByUserData);
  cls->Method("GetFirstNode", &GetFirstNode).Method("GetFirstNode", &GetFirstNodeConst);
  // GetSelectedNodes fills a CTreeWidget.SelectedNodesT, the deque binding added in
  // AddEditorClasses.
  cls->Method("GetSelectedNodes", &CTreeWidget::GetSelectedNodes);
  cls->Method("ClearSelection", &CTreeWidget::ClearSelection);
  cls->Method("SetScrollValue", &CTreeWidget::SetScrollValue);
  cls->Method("GetScrollValue", &CTreeWidget::GetScrollValue);
  return cls;
}

}  // namespace

// Registers this file's classes into the gui table; each effect class and the tree are added
// twice, once as the class and once through Holder under the same name.
void AddEditorClasses(corvane::LuaNamespace& table) {
  table.AddClass(PositionEffectClass());
  table.AddClass(Holder<gui::CPositionChangeEffect>("CPositionChangeEffect"));
  table.AddClass(ColorEffectClass());
  table.AddClass(Holder<gui::CColorChangeEffect>("CColorChangeEffect"));
  table.AddClass(TreeClass());
  table.AddClass(Holder<CTreeWidget>("CTreeWidget"));
  // A nested namespace named after the tree holds the node class and the deque of node pointers,
  // so those names sit under CTreeWidget.
  auto* scope = corvane::MakeNamespace("CTreeWidget");
  scope->AddClass(NodeClass());
  // BindDeque<CNode*> gives the list type that GetSelectedNodes fills.
  scope->AddNamespace(BindDeque<CNode*>("SelectedNodesT"));
  table.AddNamespace(scope);
  // The transformation and Lua widgets are added without a Holder entry.
  table.AddClass(TransformationClass());
  table.AddClass(LuaWidgetClass());
}

}  // namespace tarn::bindings::gui_api
