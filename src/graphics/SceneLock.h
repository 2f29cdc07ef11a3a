#pragma once
// The lock that keeps device work apart: held by the renderer for a whole scene and for device
// set-up and release, and taken by surface creation, uploads and read-backs on any thread.
// Re-entrant for its owner, which can ask how deep it holds it.
#include <atomic>
#include <mutex>
#include <thread>

namespace tarn::graphics {

class CSceneLock {
 public:
  void lock() {
    m_Mutex.lock();
    m_Owner.store(std::this_thread::get_id(), std::memory_order_relaxed);
    ++m_Depth;
  }
  void unlock() {
    if (--m_Depth == 0) {
      m_Owner.store(std::thread::id(), std::memory_order_relaxed);
    }
    m_Mutex.unlock();
  }
  // How many times the calling thread holds the lock (0 when it does not).
  int HeldByCaller() const {
    return m_Owner.load(std::memory_order_relaxed) == std::this_thread::get_id() ? m_Depth : 0;
  }

 private:
  std::recursive_mutex m_Mutex;
  std::atomic<std::thread::id> m_Owner{};
  int m_Depth = 0;
};

// The process's one scene lock.
CSceneLock& GetSceneLock();

}  // namespace tarn::graphics
