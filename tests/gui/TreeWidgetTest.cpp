#include "gui/TreeWidget.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "ControlTestSupport.h"
#include "graphics/TextRenderHook.h"
#include "gui/LuaTreeEventHandler.h"
#include "gui/WidgetFactory.h"
#include "lua/Lua.h"

namespace tarn::gui::test {
namespace {

using TNode = CTreeWidget::CNode;
using TreePtrT = boost::intrusive_ptr<CTreeWidget>;

// Rows are 20 pixels high (the synthetic font), the indent is 16 and icons are empty, so
// the row of a node at depth d is hit from x = 16 d to 16 (d + 1) + its text width.
class TreeTest : public ControlFixture {
 protected:
  void SetUp() override {
    ControlFixture::SetUp();
    tree->SetFont(&synthetic.font);
    tree->SetIndent(16);
    parent->AddWidget(tree);
    tree->SetSize(200, 200);
  }
  TNode* Add(const std::wstring& text, TNode* under = nullptr, bool group = false) {
    TNode* node = tree->AddNode(graphics::CImage(), text, under, 0, ++data);
    if (group) node->RaiseFlag(TNode::FlagGroup | TNode::FlagExpanded);
    return node;
  }
  // A press or release on the row with that index, y pixels into it.
  bool Press(int row, int modifiers = 0, int y = 5, int x = 18) {
    return tree->OnMouseDown({x, row * 20 + y}, CBaseWidget::LeftButton, modifiers, false);
  }
  void MoveTo(int row, int y) { tree->OnMouseMove({21, row * 20 + y}, 0, false); }
  bool Release(int row, int y, bool broadcast = false) {
    return tree->OnMouseUp({21, row * 20 + y}, CBaseWidget::LeftButton, 0, broadcast);
  }
  std::wstring Selected() const {
    CTreeWidget::SelectedNodesT nodes;
    tree->GetSelectedNodes(nodes);
    std::wstring texts;
    for (TNode* node : nodes) texts += node->GetText();
    return texts;
  }
  static std::wstring Children(const TNode* node) {
    std::wstring texts;
    for (TNode* c = node->GetFirstChild(); c; c = c->GetNextSibling()) texts += c->GetText();
    return texts;
  }
  int SelectionChanges() const {
    int count = 0;
    for (const auto& [name, sender] : parent->actions) count += name == L"selection_changed";
    return count;
  }
  // Records every event as "<code><node text>" and answers `answer` (or per code).
  void Record(bool answer = true) {
    tree->SetEventHandler([this, answer](CTreeWidget*, int event, TNode* node, TNode*) {
      events += std::to_wstring(event) + (node ? node->GetText() : L"-") + L" ";
      return refuse.count(event) ? false : answer;
    });
  }

  TreePtrT tree{new CTreeWidget};
  int data = 0;
  std::wstring events;
  std::set<int> refuse;
};

TEST_F(TreeTest, NodesAreAddedOnlyUnderGroups) {
  Record();
  TNode* a = Add(L"a", nullptr, true);
  TNode* b = Add(L"b");
  EXPECT_EQ(Add(L"c", b), nullptr);  // b is no group
  TNode* d = Add(L"d", a);
  EXPECT_EQ(Children(tree->GetRoot()), L"ab");
  EXPECT_EQ(d->GetParent(), a);
  EXPECT_EQ(b->GetPrevSibling(), a);
  EXPECT_EQ(tree->GetFirstNode(), a);
  EXPECT_EQ(tree->FindNodeByUserData(d->GetUserData()), d);
  EXPECT_EQ(tree->FindNodeByUserData(99), nullptr);
  EXPECT_EQ(events, L"0a 0b 0d ");
  EXPECT_EQ(tree->GetVerticalScroll()->GetMaxValue(), 61.0f);  // three rows + 1
}

TEST_F(TreeTest, AddNodeGivesNullWhenTheHandlerRemovedTheNode) {
  tree->SetEventHandler([](CTreeWidget* t, int event, TNode* node, TNode*) {
    if (event == CTreeWidget::EventNodeAdded && node->GetText() == L"gone") t->RemoveNode(node);
    return true;
  });
  EXPECT_NE(Add(L"kept"), nullptr);
  EXPECT_EQ(tree->AddNode(graphics::CImage(), L"gone", nullptr, 0, 0), nullptr);
  EXPECT_EQ(Children(tree->GetRoot()), L"kept");
}

// A handler that empties the tree while a click is being handled leaves nothing dangling.
TEST_F(TreeTest, AHandlerMayClearTheTreeDuringAClick) {
  struct Case {
    const char* name;
    int event;
    std::function<void()> click;
  };
  const Case cases[] = {
      {"plain click asks about the selection", CTreeWidget::EventOnNodeSelection,
       [this] { Press(2); }},
      {"ctrl click asks about the selection", CTreeWidget::EventOnNodeSelection,
       [this] { Press(2, CBaseWidget::ControlPressed); }},
      {"shift click asks about each node in the range", CTreeWidget::EventOnNodeSelection,
       [this] { Press(2, CBaseWidget::ShiftPressed); }},
      {"a drag asks about the new parent", CTreeWidget::EventCheckNodeParent,
       [this] {
         Press(3);  // a, dragged over the middle of the group
         MoveTo(0, 10);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    tree->SetEventHandler(nullptr);
    tree->Clear();
    TNode* g = Add(L"g", nullptr, true);
    Add(L"h", g);
    Add(L"i", g);
    Add(L"a");
    Press(1);  // h: the anchor
    Release(1, 5);
    const int event = c.event;
    tree->SetEventHandler([event](CTreeWidget* t, int e, TNode*, TNode*) {
      if (e == event) t->Clear();
      return true;
    });
    c.click();
    Release(2, 5);
    EXPECT_FALSE(tree->IsDragging());
    EXPECT_EQ(tree->GetFirstNode(), nullptr);
    EXPECT_EQ(Selected(), L"");
  }
}

TEST_F(TreeTest, MoveNodeChecksTheNewParentAndRefusesImpossibleMoves) {
  TNode* g = Add(L"g", nullptr, true);
  TNode* g1 = Add(L"h", g);
  TNode* a = Add(L"a");
  TNode* b = Add(L"b");
  Record();
  EXPECT_FALSE(tree->MoveNode(g, g1, nullptr));  // h is no group
  EXPECT_FALSE(tree->MoveNode(a, g, b));          // b is not a child of g
  EXPECT_FALSE(tree->MoveNode(a, nullptr, g));    // already there
  EXPECT_FALSE(tree->MoveNode(tree->GetRoot(), g, nullptr));
  g1->RaiseFlag(TNode::FlagGroup);
  EXPECT_FALSE(tree->MoveNode(g, g1, nullptr));  // into its own subtree
  refuse = {CTreeWidget::EventCheckNodeParent};
  EXPECT_FALSE(tree->MoveNode(b, g, nullptr));
  refuse.clear();
  events.clear();
  EXPECT_TRUE(tree->MoveNode(b, g, g1));
  EXPECT_EQ(Children(g), L"hb");
  EXPECT_EQ(Children(tree->GetRoot()), L"ga");
  EXPECT_EQ(events, L"3b 1b ");
}

TEST_F(TreeTest, RemovingASubtreeForgetsTheAnchorAndTheDrag) {
  TNode* g = Add(L"g", nullptr, true);
  Add(L"h", g);
  Add(L"a");
  Press(1);  // h: selected, the anchor and the drag node
  ASSERT_TRUE(tree->IsDragging());
  ASSERT_EQ(tree->GetAnchor()->GetText(), L"h");
  Record();
  tree->RemoveNode(g);
  EXPECT_FALSE(tree->IsDragging());
  EXPECT_EQ(tree->GetAnchor(), nullptr);
  EXPECT_EQ(Children(tree->GetRoot()), L"a");
  EXPECT_EQ(events, L"2g ");
  EXPECT_FALSE(Release(0, 5));
  tree->RemoveNode(tree->GetRoot());  // the root stays
  tree->Clear();
  EXPECT_EQ(tree->GetFirstNode(), nullptr);
  EXPECT_TRUE(tree->GetRoot()->ReadFlag(TNode::FlagGroup));
}

// A node that a caller still holds (a script's variable) keeps no link to the nodes freed
// before it in its sibling list, nor to its freed parent.
TEST_F(TreeTest, AHeldNodeKeepsNoLinksToTheNodesFreedAroundIt) {
  for (const bool clear : {true, false}) {
    SCOPED_TRACE(clear ? "Clear" : "RemoveNode of the parent");
    TNode* g = clear ? nullptr : Add(L"g", nullptr, true);
    Add(L"a", g);
    Add(L"b", g);
    const boost::intrusive_ptr<TNode> held(Add(L"c", g));
    Add(L"d", g);
    if (clear)
      tree->Clear();
    else
      tree->RemoveNode(g);
    EXPECT_EQ(held->GetPrevSibling(), nullptr);
    EXPECT_EQ(held->GetParent(), nullptr);
    ASSERT_NE(held->GetNextSibling(), nullptr);
    EXPECT_EQ(held->GetNextSibling()->GetPrevSibling(), held.get());
  }
}

TEST_F(TreeTest, ClicksSelectSinglesTogglesAndSiblingRanges) {
  TNode* g = Add(L"g", nullptr, true);
  Add(L"h", g);
  Add(L"a");
  Add(L"b");
  Add(L"c");
  EXPECT_TRUE(Press(2));  // a
  EXPECT_EQ(Selected(), L"a");
  EXPECT_TRUE(Press(2));  // again: still a change notice
  Release(2, 5);
  EXPECT_EQ(SelectionChanges(), 2);
  EXPECT_TRUE(Press(4, CBaseWidget::ShiftPressed));  // a..c
  EXPECT_EQ(Selected(), L"abc");
  Release(4, 5);
  EXPECT_TRUE(Press(3, CBaseWidget::ControlPressed));  // toggles b off; b is the anchor
  EXPECT_EQ(Selected(), L"ac");
  EXPECT_EQ(tree->GetAnchor()->GetText(), L"b");
  EXPECT_TRUE(Press(1, CBaseWidget::ShiftPressed, 5, 34));  // h: other parent, a plain click
  EXPECT_EQ(Selected(), L"h");
  EXPECT_EQ(tree->GetAnchor()->GetText(), L"h");
  Release(1, 5);
  parent->actions.clear();
  EXPECT_FALSE(Press(9));  // below the rows: deselects
  EXPECT_EQ(Selected(), L"");
  EXPECT_EQ(SelectionChanges(), 1);
  EXPECT_FALSE(Press(9));  // nothing was selected: no notice
  EXPECT_EQ(SelectionChanges(), 1);
}

TEST_F(TreeTest, TheHandlerMayRefuseSelections) {
  Add(L"a");
  Add(L"b");
  Record();
  refuse = {CTreeWidget::EventOnNodeSelection};
  EXPECT_TRUE(Press(0));
  EXPECT_EQ(Selected(), L"");
  EXPECT_FALSE(tree->IsDragging());
  EXPECT_EQ(SelectionChanges(), 1);
  EXPECT_EQ(events, L"6a ");
}

TEST_F(TreeTest, DropTargetsFollowThePointer) {
  Add(L"a");
  Add(L"b");
  TNode* g = Add(L"g", nullptr, true);
  TNode* h = Add(L"h", g);
  Press(0);  // drag a
  MoveTo(1, 3);  // upper half of b, a's next sibling: nothing would change
  EXPECT_EQ(tree->GetDropTarget(), nullptr);
  MoveTo(1, 15);  // lower half of b: after b
  EXPECT_EQ(tree->GetDropTarget(), g->GetPrevSibling());
  EXPECT_EQ(tree->GetDropMode(), 2);
  MoveTo(2, 3);  // upper third of the group: before it
  EXPECT_EQ(tree->GetDropMode(), 0);
  Record();  // the new parent is asked about once, when it changes
  MoveTo(2, 10);  // middle third: into it
  EXPECT_EQ(tree->GetDropTarget(), g);
  EXPECT_EQ(tree->GetDropMode(), 1);
  EXPECT_TRUE(Release(2, 10));
  EXPECT_EQ(Children(g), L"ha");
  EXPECT_EQ(Selected(), L"");  // the moved node is deselected
  EXPECT_EQ(events, L"3a 1a ");
  EXPECT_EQ(SelectionChanges(), 2);

  Press(1);  // drag g (rows: b, g, h, a) over its own child
  MoveTo(2, 15);
  EXPECT_EQ(tree->GetDropTarget(), nullptr);
  EXPECT_EQ(h->GetParent(), g);
}

TEST_F(TreeTest, AReleaseOutsideEndsTheDragWithoutAMove) {
  Add(L"a");
  Add(L"b");
  Press(0);
  MoveTo(1, 15);
  ASSERT_NE(tree->GetDropTarget(), nullptr);
  EXPECT_FALSE(tree->OnMouseUp({500, 500}, CBaseWidget::LeftButton, 0, true));
  EXPECT_FALSE(tree->IsDragging());
  EXPECT_FALSE(Release(1, 15));  // no new press: nothing moves
  EXPECT_EQ(Children(tree->GetRoot()), L"ab");
}

TEST_F(TreeTest, CollapsingDeselectsTheHiddenRows) {
  TNode* g = Add(L"g", nullptr, true);
  Add(L"h", g);
  Add(L"a");
  Press(1);
  Release(1, 5);
  parent->actions.clear();
  EXPECT_TRUE(tree->OnDoubleClick({18, 5}, 0, false));  // on g's row
  EXPECT_FALSE(g->ReadFlag(TNode::FlagExpanded));
  EXPECT_EQ(Selected(), L"");
  EXPECT_EQ(SelectionChanges(), 1);
  EXPECT_EQ(tree->GetVerticalScroll()->GetMaxValue(), 41.0f);  // two rows visible
  tree->OnDoubleClick({18, 5}, 0, false);
  EXPECT_TRUE(g->ReadFlag(TNode::FlagExpanded));

  Record();  // a handler that takes the text double click keeps the group as it is
  EXPECT_TRUE(tree->OnDoubleClick({18, 5}, 0, false));
  EXPECT_TRUE(g->ReadFlag(TNode::FlagExpanded));
  EXPECT_EQ(events, L"5g ");
}

TEST_F(TreeTest, CollapsingWhileScrolledToTheEndShowsTheRowsLeft) {
  tree->SetSize(200, 100);
  TNode* g = Add(L"g", nullptr, true);
  TNode* last = nullptr;
  for (int i = 0; i < 30; ++i) last = Add(L"a", g);
  tree->ScrollToNode(last);
  tree->SetScrollValue(true, 1000.0f);
  ASSERT_GT(tree->GetScrollValue(true), 300.0f);
  g->ClearFlag(TNode::FlagExpanded);
  tree->UpdateNodes();
  EXPECT_EQ(tree->GetScrollValue(true), 0.0f);
  TNode* found = nullptr;
  misc::FloatRect rect;
  ASSERT_TRUE(tree->FindNodeByPos({20, 5}, found, rect));
  EXPECT_EQ(found, g);
}

TEST_F(TreeTest, ScrollToNodeKeepsThreeRowsAbove) {
  tree->SetSize(200, 100);
  TNode* tenth = nullptr;
  for (int i = 0; i < 20; ++i) {
    TNode* node = Add(L"a");
    if (i == 9) tenth = node;
  }
  tree->ScrollToNode(tenth);
  EXPECT_EQ(tree->GetScrollValue(true), 120.0f);
  EXPECT_EQ(tree->GetScrollValue(false), 0.0f);
  TNode* found = nullptr;
  misc::FloatRect rect;
  ASSERT_TRUE(tree->FindNodeByPos({20, 5}, found, rect));  // scrolled: row 6 at the top
  EXPECT_EQ(found, tenth->GetPrevSibling()->GetPrevSibling()->GetPrevSibling());
  EXPECT_EQ(rect.Y, 0.0f);
}

TEST_F(TreeTest, LoadBuildsScrollBarsMarksAndReportsABadCheckTexture) {
  graphics::CSurface surface(16, 8, graphics::PF_A8R8G8B8, 0);
  graphics::CAnimatedTexture check;
  for (int x : {0, 8})
    check.GetFrames().push_back(
        {graphics::CTexture::FromParts({graphics::CTexture::Part(&surface, x, 0, 8, 8, {0, 0})}),
         0.0f});
  resources.AddTexture(L"check", check);
  AddTexture(L"one", 8, 8);
  test::Add(templates, test::Node(L"tree_template", {{L"id", L"std"},
                                                               {L"font", L"plain"},
                                                               {L"offset", L"16"},
                                                               {L"check_texture", L"check"}}));
  test::Add(templates, test::Node(L"tree_template", {{L"id", L"bad"},
                                                               {L"font", L"plain"},
                                                               {L"check_texture", L"one"}}));
  TreePtrT loaded(new CTreeWidget);
  parent->AddWidget(loaded);
  loaded->Load(*test::Node(L"tree_widget", {{L"tree_template", L"std"}, {L"id", L"t"}}),
               *templates);
  EXPECT_EQ(loaded->GetId(), L"t");
  EXPECT_EQ(loaded->GetVerticalScroll()->GetParentWidget(), loaded.get());
  EXPECT_EQ(loaded->GetVerticalScroll()->GetWheelStep(), 20.0f);
  EXPECT_EQ(loaded->GetSize(), loaded->GetPreferredSize());
  loaded->SetSize(200, 200);
  TNode* g = loaded->AddNode(graphics::CImage(), L"g", nullptr, 0, 0);
  g->RaiseFlag(TNode::FlagGroup);
  loaded->AddNode(graphics::CImage(), L"h", g, 0, 0);
  EXPECT_TRUE(loaded->OnMouseDown({8, 10}, CBaseWidget::LeftButton, 0, false));  // the mark
  EXPECT_TRUE(g->ReadFlag(TNode::FlagExpanded));
  EXPECT_FALSE(g->ReadFlag(TNode::FlagSelected));

  const std::string log = CaptureLog([&] {
    TreePtrT bad(new CTreeWidget);
    bad->Load(*test::Node(L"tree_widget", {{L"tree_template", L"bad"}, {L"id", L"x"}}),
              *templates);
  });
  EXPECT_NE(log.find("Check texture (\"one\") for \"x\" tree widget is wrong!"), std::string::npos)
      << log;
}

TEST_F(TreeTest, ScriptHandlersAnswerThroughTheirHost) {
  Add(L"a");
  std::vector<std::string> errors;
  lua::CLua::SetErrorObserver([&](const std::string& text) { errors.push_back(text); });
  {
    lua::CLua host(L"", false);
    ASSERT_TRUE(host.Run(std::string(
        "seen = {} function on_tree(tree, event, node, other) "
        "seen[#seen + 1] = event return other == nil and event ~= 6 end")));
    tree->SetEventHandler(&host, "on_tree");
    EXPECT_TRUE(Press(0));
    EXPECT_EQ(Selected(), L"");  // event 6 refused
    ASSERT_TRUE(host.Run(std::string("assert(seen[1] == 6)")));

    tree->SetEventHandler(&host, "missing");
    EXPECT_TRUE(Press(0));
    EXPECT_EQ(Selected(), L"");
    EXPECT_FALSE(errors.empty());

    tree->SetEventHandler(&host, "on_tree");
  }
  errors.clear();
  EXPECT_TRUE(Press(0));  // the host is gone: every question is answered false
  EXPECT_EQ(Selected(), L"");
  EXPECT_TRUE(errors.empty());
  lua::CLua::SetErrorObserver(nullptr);
}

TEST_F(TreeTest, DrawsEachVisibleRowInItsColours) {
  struct Recorder : graphics::ITextRender {
    std::vector<std::pair<std::wstring, graphics::Color>> texts;
    std::vector<misc::IntRect> rects;
    void RenderText(graphics::CRenderer&, const graphics::CFont*, const std::wstring& text,
                    const misc::IntRect& rect, int, int, const graphics::Color& color,
                    const graphics::Color&, const graphics::Color&, const graphics::Color&, int,
                    int) override {
      texts.emplace_back(text, color);
      rects.push_back(rect);
    }
  } recorder;
  graphics::test::FakeHost host;
  graphics::test::RecordingDevice device;
  graphics::CRenderer renderer(host);
  renderer.GetBatch().SetDevice(&device);
  renderer.GetBatch().Reset();
  renderer.SetTextRender(&recorder);

  TNode* g = Add(L"g", nullptr, true);
  Add(L"h", g);
  Add(L"a");
  g->ClearFlag(TNode::FlagExpanded);
  Press(1);
  tree->Draw(renderer);
  ASSERT_EQ(recorder.texts.size(), 2u);  // h is hidden in the collapsed group
  EXPECT_EQ(recorder.texts[0].first, L"g");
  EXPECT_EQ(recorder.texts[1].first, L"a");
  EXPECT_EQ(recorder.texts[1].second, tree->GetTreeColor(1));
  EXPECT_EQ(recorder.rects[1].X, 16);
  EXPECT_EQ(recorder.rects[1].Y, 20);
  renderer.GetBatch().SetDevice(nullptr);
}

// The selected row's text lies on a block of the selection colour, so the selected-text colour
// (often white on a light box) stays readable; an outline alone would leave it on the box.
TEST_F(TreeTest, TheSelectedRowIsFilledInTheSelectionColour) {
  test::Add(templates, test::Node(L"tree_template", {{L"id", L"look"},
                                                     {L"font", L"plain"},
                                                     {L"color_selection", L"#255 1 2 3"}}));
  TreePtrT loaded(new CTreeWidget);
  parent->AddWidget(loaded);
  loaded->Load(*test::Node(L"tree_widget", {{L"tree_template", L"look"}}), *templates);
  loaded->SetSize(200, 200);
  loaded->AddNode(graphics::CImage(), L"abc", nullptr, 0, 0);
  ASSERT_TRUE(loaded->OnMouseDown({18, 5}, CBaseWidget::LeftButton, 0, false));
  loaded->OnMouseUp({18, 5}, CBaseWidget::LeftButton, 0, false);
  graphics::test::FakeHost host;
  graphics::test::RecordingDevice device;
  graphics::CRenderer renderer(host);
  renderer.GetBatch().SetDevice(&device);
  renderer.GetBatch().Reset();
  loaded->Draw(renderer);
  renderer.GetBatch().Flush();
  renderer.GetBatch().SetDevice(nullptr);
  // Standard-format draws in order, each with its primitive type (4: triangles, 2: lines).
  std::vector<std::string> types;
  for (const std::string& call : device.calls)
    if (call.rfind("DRAW ", 0) == 0 && call.find(" 452 ") != std::string::npos)
      types.push_back(call.substr(5, call.find(' ', 5) - 5));
  ASSERT_EQ(types.size(), device.draws.size());
  int filled = 0, outlined = 0;
  for (std::size_t i = 0; i < types.size(); ++i)
    for (const graphics::StandardVertex& v : device.draws[i])
      if (v.diffuse == 0xFF010203u) (types[i] == "4" ? filled : outlined) += 1;
  EXPECT_GE(filled, 3);
  EXPECT_EQ(outlined, 0);
}

TEST(TreeFactoryTest, TheFactoryBuildsATree) {
  RegisterWidgetTypes();
  const WidgetPtrT tree = CreateWidget(L"tree_widget");
  ASSERT_NE(dynamic_cast<CTreeWidget*>(tree.get()), nullptr);
  EXPECT_EQ(tree->GetBroadcastMask(), CWidget::BroadcastOnMouseUp);
}

}  // namespace
}  // namespace tarn::gui::test
