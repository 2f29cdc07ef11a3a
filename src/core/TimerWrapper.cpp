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
  // The copy goes under the source's parent, so it pauses and runs with what the source does.
  // It is made before the held timer is removed: when the source lies inside the held timer's
  // subtree, the copy goes under the held timer's parent instead, so that it survives.
  CTimer* parent = source ? source->GetParent() : nullptr;
  for (CTimer* ancestor = parent; held && ancestor; ancestor = ancestor->GetParent()) {
    if (ancestor == held) parent = held->GetParent();
  }
  CTimer* copy = source ? source->Clone(parent) : nullptr;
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
