#pragma once
// Owning holder of one timer: resetting or destroying the holder removes the timer and
// its subtree. Copying a holder clones its timer, so two holders never share one.
#include <memory>

#include "core/Timer.h"

namespace tarn::core {

class CTimerWrapper {
 public:
  CTimerWrapper() = default;
  explicit CTimerWrapper(CTimer* timer) { Reset(timer); }
  CTimerWrapper(const CTimerWrapper& other) { *this = other; }
  CTimerWrapper(CTimerWrapper&& other) noexcept;
  CTimerWrapper& operator=(const CTimerWrapper& other);
  CTimerWrapper& operator=(CTimerWrapper&& other) noexcept;
  ~CTimerWrapper() { Reset(); }

  // Destroys the held timer, then holds timer.
  void Reset(CTimer* timer = nullptr);
  // The held timer; null when none is held or it was removed together with an ancestor.
  CTimer* Get() const { return m_Life.expired() ? nullptr : m_Timer; }
  CTimer* operator->() const { return Get(); }

 private:
  CTimer* m_Timer = nullptr;
  // Tells whether m_Timer still exists, even after its memory went to a new timer.
  std::weak_ptr<CTimer> m_Life;
};

}  // namespace tarn::core
