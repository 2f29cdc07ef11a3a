#pragma once
// A linear change spread over time, read off a timer of its own under the audio
// manager's timer, so that it pauses with the game and with its sound.
#include "core/TimerWrapper.h"

namespace tarn::sound {

class CSoundFade {
 public:
  // An empty fade: nothing to change.
  CSoundFade() = default;
  // total spread over duration ms, beginning delay ms from now (a negative duration
  // counts as 0). Without a parent timer the fade sees a clock that stands at 0.
  CSoundFade(core::CTimer* parent, float total, float duration, float delay);

  bool IsEmpty() const { return !m_Active; }
  // The part of the change due since the previous step. A fade of length 0 gives its
  // whole change at the first step at or after its start.
  float Step();
  bool IsOver() const;
  void Pause(bool pause);

 private:
  float Now() const;

  core::CTimerWrapper m_Timer;
  float m_Start = 0.0f;
  float m_End = 0.0f;
  float m_Last = 0.0f;
  float m_Total = 0.0f;
  bool m_Active = false;
  bool m_Applied = false;  // a fade of length 0 has given its change
};

}  // namespace tarn::sound
