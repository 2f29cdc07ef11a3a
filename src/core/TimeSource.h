#pragma once
// Milliseconds since start-up, read from a monotonic clock.
#include "platform/Clock.h"

namespace tarn::core {

class CTimeSource {
 public:
  explicit CTimeSource(const platform::IClock& clock) : m_Clock(clock) {}

  // Starts counting from now.
  void Init();
  // Milliseconds since Init.
  double GetTime() const { return m_Clock.Milliseconds() - m_StartTime; }
  void Release() {}

 private:
  const platform::IClock& m_Clock;
  double m_StartTime = 0.0;
};

}  // namespace tarn::core
