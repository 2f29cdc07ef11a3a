#pragma once
// A hand-stepped time manager that clip objects take their timers from.
#include <gtest/gtest.h>

#include "clips/AnimTimers.h"
#include "core/TimeManager.h"
#include "platform/Clock.h"

namespace tarn::misc::anim::test {

class AnimFixture : public testing::Test {
 protected:
  AnimFixture() { SetTimeManager(&timeManager); }
  ~AnimFixture() override { SetTimeManager(nullptr); }

  // Advances the clock by ms and runs one frame of the timers.
  void Frame(double ms) {
    clock.Advance(ms);
    timeManager.Update();
  }

  platform::CManualClock clock{1000.0};
  core::CTimeManager timeManager{clock};
};

}  // namespace tarn::misc::anim::test
