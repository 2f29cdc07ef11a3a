#pragma once
// The frame pacer: a thread that sets an auto-reset event once per period, so the main
// loop runs at most one update per tick. Ticks missed while a frame works collapse
// into one, so a slow frame is followed by at most one immediate frame.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/Clock.h"
#include "platform/Event.h"

namespace tarn::core {

class CFpsLimiter {
 public:
  CFpsLimiter() = default;
  ~CFpsLimiter() { Stop(); }
  CFpsLimiter(const CFpsLimiter&) = delete;
  CFpsLimiter& operator=(const CFpsLimiter&) = delete;

  // The process-wide pacer.
  static CFpsLimiter& Instance();

  // Period := 1000 / fps ms; a period of 0 (fps 0 or above 1000) stops pacing and
  // joins the thread.
  void SetFps(unsigned fps);
  void Stop() { SetFps(0); }
  // Waits for the next tick; returns at once while pacing is off.
  void WaitFrame();
  unsigned GetPeriod() const { return m_Period.load(); }
  // The milliseconds a stepped frame lasts while pacing is off (fps 0 or above 1000).
  static constexpr unsigned kUnpacedSteppedFrame = 1000 / 60;

  // Steps the clock by one period per WaitFrame (null: real pacing again). Headless runs so
  // advance by exactly one frame per frame, as fast as they can; paced, WaitFrame also waits
  // for the tick, so that a window played by a person keeps its real speed while its time
  // moves as a headless run's does.
  void SetSteppedClock(platform::CManualClock* clock, bool paced = false);
  bool IsRunning() const { return m_Thread.joinable(); }

 private:
  void Run();

  std::atomic<unsigned> m_Period{0};
  platform::CManualClock* m_SteppedClock = nullptr;
  bool m_Paced = false;
  std::unique_ptr<platform::CAutoResetEvent> m_Tick;
  std::thread m_Thread;
  // Lets a stop wake the thread at once instead of after its sleep.
  std::mutex m_Mutex;
  std::condition_variable m_Wake;
};

}  // namespace tarn::core
