/*
 * Checks how a widget routes mouse and key events to its children, using probes that append
 * "id:event" to a shared journal, with a trailing "*" for a broadcast delivery. The hit pass asks
 * children from the highest layer down until one handles the event, while broadcasts reach
 * subscribers wherever the pointer is. The cases cover disabled, removed and hidden children,
 * subscription masks, and handlers that remove widgets during dispatch. They also cover the
 * rounding and rotation of the mapping from parent to child coordinates.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "support/GuiTestSupport.h"

namespace tarn::gui::test {
namespace {

constexpr auto kLeft = CBaseWidget::LeftButton;

class Routing : public testing::Test {
 protected:
  // Every child is 100 x 100 at offset 0, so all children overlap at the test points; layer sets
  // the order of the hit pass, and mask sets the broadcasts the child subscribes to.
  ProbePtrT Child(const std::wstring& id, std::uint32_t layer, int mask = 0,
                  CBaseWidget* parent = nullptr) {
    ProbePtrT child = MakeProbe(id, &journal, layer, mask);
    child->SetSize(100, 100);
    (parent ? parent : root.get())->AddWidget(child);
    return child;
  }

  JournalT journal;
  // The root has no journal, so only the children's calls are recorded.
  ProbePtrT root = MakeProbe(L"root", nullptr);
};

TEST_F(Routing, HitPassStopsAtTheTopMostChildThatHandles) {
  const ProbePtrT low = Child(L"low", 1);
  const ProbePtrT high = Child(L"high", 2);
  EXPECT_FALSE(root->OnMouseDown({10, 10}, kLeft, 0, false));
  // Neither child handles the event, so both are asked, higher layer first, and the root returns
  // false.
  EXPECT_EQ(journal, (JournalT{"high:down", "low:down"}));
  journal.clear();
  high->handles = true;
  EXPECT_TRUE(root->OnMouseDown({10, 10}, kLeft, 0, false));
  EXPECT_EQ(journal, (JournalT{"high:down"}));
  journal.clear();
  // x = 100 is the right edge of a box 100 wide, which counts as outside.
  EXPECT_FALSE(root->OnMouseDown({100, 10}, kLeft, 0, false)) << "the edge is outside";
  EXPECT_TRUE(journal.empty());
}

TEST_F(Routing, DisabledAndDeadSubtreesGetNothingHiddenOnesDo) {
  const ProbePtrT disabled = Child(L"off", 3, CWidget::BroadcastOnMouseDown);
  Child(L"under", 0, CWidget::BroadcastOnMouseDown, disabled.get());
  disabled->AddFlags(CBaseWidget::FlagDisabled);
  const ProbePtrT dead = Child(L"dead", 2, CWidget::BroadcastOnMouseDown);
  root->RemoveWidget(dead);
  const ProbePtrT hidden = Child(L"hidden", 1, CWidget::BroadcastOnMouseDown);
  hidden->AddFlags(CBaseWidget::FlagHidden);
  root->OnMouseDown({5, 5}, kLeft, 0, false);
  root->OnMouseDown({5, 5}, kLeft, 0, true);
  root->OnKeyDown(32, 0, 0, false);
  // Only the hidden child is called, in both the hit pass and the broadcast. The disabled child
  // and its subtree get nothing, and neither does the removed child, which stays listed until the
  // next Update. Nobody subscribed to keys.
  EXPECT_EQ(journal, (JournalT{"hidden:down", "hidden:down*"}));
}

TEST_F(Routing, BroadcastsFollowTheSubtreeMask) {
  // A child that subscribed to nothing but holds a subscriber: key events call the child's
  // own handler, mouse events bypass it and reach the grandchild directly.
  const ProbePtrT plain = Child(L"plain", 2);
  const ProbePtrT sub =
      Child(L"sub", 0, CWidget::BroadcastOnKeyDown | CWidget::BroadcastOnMouseDown, plain.get());
  sub->SetOffset(50, 50);
  sub->handles = true;
  Child(L"none", 1);
  EXPECT_FALSE(root->OnKeyDown(13, 0, 0, false));
  EXPECT_EQ(journal, (JournalT{"plain:key*", "sub:key*"}));
  journal.clear();
  // The pointer at (0, 0) lies outside sub, yet the broadcast reaches it with the point in sub's
  // own coordinates, shifted by its offset of 50, 50.
  EXPECT_TRUE(root->OnMouseDown({0, 0}, kLeft, 0, true)) << "far from the pointer";
  EXPECT_EQ(journal, (JournalT{"sub:down*"}));
  EXPECT_EQ(sub->lastPoint, misc::IntVector(-50, -50));
  journal.clear();
  EXPECT_FALSE(root->OnMouseMove({0, 0}, 0, true)) << "nobody subscribed";
  EXPECT_TRUE(journal.empty());
}

TEST_F(Routing, AHandlerMayKillItselfOrASiblingBelow) {
  const ProbePtrT low = Child(L"low", 1);
  const ProbePtrT high = Child(L"high", 2);
  high->onEvent = [&] {
    root->RemoveWidget(low);
    root->RemoveWidget(high);
  };
  // high removes low and itself while the hit pass runs: low is not asked afterwards, and the
  // removals take effect at Update.
  EXPECT_FALSE(root->OnMouseDown({10, 10}, kLeft, 0, false));
  EXPECT_EQ(journal, (JournalT{"high:down"}));
  root->Update();
  EXPECT_EQ(ChildIds(*root), L"");

  const ProbePtrT again = Child(L"again", 2, CWidget::BroadcastOnMouseDown);
  again->onEvent = [&] { root->RemoveAllWidgets(); };
  Child(L"other", 1, CWidget::BroadcastOnMouseDown);
  journal.clear();
  root->OnMouseDown({10, 10}, kLeft, 0, true);
  EXPECT_EQ(journal, (JournalT{"again:down*"})) << "a dropped sibling is not called";
}

TEST(Geometry, AdaptPosRoundsHalfAwayFromZero) {
  struct Case {
    float ox, oy;
    misc::IntVector expected;
  };
  // AdaptPos subtracts the offset from the point: 10 - 2.5 = 7.5 rounds to 8, and 10 - 12.5 = -2.5
  // rounds to -3.
  const Case cases[] = {{2.5f, 2.5f, {8, 8}}, {12.5f, 12.5f, {-3, -3}}, {0, 0, {10, 10}}};
  for (const Case& c : cases) {
    const ProbePtrT w = MakeProbe(L"w", nullptr);
    w->SetOffset(c.ox, c.oy);
    EXPECT_EQ(w->AdaptPos({10, 10}), c.expected) << c.ox;
  }
}

TEST(Geometry, ARotatedChildIsHitOnlyInsideItsRotatedRectangle) {
  JournalT journal;
  const ProbePtrT root = MakeProbe(L"root", nullptr);
  const ProbePtrT child = MakeProbe(L"c", &journal, 1);
  child->SetSize(10, 10);
  child->SetOffset(20, 20);
  child->SetRotation(misc::MatrixRotation(static_cast<float>(M_PI / 4)));
  root->AddWidget(child);
  // The square stands on its corner at (20, 20) and spans x 12.9 .. 27.1 below it.
  root->OnMouseDown({20, 27}, kLeft, 0, false);
  // At y = 22 the square spans only x 18..22, so (28, 22) misses it.
  root->OnMouseDown({28, 22}, kLeft, 0, false);
  EXPECT_EQ(journal, (JournalT{"c:down"}));
  EXPECT_EQ(child->lastPoint, misc::IntVector(5, 5));
  EXPECT_EQ(child->ToParentPos(child->lastPoint), misc::IntVector(20, 27));
}

}  // namespace
}  // namespace tarn::gui::test
