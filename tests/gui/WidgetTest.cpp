/*
 * Tests the widget tree kept by CWidget. It covers child order by layer, the layer chosen for a
 * new child, removal deferred to Update, refusal of loops, breadth-first lookup by id, and the
 * effect of the hidden and disabled flags. It also covers flag notifications, anchoring on resize,
 * and action bubbling. Probes from the support header write events such as "c:update" into a
 * journal that the checks compare. ChildIds gives a parent's child ids front first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "gui/Widget.h"
#include "support/GuiTestSupport.h"

namespace tarn::gui::test {
namespace {

TEST(WidgetTree, EqualLayersPutTheNewestInFront) {
  const ProbePtrT parent = MakeProbe(L"p", nullptr);
  // The third MakeProbe argument is the layer; all three children share layer 5.
  for (const wchar_t* id : {L"a", L"b", L"c"}) parent->AddWidget(MakeProbe(id, nullptr, 5));
  // Front first: on an equal layer, the last child added leads.
  EXPECT_EQ(ChildIds(*parent), L"cba");
  parent->AddWidget(parent->GetWidget(L"a"));  // a second add is ignored
  EXPECT_EQ(ChildIds(*parent), L"cba");
}

TEST(WidgetTree, LayerTopJoinsTheTopMostOrdinaryLayer) {
  const ProbePtrT parent = MakeProbe(L"p", nullptr);
  const ProbePtrT lone = MakeProbe(L"x", nullptr);
  parent->AddWidget(lone);
  // A probe made without a layer gets one from its parent; with no siblings it ends up on layer 1.
  EXPECT_EQ(lone->GetLayer(), 1u);

  const ProbePtrT other = MakeProbe(L"q", nullptr);
  other->AddWidget(MakeProbe(L"t", nullptr, CWidget::LayerAlwaysOnTop));
  other->AddWidget(MakeProbe(L"s", nullptr, 7));
  const ProbePtrT added = MakeProbe(L"n", nullptr);
  other->AddWidget(added);
  // The always-on-top child is passed over. The highest ordinary layer is then 7, so n joins s
  // there and, being newer, sorts in front of s but behind t.
  EXPECT_EQ(added->GetLayer(), 7u);
  EXPECT_EQ(ChildIds(*other), L"tns");
  EXPECT_EQ(added->GetParentWidget(), other.get());
}

TEST(WidgetTree, LayerChangesSortAtTheNextUpdate) {
  const ProbePtrT parent = MakeProbe(L"p", nullptr);
  parent->AddWidget(MakeProbe(L"a", nullptr, 7));
  const ProbePtrT last = MakeProbe(L"b", nullptr, 3);
  parent->AddWidget(last);
  // SetLayer only stores the value; the order is left as it was until the parent's next Update
  // re-sorts.
  last->SetLayer(9);
  EXPECT_EQ(ChildIds(*parent), L"ab");
  parent->Update();
  EXPECT_EQ(ChildIds(*parent), L"ba");
  // b already comes before a, so nothing moves.
  last->LayInFront(static_cast<CWidget*>(parent->GetWidget(L"a").get()));
  EXPECT_EQ(ChildIds(*parent), L"ba") << "already in front";
  // After this call a is in front of b and both sit on layer 7, so b no longer keeps its layer 9.
  static_cast<CWidget*>(parent->GetWidget(L"a").get())->LayInFront(last.get());
  EXPECT_EQ(ChildIds(*parent), L"ab");
  EXPECT_EQ(parent->GetWidget(L"a")->GetLayer(), 7u);
  EXPECT_EQ(last->GetLayer(), 7u);
}

TEST(WidgetTree, AWidgetCannotContainItsOwnAncestor) {
  const ProbePtrT root = MakeProbe(L"r", nullptr);
  const ProbePtrT child = MakeProbe(L"c", nullptr);
  root->AddWidget(child);
  // Adding the root under its own child is refused with a logged message, and neither the child
  // list nor the parent link changes.
  const std::string log = CaptureLog([&] { child->AddWidget(root); });
  EXPECT_NE(log.find("own subtree"), std::string::npos);
  EXPECT_EQ(ChildIds(*child), L"");
  EXPECT_EQ(root->GetParentWidget(), nullptr);
}

// A widget added to two parents lies in both lists; its parent link names the last. Taking
// in its first parent would close a loop that every walk down the tree would go round for
// ever.
TEST(WidgetTree, AWidgetUnderTwoParentsCannotContainEither) {
  const ProbePtrT first = MakeProbe(L"first", nullptr);
  const ProbePtrT second = MakeProbe(L"second", nullptr);
  const ProbePtrT shared = MakeProbe(L"shared", nullptr);
  first->AddWidget(shared);
  second->AddWidget(shared);
  for (const ProbePtrT& parent : {first, second}) {
    // The refusal covers both cases: second, which the parent link names, and first, which only
    // lists shared among its children.
    const std::string log = CaptureLog([&] { shared->AddWidget(parent); });
    EXPECT_NE(log.find("own subtree"), std::string::npos);
  }
  EXPECT_EQ(ChildIds(*shared), L"");
  // A deep search from first still returns, so no loop was formed.
  EXPECT_EQ(first->GetWidget(L"none", true), nullptr);
}

TEST(WidgetTree, GetWidgetSearchesEachLevelBeforeItsSubtrees) {
  const ProbePtrT root = MakeProbe(L"r", nullptr);
  const ProbePtrT first = MakeProbe(L"first", nullptr, 9);
  const ProbePtrT deep = MakeProbe(L"x", nullptr);
  first->AddWidget(deep);
  root->AddWidget(first);
  const ProbePtrT direct = MakeProbe(L"x", nullptr, 1);
  root->AddWidget(direct);
  // direct is on layer 1 and first on 9, yet the deep search returns direct. Every direct child is
  // checked before any subtree is searched.
  EXPECT_EQ(root->GetWidget(L"x", true), direct);
  EXPECT_EQ(root->GetWidget(L"x"), direct);
  EXPECT_EQ(first->GetWidget(L"x", true), deep);
  // The search never matches the widget it starts from.
  EXPECT_EQ(root->GetWidget(L"r", true), nullptr) << "never itself";
}

TEST(WidgetTree, RemovalWaitsForTheNextUpdate) {
  JournalT journal;
  const ProbePtrT parent = MakeProbe(L"p", nullptr);
  const ProbePtrT child = MakeProbe(L"c", &journal);
  parent->AddWidget(child);
  // Removing a widget from a parent that does not hold it returns false.
  EXPECT_FALSE(MakeProbe(L"o", nullptr)->RemoveWidget(child));
  EXPECT_TRUE(parent->RemoveWidget(child));
  // After a successful remove, the child stays listed and keeps its parent link until the parent's
  // next Update.
  EXPECT_EQ(ChildIds(*parent), L"c");
  EXPECT_EQ(child->GetParentWidget(), parent.get());
  parent->Update();
  EXPECT_EQ(ChildIds(*parent), L"");
  EXPECT_EQ(child->GetParentWidget(), nullptr);
  // The Update that drops c does not update it first, so c's journal stays empty.
  EXPECT_TRUE(journal.empty()) << "a dead child is not updated";

  parent->AddWidget(MakeProbe(L"d", nullptr));
  const ProbePtrT kept = MakeProbe(L"e", nullptr);
  parent->AddWidget(kept);
  // Unlike RemoveWidget, RemoveAllWidgets clears the list at once and unlinks each child.
  parent->RemoveAllWidgets();
  EXPECT_EQ(ChildIds(*parent), L"");
  EXPECT_EQ(kept->GetParentWidget(), nullptr);
}

using WidgetDraw = RendererFixture;

TEST_F(WidgetDraw, FlagsDecideWhatIsUpdatedAndDrawn) {
  JournalT journal;
  const ProbePtrT root = MakeProbe(L"r", nullptr);
  const ProbePtrT hidden = MakeProbe(L"h", &journal, 3);
  const ProbePtrT disabled = MakeProbe(L"d", &journal, 2);
  disabled->AddWidget(MakeProbe(L"g", &journal));
  hidden->AddFlags(CBaseWidget::FlagHidden);
  disabled->AddFlags(CBaseWidget::FlagDisabled);
  root->AddWidget(hidden);
  root->AddWidget(disabled);
  root->Update();
  // h on layer 3 is visited before d's subtree. The hidden h is still updated, and the disabled d
  // records no update of its own while its child g does.
  EXPECT_EQ(journal, (JournalT{"h:update", "g:update"}));
  journal.clear();
  root->Draw(*renderer);
  // Drawing skips the hidden h; the disabled d and its child are drawn.
  EXPECT_EQ(journal, (JournalT{"d:draw", "g:draw"}));
}

TEST(WidgetTree, AChildThatDropsItsParentDuringAnEventIsSafe) {
  const ProbePtrT root = MakeProbe(L"r", nullptr);
  JournalT journal;
  ProbePtrT parent = MakeProbe(L"p", nullptr);
  parent->SetSize(10, 10);
  const ProbePtrT child = MakeProbe(L"c", &journal, 5);
  child->SetSize(10, 10);
  parent->AddWidget(child);
  parent->AddWidget(MakeProbe(L"s", &journal));
  root->AddWidget(parent);
  // The handler empties root, which releases the last owner of parent while its child is still
  // handling the event.
  child->onEvent = [&] { root->RemoveAllWidgets(); };
  parent = nullptr;
  // The child drops the only owner of its parent from within a handler.
  EXPECT_FALSE(root->OnMouseDown({1, 1}, CBaseWidget::LeftButton, 0, false));
  // Only c saw the press: the sibling s is not reached after the tree changed under the dispatch.
  EXPECT_EQ(journal, (JournalT{"c:down"}));
  EXPECT_EQ(ChildIds(*root), L"");
}

TEST(WidgetTree, SetFlagsNotifiesHiddenThenDisabledBeforeTheStore) {
  struct Watcher : CWidget {
    Watcher() : CWidget(L"w", 0, 0) {}
    std::vector<std::pair<std::string, int>> seen;
    // Each hook records the flags as they stand when it runs, before the new value is stored.
    void OnHiddenChanged(bool on) override { seen.push_back({on ? "hide" : "show", GetFlags()}); }
    void OnDisabledChanged(bool on) override { seen.push_back({on ? "off" : "on", GetFlags()}); }
  };
  boost::intrusive_ptr<Watcher> w(new Watcher);
  w->SetFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
  w->RemFlags(CBaseWidget::FlagDisabled);
  w->AddFlags(CBaseWidget::FlagDead);
  // The first SetFlags fires the hidden hook and then the disabled hook, both seeing 0. The
  // re-enable sees both flags still set, and adding FlagDead fires no hook.
  EXPECT_EQ(w->seen,
            (std::vector<std::pair<std::string, int>>{{"hide", 0}, {"off", 0}, {"on", 3}}));
}

struct AnchorCase {
  int anchors;
  float x, width;
};

TEST(WidgetTree, AnchorsKeepChildrenInPlaceOnResize) {
  // Child at x 10, width 20 in a parent resized from width 100 to 200.
  const AnchorCase cases[] = {{CWidget::AnchorLeft, 10, 20},
                              {CWidget::AnchorRight, 110, 20},
                              {CWidget::AnchorLeft | CWidget::AnchorRight, 10, 120},
                              {0, 20, 40}};
  // Traced for a width change from 100 to 200. Left keeps x at 10. Right keeps the 70 gap to the
  // right edge, so x becomes 200 - 70 - 20 = 110. Both anchors keep both gaps, so the width
  // becomes 200 - 10 - 70 = 120. No anchors scale the child by 2, giving x 20 and width 40.
  for (const AnchorCase& c : cases) {
    JournalT journal;
    const ProbePtrT parent = MakeProbe(L"p", nullptr);
    parent->SetSize(100, 50);
    const ProbePtrT child = MakeProbe(L"c", &journal);
    // AnchorTop is added in every case so that only the horizontal result varies.
    child->SetAnchors(c.anchors | CWidget::AnchorTop);
    child->SetOffset(10, 5);
    child->SetSize(20, 10);
    parent->AddWidget(child);
    parent->SetSize(200, 50);
    EXPECT_EQ(child->GetOffset(), misc::FloatVector(c.x, 5)) << c.anchors;
    EXPECT_EQ(child->GetSize(), misc::FloatVector(c.width, 10)) << c.anchors;
    parent->SetSize(200, 50);
    // Setting the same size a second time does not resize the child again.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "c:resize"), 1) << "same size again";
  }
}

TEST(WidgetTree, ProportionalAnchorsSkipAParentThatHadNoSize) {
  const ProbePtrT parent = MakeProbe(L"p", nullptr);
  const ProbePtrT child = MakeProbe(L"c", nullptr);
  // Anchors of 0 give proportional placement. The parent has no size yet, so the resize to 100 by
  // 100 leaves the child as it was.
  child->SetAnchors(0);
  child->SetOffset(10, 10);
  child->SetSize(20, 20);
  parent->AddWidget(child);
  parent->SetSize(100, 100);
  EXPECT_EQ(child->GetOffset(), misc::FloatVector(10, 10));
  EXPECT_EQ(child->GetSize(), misc::FloatVector(20, 20));
}

TEST(WidgetTree, ChildActionsBubbleUpToTheFirstHandler) {
  struct Catcher : CWidget {
    Catcher() : CWidget(L"catcher", 0, 0) {}
    std::wstring action;
    CWidget* sender = nullptr;
    void OnChildAction(const std::wstring& a, CWidget* s) override {
      action = a;
      sender = s;
    }
  };
  boost::intrusive_ptr<Catcher> top(new Catcher);
  const ProbePtrT middle = MakeProbe(L"m", nullptr);
  const ProbePtrT leaf = MakeProbe(L"l", nullptr);
  top->AddWidget(middle);
  middle->AddWidget(leaf);
  // The action reaches top through middle, with the original sender unchanged.
  leaf->OnChildAction(L"clicked", leaf.get());
  EXPECT_EQ(top->action, L"clicked");
  EXPECT_EQ(top->sender, leaf.get());
  top->SetOffset(5, 6);
  middle->SetOffset(1, 1);
  // Absolute position adds the offsets up the chain: 5 + 1 and 6 + 1.
  EXPECT_EQ(leaf->GetAbsPos(false), misc::FloatVector(6, 7));
}

TEST(InsetsTest, FourValuesComeLeftTopRightBottom) {
  constexpr IntInsets insets(1, 2, 3, 4);
  EXPECT_EQ(insets.Left, 1);
  EXPECT_EQ(insets.Top, 2);
  EXPECT_EQ(insets.Right, 3);
  EXPECT_EQ(insets.Bottom, 4);
}

}  // namespace
}  // namespace tarn::gui::test
