#pragma once
// An auto-reset event: Set wakes one waiter, or the next one to wait when nobody
// waits; any number of Sets before a wait count as one.
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace tarn::platform {

class CAutoResetEvent {
 public:
  void Set();
  // Waits until the event is set, then resets it.
  void Wait();
  // As Wait, giving up after the time-out; true when the event was set.
  bool WaitFor(std::chrono::milliseconds timeout);

 private:
  std::mutex m_Mutex;
  std::condition_variable m_Signal;
  bool m_Set = false;
};

}  // namespace tarn::platform
