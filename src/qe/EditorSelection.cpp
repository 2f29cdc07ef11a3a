/*
 * Gives quest tree nodes integer handles, which the editor's tree widget keeps as user data, and
 * copies the selected state between widget nodes and the scene objects they hold. TreeNodeToInt
 * hands out a handle, IntToIntTreeNode turns it back into a node, and ForgetTreeNodeHandle removes
 * it. The sync functions read each widget node's handle to find its object.
 */
#include "qe/EditorSelection.h"

#include <unordered_map>

#include "qe/BaseSceneObject.h"

namespace qe {

using tarn::gui::CTreeWidget;

namespace {

// The two maps always change together. The counter only grows, so the first handle is 1, 0 stays
// free for null, and a forgotten handle is not given out again.
struct HandleRegistry {
  std::unordered_map<const CTreeNode*, int> handles;
  std::unordered_map<int, CTreeNode*> nodes;
  int last = 0;
};

HandleRegistry& Registry() {
  static HandleRegistry registry;
  return registry;
}

CBaseSceneObject* HeldObject(const CTreeWidget::CNode& node) {
  if (node.GetUserData() == 0) return nullptr;
  // Null for a handle that was forgotten or for a node that is not a scene object.
  return dynamic_cast<CBaseSceneObject*>(IntToIntTreeNode(node.GetUserData()));
}

void SyncNode(CTreeWidget::CNode& node, CBaseSceneObject& object, bool toTree) {
  if (!toTree) {
    object.SetSelected(node.ReadFlag(CTreeWidget::CNode::FlagSelected));
  } else if (object.IsSelected()) {
    node.RaiseFlag(CTreeWidget::CNode::FlagSelected);
  } else {
    node.ClearFlag(CTreeWidget::CNode::FlagSelected);
  }
}

}  // namespace

int TreeNodeToInt(CTreeNode* node) {
  if (!node) return 0;
  HandleRegistry& registry = Registry();
  auto found = registry.handles.find(node);
  // The same node keeps the same handle each time it is asked for.
  if (found != registry.handles.end()) return found->second;
  const int handle = ++registry.last;
  registry.handles.emplace(node, handle);
  registry.nodes.emplace(handle, node);
  return handle;
}

CTreeNode* IntToIntTreeNode(int handle) {
  const HandleRegistry& registry = Registry();
  auto found = registry.nodes.find(handle);
  return found == registry.nodes.end() ? nullptr : found->second;
}

void ForgetTreeNodeHandle(const CTreeNode* node) {
  HandleRegistry& registry = Registry();
  auto found = registry.handles.find(node);
  if (found == registry.handles.end()) return;
  registry.nodes.erase(found->second);
  registry.handles.erase(found);
}

void SincGroupSelection(CTreeWidget::CNode* node, bool toTree) {
  if (!node) return;
  for (CTreeWidget::CNode* child = node->GetFirstChild(); child; child = child->GetNextSibling()) {
    CBaseSceneObject* object = HeldObject(*child);
    if (object && object->GetType() == CBaseSceneObject::GroupType) SyncNode(*child, *object, toTree);
  }
}

void SincSelection(CTreeWidget::CNode* node, bool toTree) {
  if (!node) return;
  // Every direct child is synced before the walk goes down, and children that hold no object are
  // still walked into.
  for (CTreeWidget::CNode* child = node->GetFirstChild(); child; child = child->GetNextSibling())
    if (CBaseSceneObject* object = HeldObject(*child)) SyncNode(*child, *object, toTree);
  for (CTreeWidget::CNode* child = node->GetFirstChild(); child; child = child->GetNextSibling())
    SincSelection(child, toTree);
}

}  // namespace qe
