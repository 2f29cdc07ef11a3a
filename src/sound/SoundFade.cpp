/*
 * Computes a linear fade from a child timer of its own. Each Step returns the share of the total
 * due since the previous step, so the steps add up to the total, and pausing the fade pauses that
 * timer.
 */
#include "sound/SoundFade.h"

#include <algorithm>

namespace tarn::sound {

CSoundFade::CSoundFade(core::CTimer* parent, float total, float duration, float delay)
    : m_Timer(parent ? parent->AttachTimer(std::wstring()) : nullptr),
      m_Start(Now() + delay),
      m_End(m_Start + std::max(duration, 0.0f)),
      m_Last(m_Start),
      m_Total(total),
      m_Active(true) {}

float CSoundFade::Now() const {
  core::CTimer* timer = m_Timer.Get();
  return timer ? timer->GetTime() : 0.0f;
}

float CSoundFade::Step() {
  if (!m_Active) return 0.0f;
  const float now = Now();
  if (now < m_Start) {
    m_Last = now;
    return 0.0f;
  }
  if (!(m_End > m_Start)) {
    const float due = m_Applied ? 0.0f : m_Total;
    m_Applied = true;
    m_Last = now;
    return due;
  }
  const float upto = now >= m_End ? m_End : now;
  // Example: a total of 10 over 100 ms starting at 0, stepped at 30 and 80, gives 3 and 5; a step
  // at 150 is cut at m_End and gives 2.
  const float done = std::max(m_Last >= m_Start ? upto - m_Last : upto - m_Start, 0.0f);
  m_Last = now;
  return m_Total * done / (m_End - m_Start);
}

bool CSoundFade::IsOver() const {
  if (!m_Active) return true;
  return m_End > m_Start ? m_End <= m_Last : m_Applied;
}

void CSoundFade::Pause(bool pause) {
  if (core::CTimer* timer = m_Timer.Get()) timer->Pause(pause);
}

}  // namespace tarn::sound
