#pragma once
// The common part of the effects that change one widget property after a delay: a timer
// of its own under a parent timer (so pausing or scaling the parent does the same to the
// effect) and the start time, fixed when the effect is attached.
#include "core/TimerWrapper.h"
#include "gui/Effect.h"

namespace tarn::gui {

class CChangeEffect : public CEffect {
 public:
  ~CChangeEffect() override;

  // Fixes the start time: now + delay.
  void InitWidget(CBaseWidget& widget) override;

  // Milliseconds on the effect's own timer: 0 when it never had one; without end once the timer
  // went with an ancestor (a script destroyed the parent timer), so that the effect finishes at
  // its target rather than going back to its start and living on.
  float GetNow() const;
  float GetStartTime() const { return m_StartTime; }

 protected:
  // parentTimer null: the root of the application's time manager.
  CChangeEffect(float delay, core::CTimer* parentTimer);

 private:
  float m_Delay;
  // The delay until attached, then now + delay.
  float m_StartTime;
  core::CTimerWrapper m_Timer;
  bool m_Timed = false;  // the effect was given a timer
};

}  // namespace tarn::gui
