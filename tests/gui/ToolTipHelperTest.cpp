#include <gtest/gtest.h>

#include "gui/ImageWidget.h"
#include "gui/ToolTipHelperWidget.h"
#include "gui/Window.h"
#include "platform/Clock.h"
#include "support/GuiTestSupport.h"

namespace tarn::gui::test {
namespace {

class ToolTipHelperTest : public testing::Test {
 protected:
  void SetUp() override {
    CToolTipHelperWidget::SetClock(&clock);
    CToolTipHelperWidget::SetTopWindowSource([this] { return top; });
    Add(templates, Node(L"window_template", {{L"id", L"tip"}, {L"label_template", L"lbl"}}));
    window->Load(
        *Node(L"window", {{L"window_template", L"tip"}, {L"width", L"300"}, {L"height", L"200"}}),
        *templates);
    const auto node = Node(L"probe_widget",
                           {{L"tool_tip_text", L"Hello"}, {L"width", L"50"}, {L"height", L"20"}});
    owner->Load(*node, *templates);
    owner->SetOffset(20, 40);
    window->AddWidget(owner);
    top = window.get();
  }
  void TearDown() override {
    CToolTipHelperWidget::SetClock(nullptr);
    CToolTipHelperWidget::SetTopWindowSource(nullptr);
  }
  // A move as the GUI manager sends it: a hit pass, then a broadcast.
  void Move(int x, int y) {
    window->OnMouseMove({x, y}, 0, false);
    window->OnMouseMove({x, y}, 0, true);
  }
  void Wait(double ms) {
    clock.Advance(ms);
    window->Update();
  }
  bool Shown() const {
    return (window->GetToolTipLabel()->GetFlags() & CBaseWidget::FlagHidden) == 0;
  }

  platform::CManualClock clock{1000};
  std::shared_ptr<core::CSettingsGroup> templates = Node(L"GUITemplates");
  boost::intrusive_ptr<CWindow> window{new CWindow};
  JournalT journal;
  ProbePtrT owner = MakeProbe(L"owner", &journal, 1);
  CBaseWindow* top = nullptr;
};

TEST_F(ToolTipHelperTest, ShowsHalfASecondAfterThePointerCameAndHidesWhenItLeaves) {
  const auto helper = owner->GetWidget(L"ToolTipHelperWidget");
  ASSERT_NE(helper, nullptr);
  EXPECT_EQ(helper->GetSize(), misc::FloatVector(50, 20));
  EXPECT_TRUE(helper->GetFlags() & CBaseWidget::FlagHidden);
  owner->SetSize(60, 30);
  EXPECT_EQ(helper->GetSize(), misc::FloatVector(60, 30)) << "it covers its owner";

  Move(30, 50);
  Wait(400);
  Move(35, 52);
  EXPECT_EQ(journal.back(), "owner:move") << "the owner still gets the pointer";
  Wait(100);
  EXPECT_FALSE(Shown()) << "500 ms are not enough";
  Wait(1);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(window->GetToolTipLabel()->GetText(), L"Hello");
  EXPECT_EQ(window->GetToolTipLabel()->GetOffset(), misc::FloatVector(35, 82));

  Move(5, 5);
  EXPECT_FALSE(Shown());
  Move(30, 50);
  Wait(300);
  EXPECT_FALSE(Shown()) << "a new wait";
  Wait(300);
  EXPECT_TRUE(Shown());
}

// The tip shows its text as it resolves once: a "$$" written for one "$" stays one "$", and
// is not read again as a reference that the label would drop.
TEST_F(ToolTipHelperTest, ShowsTheTextResolvedOnce) {
  const ProbePtrT priced = MakeProbe(L"priced", nullptr);
  priced->Load(*Node(L"probe_widget", {{L"tool_tip_text", L"Costs $$5 or $$$$"},
                                       {L"width", L"50"},
                                       {L"height", L"20"}}),
               *templates);
  priced->SetOffset(100, 100);
  window->AddWidget(priced);
  Move(110, 110);
  Wait(501);
  ASSERT_TRUE(Shown());
  EXPECT_EQ(window->GetToolTipLabel()->GetText(), L"Costs $5 or $$");
}

// A tip whose widget a script removes goes with it: no move off the widget will come to hide it.
TEST_F(ToolTipHelperTest, GoesWhenItsWidgetIsRemoved) {
  Move(30, 50);
  Wait(501);
  ASSERT_TRUE(Shown());
  window->RemoveWidget(owner.get());
  window->Update();
  EXPECT_FALSE(Shown());
}

// A widget that stops taking input (a tab page left by a script, a control disabled) gets no
// move that would hide its tip: the tip goes at once, none shows while it waits, and coming
// back starts anew.
TEST_F(ToolTipHelperTest, GoesWhenItsWidgetStopsTakingInput) {
  const ProbePtrT page = MakeProbe(L"page", nullptr, 2);
  page->SetSize(300, 200);
  const ProbePtrT control = MakeProbe(L"control", nullptr);
  control->Load(*Node(L"probe_widget",
                      {{L"tool_tip_text", L"On a page"}, {L"width", L"50"}, {L"height", L"20"}}),
                *templates);
  control->SetOffset(20, 40);
  page->AddWidget(control);
  window->AddWidget(page);
  Move(30, 50);
  Wait(501);
  ASSERT_TRUE(Shown());
  page->AddFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
  Wait(16);
  EXPECT_FALSE(Shown()) << "the page was left";

  page->RemFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
  Move(30, 50);
  Wait(300);
  page->AddFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
  Wait(300);
  EXPECT_FALSE(Shown()) << "a tip for a control no longer shown";

  page->RemFlags(CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled);
  Move(30, 50);
  Wait(501);
  EXPECT_TRUE(Shown()) << "shown again when the pointer comes back";
  EXPECT_EQ(window->GetToolTipLabel()->GetText(), L"On a page");
  control->AddFlags(CBaseWidget::FlagDisabled);
  Wait(16);
  EXPECT_FALSE(Shown()) << "the control itself disabled";
}

// A picture with a tool_tip_text shows it, and still takes no click from what lies beneath.
TEST_F(ToolTipHelperTest, APictureShowsItsToolTipAndTakesNoClick) {
  const boost::intrusive_ptr<CImageWidget> picture(new CImageWidget(L"", L"", 0, 0));
  picture->Load(*Node(L"image_widget", {{L"tool_tip_text", L"A star"},
                                        {L"x", L"100"},
                                        {L"y", L"100"},
                                        {L"width", L"40"},
                                        {L"height", L"40"}}),
                *templates);
  const auto below = MakeProbe(L"below", &journal, 0);
  below->SetOffset(100, 100);
  below->SetSize(40, 40);
  below->handles = true;
  window->AddWidget(below);
  window->AddWidget(picture);
  Move(110, 110);
  Wait(501);
  EXPECT_TRUE(Shown());
  EXPECT_EQ(window->GetToolTipLabel()->GetText(), L"A star");
  journal.clear();
  EXPECT_TRUE(window->OnMouseDown({110, 110}, CBaseWidget::LeftButton, 0, false));
  EXPECT_EQ(journal, JournalT{"below:down"});
}

TEST_F(ToolTipHelperTest, AWindowUnderAModalWindowShowsNone) {
  boost::intrusive_ptr<CWindow> modal(new CWindow);
  top = modal.get();
  window->OnMouseMove({30, 50}, 0, false);
  Wait(600);
  EXPECT_FALSE(Shown());
  top = window.get();
  Wait(600);
  EXPECT_FALSE(Shown()) << "counts as shown until the pointer leaves";
}

// A window opened over the owner's window while its tip shows: the tip the owner's window draws
// goes when the pointer leaves the owner, whichever window is then on top.
TEST_F(ToolTipHelperTest, ATipShownBeforeAModalWindowOpenedIsHiddenWhenThePointerLeaves) {
  Move(30, 50);
  Wait(501);
  ASSERT_TRUE(Shown());
  boost::intrusive_ptr<CWindow> modal(new CWindow);
  modal->Load(*Node(L"window", {{L"window_template", L"tip"}}), *templates);
  top = modal.get();
  window->CBaseWidget::OnMouseMove({-100000, -100000}, 0, true);  // what a covered window gets
  EXPECT_FALSE(Shown());
  top = window.get();
  Move(5, 5);
  EXPECT_FALSE(Shown());
}

}  // namespace
}  // namespace tarn::gui::test
