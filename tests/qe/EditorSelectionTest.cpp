/*
 * Tests the editor helpers that link tree-widget nodes with scene objects: TreeNodeToInt gives an
 * object an integer handle that is stored as a node's data, IntToIntTreeNode maps a handle back to
 * its object, and the two Sinc functions copy selection between the tree's flags and the objects.
 */
#include <gtest/gtest.h>

#include "graphics/Image.h"
#include "gui/TreeWidget.h"
#include "qe/EditorSelection.h"
#include "qe/ImageObject.h"
#include "qe/SceneGroup.h"

namespace qe {
namespace {

using Node = tarn::gui::CTreeWidget::CNode;

TEST(EditorSelection, HandlesFindLiveNodesOnly) {
  // Null maps to 0, so a node whose data is 0 carries no object.
  EXPECT_EQ(TreeNodeToInt(nullptr), 0);
  int handle = 0;
  {
    boost::intrusive_ptr<CImageObject> object(new CImageObject());
    handle = TreeNodeToInt(object.get());
    EXPECT_NE(handle, 0);
    EXPECT_EQ(TreeNodeToInt(object.get()), handle);
    EXPECT_EQ(IntToIntTreeNode(handle), object.get());
  }
  // Once the intrusive_ptr releases the object, its handle no longer resolves.
  EXPECT_EQ(IntToIntTreeNode(handle), nullptr) << "a destroyed node is forgotten";
  // A handle that was never issued also yields null.
  EXPECT_EQ(IntToIntTreeNode(-7), nullptr);
}

TEST(EditorSelection, SelectionIsCopiedBetweenTreeAndObjects) {
  tarn::gui::CTreeWidget tree;
  const tarn::graphics::CImage icon;
  boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup());
  boost::intrusive_ptr<CImageObject> object(new CImageObject()), nested(new CImageObject());
  Node* groupNode = tree.AddNode(icon, L"group", nullptr, 0, TreeNodeToInt(group.get()));
  Node* objectNode = tree.AddNode(icon, L"object", nullptr, 0, TreeNodeToInt(object.get()));
  Node* folder = tree.AddNode(icon, L"folder", nullptr, 0, 0);
  ASSERT_TRUE(groupNode && objectNode && folder);
  // The folder carries no object and is flagged as a group; the nested node is placed beneath it.
  folder->RaiseFlag(Node::FlagGroup);
  Node* nestedNode = tree.AddNode(icon, L"nested", folder, 0, TreeNodeToInt(nested.get()));
  ASSERT_NE(nestedNode, nullptr);
  for (Node* node : {groupNode, objectNode, nestedNode}) node->RaiseFlag(Node::FlagSelected);

  // With false, the tree's flags are copied onto the objects, and this function copies them only
  // for groups.
  SincGroupSelection(tree.GetRoot(), false);
  EXPECT_TRUE(group->IsSelected());
  EXPECT_FALSE(object->IsSelected()) << "only groups";
  // With false, the tree's flags are copied onto every object, and the walk also goes into nodes
  // under the folder.
  SincSelection(tree.GetRoot(), false);
  EXPECT_TRUE(object->IsSelected());
  EXPECT_TRUE(nested->IsSelected()) << "children of children too";

  nested->SetSelected(false);
  // With true, the copy runs the other way: nested is no longer selected, so its node loses the
  // flag, while the group's node keeps its flag.
  SincSelection(tree.GetRoot(), true);
  EXPECT_FALSE(nestedNode->ReadFlag(Node::FlagSelected));
  EXPECT_TRUE(groupNode->ReadFlag(Node::FlagSelected));
}

}  // namespace
}  // namespace qe
