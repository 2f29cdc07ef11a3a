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

GenericClass* PositionEffectClass() {
  auto* cls = new CustomClass<gui::CPositionChangeEffect>("CPositionChangeEffect");
  cls->Inherits<gui::CEffect>();
  cls->Constructor<const misc::FloatVector&, float, float, core::CTimer*>();
  cls->Method("InitWidget", &gui::CPositionChangeEffect::InitWidget);
  cls->Method("UpdateWidget", &gui::CPositionChangeEffect::UpdateWidget);
  return cls;
}

GenericClass* ColorEffectClass() {
  auto* cls = new CustomClass<gui::CColorChangeEffect>("CColorChangeEffect");
  cls->Inherits<gui::CEffect>();
  cls->Constructor<const graphics::Color&, float, float, core::CTimer*>();
  cls->Method("InitWidget", &gui::CColorChangeEffect::InitWidget);
  cls->Method("UpdateWidget", &gui::CColorChangeEffect::UpdateWidget);
  return cls;
}

std::string GetOverloadTable(const gui::CLuaWidget& widget) { return widget.GetOverloadTable(); }

GenericClass* LuaWidgetClass() {
  auto* cls = new CustomClass<gui::CLuaWidget>("CLuaWidget");
  cls->Inherits<gui::CWidget>();
  cls->Constructor<Id, std::uint32_t, int>();
  cls->Method("SetLua", &gui::CLuaWidget::SetLua);
  cls->Method("SetOverloadTable", &gui::CLuaWidget::SetOverloadTable);
  cls->Method("GetOverloadTable", &GetOverloadTable);
  return cls;
}

using gui::CTransformationWidget;
CTransformationWidget* MakeTransformation() {
  return static_cast<CTransformationWidget*>(gui::CreateTransformationWidget());
}
misc::Location GetLocation(const CTransformationWidget& widget) { return widget.GetLocation(); }
misc::FloatVector GetPivot(const CTransformationWidget& widget) { return widget.GetPivot(); }

GenericClass* TransformationClass() {
  using W = CTransformationWidget;
  auto* cls = new ScriptClass<W>("CTransformationWidget");
  cls->Inherits<gui::CWidget>();
  cls->Factory(&MakeTransformation);
  cls->Constructor<Id>();
  cls->Enum("FlagCanResize", W::FlagCanResize).Enum("FlagCanRotate", W::FlagCanRotate);
  cls->Enum("FlagCanDistort", W::FlagCanDistort).Enum("FlagMaintainRatio", W::FlagMaintainRatio);
  cls->Enum("NoDrag", W::NoDrag).Enum("DragResizePoint", W::DragResizePoint);
  cls->Enum("DragRotatePoint", W::DragRotatePoint).Enum("DragPivotPoint", W::DragPivotPoint);
  cls->Enum("DragAll", W::DragAll);
  cls->Method("SetLocation", &W::SetLocation).Method("GetLocation", &GetLocation);
  cls->Method("AdaptTransformingLocations", &W::AdaptTransformingLocations);
  cls->Method("FitLocation", &W::FitLocation);
  cls->Method("SetPivot", &W::SetPivot).Method("GetPivot", &GetPivot);
  cls->Method("PivotToCenter", &W::PivotToCenter);
  cls->Method("SetTransformFlags", &W::SetTransformFlags).Method("GetTransformFlags", &W::GetTransformFlags);
  cls->Method("BeginMoving", &W::BeginMoving).Method("EndMoving", &W::EndMoving).Method("Move", &W::Move);
  cls->Method("ResetTransformingLocations", &W::ResetTransformingLocations);
  cls->Method("AddTransformingLocation", &W::AddTransformingLocation);
  cls->Method("GetFirstTransformingLocation", &W::GetFirstTransformingLocation);
  cls->Method("GetNextTransformingLocation", &W::GetNextTransformingLocation);
  cls->Method("GetDragType", &W::GetDragType);
  return cls;
}

// The node's links: the modifiable form for modifiable nodes, the const form for const ones.
template <CNode* (CNode::*Link)() const>
CNode* Linked(CNode& node) {
  return (node.*Link)();
}
template <CNode* (CNode::*Link)() const>
const CNode* LinkedConst(const CNode& node) {
  return (node.*Link)();
}

graphics::CImage& GetIcon(CNode& node) { return const_cast<graphics::CImage&>(node.GetIcon()); }
std::wstring GetNodeText(const CNode& node) { return node.GetText(); }

GenericClass* NodeClass() {
  auto* cls = new CustomClass<CNode>("CNode");
  cls->Enum("FlagSelected", CNode::FlagSelected).Enum("FlagExpanded", CNode::FlagExpanded);
  cls->Enum("FlagGroup", CNode::FlagGroup);
  cls->Method("GetIcon", &CNode::GetIcon).Method("GetIcon", &GetIcon);
  cls->Method("SetText", &CNode::SetText).Method("GetText", &GetNodeText);
  cls->Method("SetUserData", &CNode::SetUserData).Method("GetUserData", &CNode::GetUserData);
  cls->Method("SetUserType", &CNode::SetUserType).Method("GetUserType", &CNode::GetUserType);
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
  return tree.AddNode(icon, text, parent, userType, userData);
}
CNode* AddRootNode(CTreeWidget& tree, const graphics::CImage& icon, Id text, int userData, int userType) {
  return tree.AddNode(icon, text, nullptr, userType, userData);
}

// The node under a point (nil for none); rect receives the node's rectangle.
CNode* FindNodeByPos(const CTreeWidget& tree, const misc::FloatVector& point, misc::FloatRect& rect) {
  CNode* node = nullptr;
  return tree.FindNodeByPos(point, node, rect) ? node : nullptr;
}

CNode* GetFirstNode(CTreeWidget& tree) { return tree.GetFirstNode(); }
const CNode* GetFirstNodeConst(const CTreeWidget& tree) { return tree.GetFirstNode(); }
void SetEventHandler(CTreeWidget& tree, lua::CLua* host, const std::string& function) {
  tree.SetEventHandler(host, function);
}

GenericClass* TreeClass() {
  auto* cls = new CustomClass<CTreeWidget>("CTreeWidget");
  cls->Inherits<gui::CWidget>();
  cls->Constructor<>();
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
  cls->Method("GetSelectedNodes", &CTreeWidget::GetSelectedNodes);
  cls->Method("ClearSelection", &CTreeWidget::ClearSelection);
  cls->Method("SetScrollValue", &CTreeWidget::SetScrollValue);
  cls->Method("GetScrollValue", &CTreeWidget::GetScrollValue);
  return cls;
}

}  // namespace

void AddEditorClasses(corvane::LuaNamespace& table) {
  table.AddClass(PositionEffectClass());
  table.AddClass(Holder<gui::CPositionChangeEffect>("CPositionChangeEffect"));
  table.AddClass(ColorEffectClass());
  table.AddClass(Holder<gui::CColorChangeEffect>("CColorChangeEffect"));
  table.AddClass(TreeClass());
  table.AddClass(Holder<CTreeWidget>("CTreeWidget"));
  auto* scope = corvane::MakeNamespace("CTreeWidget");
  scope->AddClass(NodeClass());
  scope->AddNamespace(BindDeque<CNode*>("SelectedNodesT"));
  table.AddNamespace(scope);
  table.AddClass(TransformationClass());
  table.AddClass(LuaWidgetClass());
}

}  // namespace tarn::bindings::gui_api
