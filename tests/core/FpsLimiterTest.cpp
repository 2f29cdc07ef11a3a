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

}  // namespace tarn::core
