#include "core/FpsLimiter.h"

#include <gtest/gtest.h>

#include <chrono>

#include "platform/Event.h"

namespace tarn::core {
using namespace std::chrono_literals;

TEST(AutoResetEventTest, SetsBeforeAWaitCollapseIntoOne) {
  platform::CAutoResetEvent event;
  event.Set();
  event.Set();
  EXPECT_TRUE(event.WaitFor(0ms));
  EXPECT_FALSE(event.WaitFor(0ms));
}

TEST(FpsLimiterTest, PeriodFollowsTheFrameRate) {
  CFpsLimiter limiter;
  limiter.SetFps(2000);
  EXPECT_EQ(limiter.GetPeriod(), 0u);
  EXPECT_FALSE(limiter.IsRunning());
  limiter.WaitFrame();  // pacing off: returns at once

  limiter.SetFps(60);
  EXPECT_EQ(limiter.GetPeriod(), 16u);
  EXPECT_TRUE(limiter.IsRunning());
  limiter.WaitFrame();
  limiter.SetFps(500);
  EXPECT_EQ(limiter.GetPeriod(), 2u);
  limiter.WaitFrame();

  limiter.Stop();
  EXPECT_EQ(limiter.GetPeriod(), 0u);
  EXPECT_FALSE(limiter.IsRunning());
  limiter.WaitFrame();
}

TEST(FpsLimiterTest, DestroyingARunningPacerJoinsItsThread) {
  CFpsLimiter limiter;
  limiter.SetFps(1);  // a one-second sleep that the stop must cut short
}

// A headless run: every frame moves the clock by one period, with no thread and no waiting.
TEST(FpsLimiterTest, ASteppedClockAdvancesOnePeriodPerFrame) {
  CFpsLimiter limiter;
  platform::CManualClock clock;
  limiter.SetFps(60);
  limiter.SetSteppedClock(&clock);
  EXPECT_FALSE(limiter.IsRunning());
  EXPECT_EQ(limiter.GetPeriod(), 16u);
  limiter.WaitFrame();
  limiter.WaitFrame();
  EXPECT_EQ(clock.Milliseconds(), 32.0);
  limiter.SetFps(20);
  limiter.WaitFrame();
  EXPECT_EQ(clock.Milliseconds(), 82.0);
  EXPECT_FALSE(limiter.IsRunning());
  limiter.SetSteppedClock(nullptr);
  EXPECT_TRUE(limiter.IsRunning());
  EXPECT_EQ(clock.Milliseconds(), 82.0);
}

// A script that switches pacing off (LimitFPS(0), or a rate above 1000) must not stop the time
// of a headless run or a recording: each frame still moves the clock by one default frame.
TEST(FpsLimiterTest, ASteppedClockKeepsMovingWithPacingOff) {
  for (const unsigned fps : {0u, 2000u}) {
    CFpsLimiter limiter;
    platform::CManualClock clock;
    limiter.SetSteppedClock(&clock);
    limiter.SetFps(fps);
    EXPECT_EQ(limiter.GetPeriod(), 0u);
    limiter.WaitFrame();
    limiter.WaitFrame();
    EXPECT_EQ(clock.Milliseconds(), 32.0) << "fps " << fps;
    limiter.SetSteppedClock(nullptr);
  }
}

// A recording in a window: the clock still moves one period per frame, and the frames keep
// to real time (a frame waits for its tick).
TEST(FpsLimiterTest, APacedSteppedClockWaitsForEachTick) {
  CFpsLimiter limiter;
  platform::CManualClock clock;
  limiter.SetFps(50);
  limiter.SetSteppedClock(&clock, true);
  EXPECT_TRUE(limiter.IsRunning());
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 3; ++i) limiter.WaitFrame();
  EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms);
  EXPECT_EQ(clock.Milliseconds(), 60.0);
  limiter.SetSteppedClock(nullptr);
}

}  // namespace tarn::core
