/*
 * Serves the process-wide clock, which is the steady clock unless another is installed, and turns
 * any clock's milliseconds into a wrapping 32-bit tick.
 */
#include "platform/Clock.h"

#include <chrono>
#include <cmath>

namespace tarn::platform {

double CSteadyClock::Milliseconds() const {
  using Ms = std::chrono::duration<double, std::milli>;
  return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

namespace {
// Null means no clock is installed.
const IClock* g_ProcessClock = nullptr;
}  // namespace

const IClock& SteadyClock() {
  static const CSteadyClock clock;
  return g_ProcessClock ? *g_ProcessClock : clock;
}

void SetProcessClock(const IClock* clock) { g_ProcessClock = clock; }

bool HasProcessClock() { return g_ProcessClock != nullptr; }

std::uint32_t TickCount(const IClock& clock) {
  const double ms = std::floor(clock.Milliseconds());
  if (!(ms > 0.0)) return 0;  // also NaN
  // The count wraps modulo 2^32: a reading of 4294967297.5 ms floors to 4294967297 and gives tick
  // 1.
  return static_cast<std::uint32_t>(std::fmod(ms, 4294967296.0));
}

}  // namespace tarn::platform
