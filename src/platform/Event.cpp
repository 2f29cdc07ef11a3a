/*
 * Implements the auto-reset event with one flag guarded by a mutex and a condition variable.
 */
#include "platform/Event.h"

namespace tarn::platform {

void CAutoResetEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Set = true;
  }
  m_Signal.notify_one();
}

void CAutoResetEvent::Wait() {
  std::unique_lock<std::mutex> lock(m_Mutex);
  // The predicate lets a Set made before Wait pass at once and absorbs spurious wakeups.
  m_Signal.wait(lock, [this] { return m_Set; });
  m_Set = false;
}

bool CAutoResetEvent::WaitFor(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(m_Mutex);
  if (!m_Signal.wait_for(lock, timeout, [this] { return m_Set; })) return false;
  m_Set = false;
  return true;
}

}  // namespace tarn::platform
