/*
 * The tree node's destructor hands the dying node to ForgetTreeNodeHandle.
 */
#include "qe/TreeNode.h"

#include "qe/EditorSelection.h"

namespace qe {

CTreeNode::~CTreeNode() { ForgetTreeNodeHandle(this); }

}  // namespace qe
