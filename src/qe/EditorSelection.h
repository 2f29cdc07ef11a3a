#pragma once
// The editor's bridge between quest nodes and its tree widget: nodes travel in the
// widget's integer user data as handles, and selection is copied either way.
#include "gui/TreeWidget.h"

namespace qe {

class CTreeNode;

// A handle for the node, kept until the node is destroyed; 0 for null. A pointer does
// not fit an int on every platform, so scripts get handles instead.
int TreeNodeToInt(CTreeNode* node);
// The live node of that handle, or null.
CTreeNode* IntToIntTreeNode(int handle);
// Forgets the node's handle (the node's destructor calls it).
void ForgetTreeNodeHandle(const CTreeNode* node);

// For the direct children of node that hold a group: with toTree false the groups take
// the tree's selection, with toTree true the tree nodes take the groups'.
void SincGroupSelection(tarn::gui::CTreeWidget::CNode* node, bool toTree);
// The same for children holding any scene object, and then recursively below each child.
void SincSelection(tarn::gui::CTreeWidget::CNode* node, bool toTree);

}  // namespace qe
