/*
 * Tests the position, colour and flags change effects against a manual clock. The fixture's time
 * manager runs on that clock and carries a "gui" timer; each effect is created on that timer and
 * added to a probe widget. RunTo moves the clock forward in frames, updating the manager each
 * frame and the widget once at the end. Each test then checks the widget's offset, colour and
 * flags and whether the effect is dead.
 */
#include <gtest/gtest.h>

#include "core/TimeManager.h"
#include "gui/ColorChangeEffect.h"
#include "gui/FlagsChangeEffect.h"
#include "gui/PositionChangeEffect.h"
#include "platform/Clock.h"
#include "support/GuiTestSupport.h"

namespace tarn::gui::test {
namespace {

class ChangeEffectTest : public testing::Test {
 protected:
  // Advances the clock to ms (in frames of at most 100 ms) and updates the widget.
  void RunTo(double ms) {
    // Going from 0 to 250 sets the clock to 100, 200 and 250, with one manager update per frame; a
    // target already reached does nothing.
    while (clock.Milliseconds() < ms) {
      clock.Set(std::min(ms, clock.Milliseconds() + 100.0));
      manager.Update();
    }
    // The widget is updated once, after the last frame, so effects apply at the final time.
    widget->Update();
  }
  // Members initialise in declaration order, so the clock exists before the manager takes it and
  // the manager before the timer is attached to it.
  platform::CManualClock clock;
  core::CTimeManager manager{clock};
  core::CTimer* parent = manager.AttachTimer(L"gui", nullptr);
  const ProbePtrT widget = MakeProbe(L"w", nullptr);
};

TEST_F(ChangeEffectTest, PositionMovesLinearlyAfterTheDelayThenDies) {
  // Target offset (100, 0) over 1000 ms after a 500 ms delay. Attached at 200, it starts at 700
  // and ends at 1700: at 1200 it is 500/1000 of the way, so 50 px.
  const EffectPtrT effect = new CPositionChangeEffect({100, 0}, 1000, 500, parent);
  RunTo(200);  // attached later: the delay counts from here
  widget->AddEffect(effect);
  const struct {
    double at;
    misc::FloatVector offset;
    bool dead;
  } steps[] = {{700, {0, 0}, false},   {1200, {50, 0}, false}, {1600, {90, 0}, false},
               {1700, {100, 0}, true}, {2500, {100, 0}, true}};
  for (const auto& s : steps) {
    RunTo(s.at);
    EXPECT_EQ(widget->GetOffset(), s.offset) << s.at;
    EXPECT_EQ(effect->IsDead(), s.dead) << s.at;
  }
}

TEST_F(ChangeEffectTest, ColourChannelsAreTruncatedAndPausingFreezesTheFade) {
  // Fades toward all zero over 1000 ms with no delay; the halfway value of 127 shows each channel
  // starts at 255.
  const EffectPtrT effect = new CColorChangeEffect(graphics::Color(0, 0, 0, 0), 1000, 0, parent);
  widget->AddEffect(effect);
  RunTo(500);
  EXPECT_EQ(widget->GetColor(), graphics::Color(127, 127, 127, 127));
  // Pausing the parent timer freezes the effect, so the 4500 ms that pass are not counted.
  parent->Pause(true);
  RunTo(5000);
  EXPECT_EQ(widget->GetColor(), graphics::Color(127, 127, 127, 127));
  parent->Pause(false);
  // 250 ms after resuming, 750 ms have counted in all: 255 * 0.25 = 63.75, truncated to 63.
  RunTo(5250);
  EXPECT_EQ(widget->GetColor(), graphics::Color(63, 63, 63, 63)) << "no jump after the pause";
  RunTo(5500);
  EXPECT_EQ(widget->GetColor(), graphics::Color(0, 0, 0, 0));
  EXPECT_TRUE(effect->IsDead());
}

// A script that destroys the parent timer halfway takes the effects' clock with it: they end
// where they were going, rather than going back to their start and living on.
TEST_F(ChangeEffectTest, EffectsWhoseTimerWentWithTheParentEndAtTheirTarget) {
  const EffectPtrT move = new CPositionChangeEffect({100, 0}, 1000, 0, parent);
  const EffectPtrT fade = new CColorChangeEffect(graphics::Color(0, 0, 0, 0), 1000, 0, parent);
  widget->AddEffect(move);
  widget->AddEffect(fade);
  RunTo(500);
  EXPECT_EQ(widget->GetOffset(), misc::FloatVector(50, 0));
  // The effects' timer is destroyed with the parent halfway through, at 50 px.
  parent->Destroy();
  RunTo(600);
  EXPECT_EQ(widget->GetOffset(), misc::FloatVector(100, 0));
  EXPECT_EQ(widget->GetColor(), graphics::Color(0, 0, 0, 0));
  EXPECT_TRUE(move->IsDead() && fade->IsDead());
}

TEST_F(ChangeEffectTest, ZeroDurationAndFlagsApplyAtTheFirstUpdateAfterTheDelay) {
  const EffectPtrT move = new CPositionChangeEffect({7, 8}, 0, 300, parent);
  // Hidden with a 300 ms delay, next to a move with zero duration and the same delay.
  const EffectPtrT hide = new CFlagsChangeEffect(CBaseWidget::FlagHidden, true, 300, parent);
  widget->AddFlags(CBaseWidget::FlagDisabled);
  // With no delay, clearing FlagDisabled already shows at the first update, at 200.
  const EffectPtrT enable = new CFlagsChangeEffect(CBaseWidget::FlagDisabled, false, 0, parent);
  widget->AddEffect(move);
  widget->AddEffect(hide);
  widget->AddEffect(enable);
  RunTo(200);
  EXPECT_EQ(widget->GetFlags(), 0);
  EXPECT_EQ(widget->GetOffset(), misc::FloatVector(0, 0));
  RunTo(300);
  EXPECT_EQ(widget->GetFlags(), CBaseWidget::FlagHidden);
  EXPECT_EQ(widget->GetOffset(), misc::FloatVector(7, 8));
  EXPECT_TRUE(move->IsDead() && hide->IsDead() && enable->IsDead());

  // A script calling InitWidget again restarts the wait, it does not double the delay.
  const EffectPtrT again = new CFlagsChangeEffect(CBaseWidget::FlagHidden, false, 100, parent);
  // Calling InitWidget twice sets the 100 ms wait once, counted from 300, so the flag clears by
  // 400.
  again->InitWidget(*widget);
  again->InitWidget(*widget);
  widget->AddEffect(again);
  RunTo(400);
  EXPECT_EQ(widget->GetFlags(), 0);
}

TEST_F(ChangeEffectTest, AnEffectAttachedAfterItsTimerWentEndsAtOnce) {
  const EffectPtrT effect = new CColorChangeEffect(graphics::Color(0, 0, 0), 100, 0, parent);
  // The timer is removed before the effect is attached, so the effect has no clock to run on.
  manager.RemoveTimer(parent);
  widget->AddEffect(effect);
  RunTo(1000);
  EXPECT_TRUE(effect->IsDead());
  EXPECT_EQ(widget->GetColor(), graphics::Color(0, 0, 0));
}

}  // namespace
}  // namespace tarn::gui::test
