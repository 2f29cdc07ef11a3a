/*
 * Drives a tree of timers through a manager that reads a manual clock on each Update and passes
 * the elapsed milliseconds, clamped to 500 per frame, from the root down to its descendants. A
 * paused timer stops its whole subtree, and the manager's pauses nest by count. Timer IDs must be
 * unique unless empty, and removing a timer removes its subtree. The holder class copies a timer
 * with its subtree and state, and reads null once its timer or the manager is gone.
 */
#include <gtest/gtest.h>

#include "core/TimeManager.h"
#include "core/TimerWrapper.h"
#include "platform/Clock.h"

namespace tarn::core {

class TimerTest : public ::testing::Test {
 protected:
  // Advances the clock and runs one frame.
  void Frame(double ms) {
    m_Clock.Advance(ms);
    m_Manager.Update();
  }

  // Starting at 1000 ms shows that the first Update measures from the manager's construction: a 40
  // ms frame reads 40, not 1040.
  platform::CManualClock m_Clock{1000.0};
  // Declared after m_Clock because members are built in declaration order and the manager takes
  // the clock.
  CTimeManager m_Manager{m_Clock};
  CTimer* m_Root = m_Manager.GetRootTimer();
};

TEST_F(TimerTest, FirstUpdateCountsFromConstructionAndTheClampLimitsLongFrames) {
  Frame(40.0);
  EXPECT_FLOAT_EQ(m_Root->GetTime(), 40.0f);
  EXPECT_FLOAT_EQ(m_Manager.GetTime(), 40.0f);
  // The 2000 ms frame is clamped to 500, so the root reads 40 + 500 = 540.
  Frame(2000.0);
  EXPECT_FLOAT_EQ(m_Root->GetFrameDelta(), 500.0f);
  EXPECT_FLOAT_EQ(m_Root->GetTime(), 540.0f);
  Frame(16.0);
  EXPECT_FLOAT_EQ(m_Root->GetFrameDelta(), 16.0f);
}

TEST_F(TimerTest, FrameDeltasStayExactAfterHoursOfPlay) {
  // At ten hours, 36,000,000 ms, floats are 4 ms apart, so an exact 0.25 ms delta shows the frame
  // was not taken as a difference of float readings.
  m_Clock.Advance(10.0 * 3600.0 * 1000.0);
  m_Manager.Update();
  Frame(0.25);
  EXPECT_FLOAT_EQ(m_Root->GetFrameDelta(), 0.25f);
}

// A timer that has run for days still moves on by every frame: frames of a sixtieth of a
// second are not rounded down to the steps of a large time, nor lost in them.
TEST_F(TimerTest, TimersKeepPaceAfterDaysOfPlay) {
  struct Case {
    float start;
    double frame;
  };
  // Floats are 4 ms apart at the first start and 32 ms apart at the second, so a 16 ms frame added
  // straight to a float time there would be rounded.
  for (const Case& c : {Case{10.0f * 3600.0f * 1000.0f, 1000.0 / 60.0}, Case{100.0f * 3600.0f * 1000.0f, 16.0}}) {
    SCOPED_TRACE(c.start);
    m_Root->SetTime(c.start);
    for (int i = 0; i < 600; ++i) Frame(c.frame);
    // 600 frames add 10,000 and 9,600 ms; 64 ms is two float steps at the larger start.
    EXPECT_NEAR(m_Root->GetTime() - c.start, 600 * c.frame, 64.0);
  }
}

TEST_F(TimerTest, NestedManagerPausesKeepPausedTimeAway) {
  CTimer* t = m_Manager.AttachTimer(L"t", nullptr);
  m_Manager.Pause(true);
  m_Manager.Pause(true);
  Frame(100.0);
  // One resume leaves one pause, so this 100 ms frame is lost too.
  m_Manager.Pause(false);
  Frame(100.0);
  EXPECT_TRUE(m_Root->IsPaused());
  EXPECT_FLOAT_EQ(t->GetTime(), 0.0f);
  EXPECT_FLOAT_EQ(t->GetFrameDelta(), 0.0f);
  // The 300 ms passing before the last resume is left out as well: afterwards only the 10 ms frame
  // counts.
  m_Clock.Advance(300.0);
  m_Manager.Pause(false);
  Frame(10.0);
  EXPECT_FLOAT_EQ(t->GetTime(), 10.0f);
  m_Manager.Pause(false);  // resuming a running timer does nothing
  m_Manager.Pause(true);
  EXPECT_TRUE(m_Root->IsPaused());
}

TEST_F(TimerTest, ScalesChainDownTheTreeAndAPausedTimerStopsItsSubtree) {
  CTimer* half = m_Manager.AttachTimer(L"half", nullptr);
  // SetK(0.5) on half and on quarter gives 50 and 25 from 100 ms; plain keeps its default and
  // matches quarter's 25.
  half->SetK(0.5f);
  CTimer* quarter = half->AttachTimer(L"quarter");
  quarter->SetK(0.5f);
  CTimer* plain = quarter->AttachTimer(L"");
  Frame(100.0);
  EXPECT_FLOAT_EQ(half->GetTime(), 50.0f);
  EXPECT_FLOAT_EQ(quarter->GetTime(), 25.0f);
  EXPECT_FLOAT_EQ(plain->GetTime(), 25.0f);
  EXPECT_EQ(half->GetChildTimer(L"quarter"), quarter);
  EXPECT_EQ(plain->GetParent(), quarter);

  half->Pause(true);
  Frame(100.0);
  EXPECT_FLOAT_EQ(plain->GetTime(), 25.0f);
  EXPECT_FLOAT_EQ(plain->GetFrameDelta(), 0.0f);
  EXPECT_FLOAT_EQ(m_Root->GetTime(), 200.0f);
}

TEST_F(TimerTest, DuplicateIdsAreRefusedAndEmptyIdsNeverAre) {
  EXPECT_NE(m_Manager.AttachTimer(L"x", nullptr), nullptr);
  EXPECT_EQ(m_Manager.AttachTimer(L"x", nullptr), nullptr);
  // Empty IDs never clash, and GetTimer never finds one.
  EXPECT_NE(m_Manager.AttachTimer(L"", nullptr), m_Manager.AttachTimer(L"", nullptr));
  EXPECT_EQ(m_Manager.GetTimer(L""), nullptr);
}

TEST_F(TimerTest, RemovingATimerRemovesItsSubtreeAndFreesTheirIds) {
  CTimer* a = m_Manager.AttachTimer(L"a", nullptr);
  CTimer* b = m_Manager.AttachTimer(L"b", a);
  m_Manager.AttachTimer(L"c", b);
  // Destroy removes a with b and c below it, dropping all three IDs and a's entry under the root.
  a->Destroy();
  for (const wchar_t* id : {L"a", L"b", L"c"}) EXPECT_EQ(m_Manager.GetTimer(id), nullptr) << id;
  EXPECT_EQ(m_Root->GetChildTimer(L"a"), nullptr);
  m_Manager.RemoveTimer(a);  // a second removal does nothing
  m_Manager.RemoveTimer(m_Root);
  EXPECT_EQ(m_Manager.GetRootTimer(), m_Root);
  EXPECT_NE(m_Manager.AttachTimer(L"c", nullptr), nullptr);
  Frame(10.0);
}

TEST_F(TimerTest, CopyingAHolderClonesItsSubtreeAndState) {
  CTimerWrapper original(m_Manager.AttachTimer(L"named", nullptr));
  original->AttachTimer(L"child")->SetK(3.0f);
  Frame(20.0);
  original->Pause(true);
  original->SetK(2.0f);

  // The copy is a new timer under the same parent with the source's time, scale and pause, but an
  // empty ID, as IDs must be unique.
  CTimerWrapper copy(original);
  ASSERT_NE(copy.Get(), nullptr);
  ASSERT_NE(copy.Get(), original.Get());
  EXPECT_TRUE(copy->GetId().empty());
  EXPECT_EQ(copy->GetParent(), m_Root);
  EXPECT_FLOAT_EQ(copy->GetTime(), 20.0f);
  EXPECT_FLOAT_EQ(copy->GetK(), 2.0f);
  EXPECT_TRUE(copy->IsPaused());

  copy->Pause(false);
  // Unpaused with scale 2, the copy reads 20 + 10 × 2 = 40; the paused original stays at 20.
  Frame(10.0);
  EXPECT_FLOAT_EQ(copy->GetTime(), 40.0f);
  EXPECT_FLOAT_EQ(original->GetTime(), 20.0f);

  CTimer* copied = copy.Get();
  copy = copy;
  EXPECT_EQ(copy.Get(), copied);
  copy.Reset();
  EXPECT_EQ(m_Root->GetChildTimer(L"named"), original.Get());
}

// A picture copied from the menu's to the scene's holder pauses with the menu, as the original.
TEST_F(TimerTest, AssigningAHolderPutsTheCopyUnderTheSourcesParent) {
  CTimer* menu = m_Manager.AttachTimer(L"menu", nullptr);
  CTimer* scene = m_Manager.AttachTimer(L"scene", nullptr);
  CTimerWrapper source(menu->AttachTimer(L""));
  CTimerWrapper target(scene->AttachTimer(L""));
  target = source;
  ASSERT_NE(target.Get(), nullptr);
  EXPECT_EQ(target->GetParent(), menu);
  menu->Pause(true);
  Frame(10.0);
  EXPECT_FLOAT_EQ(target->GetTime(), 0.0f);
}

TEST_F(TimerTest, AssigningAHolderFromATimerInsideItsOwnSubtree) {
  CTimerWrapper outer(m_Manager.AttachTimer(L"outer", nullptr));
  CTimerWrapper inner(outer->AttachTimer(L"inner"));
  inner->AttachTimer(L"leaf");
  inner->SetTime(7.0f);

  // The copy of inner is made before outer's old timer, and inner with it, is removed; it lands
  // under the root with time 7 and no ID.
  outer = inner;
  ASSERT_NE(outer.Get(), nullptr);
  EXPECT_EQ(outer->GetParent(), m_Root);
  EXPECT_FLOAT_EQ(outer->GetTime(), 7.0f);
  EXPECT_EQ(m_Manager.GetTimer(L"outer"), nullptr);
  EXPECT_EQ(m_Manager.GetTimer(L"inner"), nullptr);
  // The inner holder's timer went with its ancestor.
  EXPECT_EQ(inner.Get(), nullptr);
  Frame(5.0);
  EXPECT_FLOAT_EQ(outer->GetTime(), 12.0f);
}

TEST_F(TimerTest, AHolderNeverTouchesANewTimerThatReusesItsRemovedTimersMemory) {
  CTimerWrapper parent(m_Manager.AttachTimer(L"", nullptr));
  CTimerWrapper child(parent->AttachTimer(L""));
  parent.Reset();
  ASSERT_EQ(child.Get(), nullptr);
  // Fill the heap's free slots so that a new timer likely sits at the old address.
  std::vector<CTimer*> fresh;
  for (int i = 0; i < 64; ++i) fresh.push_back(m_Manager.AttachTimer(L"", nullptr));
  // Resetting the emptied holder leaves every fresh timer alone, even one at the old address: all
  // stay under the root and advance.
  child.Reset();
  for (CTimer* t : fresh) EXPECT_EQ(t->GetParent(), m_Root);
  Frame(1.0);
  for (CTimer* t : fresh) EXPECT_FLOAT_EQ(t->GetTime(), 1.0f);
}

TEST_F(TimerTest, HoldersOutlivingTheirManagerHoldNothing) {
  CTimerWrapper survivor;
  {
    // The manager is destroyed at the end of this block while survivor, declared outside, still
    // holds its timer.
    CTimeManager manager(m_Clock);
    survivor.Reset(manager.AttachTimer(L"", nullptr));
  }
  EXPECT_EQ(survivor.Get(), nullptr);
}

}  // namespace tarn::core
