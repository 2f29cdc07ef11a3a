#pragma once
// Monotonic time in milliseconds, behind an interface so that time-dependent code can
// be stepped by hand in tests.
#include <cstdint>

namespace tarn::platform {

class IClock {
 public:
  virtual ~IClock() = default;
  // Milliseconds since an arbitrary fixed origin; never goes backwards.
  virtual double Milliseconds() const = 0;
};

// The system's monotonic clock (std::chrono::steady_clock).
class CSteadyClock final : public IClock {
 public:
  double Milliseconds() const override;
};

// A clock that moves only when told to.
class CManualClock final : public IClock {
 public:
  explicit CManualClock(double start = 0.0) : m_Now(start) {}
  double Milliseconds() const override { return m_Now; }
  void Advance(double milliseconds) { m_Now += milliseconds; }
  void Set(double milliseconds) { m_Now = milliseconds; }

 private:
  double m_Now;
};

// The process-wide clock: the steady clock, or the clock installed by SetProcessClock.
const IClock& SteadyClock();
// Replaces the process-wide clock (null restores the steady clock). A headless run steps
// a manual clock by one frame period per frame, so that its timing repeats exactly.
// Install it before anything reads the clock: objects keep the clock they were built with.
void SetProcessClock(const IClock* clock);
// True while a clock installed by SetProcessClock stands in for the steady clock.
bool HasProcessClock();

// Milliseconds of the clock as a wrapping 32-bit tick count; compare two ticks only
// through their unsigned difference.
std::uint32_t TickCount(const IClock& clock);

}  // namespace tarn::platform
