#include "core/FpsLimiter.h"

#include <chrono>

namespace tarn::core {

CFpsLimiter& CFpsLimiter::Instance() {
  static CFpsLimiter limiter;
  return limiter;
}

void CFpsLimiter::SetFps(unsigned fps) {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Period.store(fps == 0 ? 0 : 1000 / fps);
  }
  if (m_Period.load() != 0 && (m_SteppedClock == nullptr || m_Paced)) {
    if (!m_Tick) m_Tick = std::make_unique<platform::CAutoResetEvent>();
    if (!m_Thread.joinable()) m_Thread = std::thread(&CFpsLimiter::Run, this);
    return;
  }
  m_Wake.notify_all();
  if (m_Thread.joinable()) m_Thread.join();
  m_Tick.reset();
}

void CFpsLimiter::SetSteppedClock(platform::CManualClock* clock, bool paced) {
  const unsigned period = m_Period.load();
  SetFps(0);
  m_SteppedClock = clock;
  m_Paced = paced;
  if (period != 0) SetFps(1000 / period);
}

void CFpsLimiter::WaitFrame() {
  if (m_Tick) m_Tick->Wait();
  if (m_SteppedClock) {
    // Unpaced, a stepped frame still lasts one frame of the default rate: time never stands still.
    const unsigned period = m_Period.load();
    m_SteppedClock->Advance(period != 0 ? period : kUnpacedSteppedFrame);
  }
}

void CFpsLimiter::Run() {
  using Clock = std::chrono::steady_clock;
  auto next = Clock::now();
  std::unique_lock<std::mutex> lock(m_Mutex);
  for (;;) {
    const unsigned period = m_Period.load();
    if (period == 0) break;
    // Deadlines step by the period so the tick rate does not drift; after a stall the
    // schedule restarts from now instead of catching up.
    const auto now = Clock::now();
    next += std::chrono::milliseconds(period);
    if (next < now) next = now + std::chrono::milliseconds(period);
    if (m_Wake.wait_until(lock, next, [this] { return m_Period.load() == 0; })) break;
    m_Tick->Set();
  }
}

}  // namespace tarn::core
