#include "core/TimerWrapper.h"

#include <utility>

#include "core/TimeManager.h"

namespace tarn::core {

CTimerWrapper::CTimerWrapper(CTimerWrapper&& other) noexcept
    : m_Timer(std::exchange(other.m_Timer, nullptr)), m_Life(std::move(other.m_Life)) {}

CTimerWrapper& CTimerWrapper::operator=(const CTimerWrapper& other) {
  if (this == &other) return *this;
  CTimer* held = Get();
  CTimer* source = other.Get();
  // Clone before removing the held timer: the source may lie inside its subtree, and
  // the copy goes under the held timer's parent so that it survives the removal.
  CTimer* copy = source ? source->Clone(held ? held->GetParent() : nullptr) : nullptr;
  Reset(copy);
  return *this;
}

CTimerWrapper& CTimerWrapper::operator=(CTimerWrapper&& other) noexcept {
  if (this == &other) return *this;
  Reset();
  m_Timer = std::exchange(other.m_Timer, nullptr);
  m_Life = std::move(other.m_Life);
  return *this;
}

void CTimerWrapper::Reset(CTimer* timer) {
  if (CTimer* held = Get()) held->Destroy();
  m_Timer = timer;
  m_Life = timer ? timer->GetTimeManager().Track(timer) : std::weak_ptr<CTimer>();
}

}  // namespace tarn::core
