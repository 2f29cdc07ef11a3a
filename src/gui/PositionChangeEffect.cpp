/*
 * Animates a widget's offset in a straight line to a target. The offset is captured at attachment,
 * nothing happens until the delay's start time, and the effect marks itself dead once the duration
 * has passed.
 */
#include "gui/PositionChangeEffect.h"

#include "gui/BaseWidget.h"

namespace tarn::gui {

CPositionChangeEffect::CPositionChangeEffect(const misc::FloatVector& target, float duration,
                                             float delay, core::CTimer* parentTimer)
    : CChangeEffect(delay, parentTimer), m_Target(target), m_Duration(duration) {}

CPositionChangeEffect::~CPositionChangeEffect() = default;

void CPositionChangeEffect::InitWidget(CBaseWidget& widget) {
  // The start offset is taken before the base setup, from wherever the widget sits when the effect
  // attaches.
  m_Start = widget.GetOffset();
  CChangeEffect::InitWidget(widget);
}

void CPositionChangeEffect::UpdateWidget(CBaseWidget& widget) {
  const float t = GetNow();
  const float start = GetStartTime();
  // A zero duration jumps straight to the target once the start time is reached.
  if (t >= start + m_Duration) {
    widget.SetOffset(m_Target.X, m_Target.Y);
    Finish();
  } else if (m_Duration != 0.0f && t >= start) {
    // k runs from 0 to 1. For example, halfway through a 2-second move, k = 0.5, and x is midway
    // between start and target.
    const float k = (t - start) / m_Duration;
    widget.SetOffset(m_Start.X + (m_Target.X - m_Start.X) * k,
                     m_Start.Y + (m_Target.Y - m_Start.Y) * k);
  }
}

void CPositionChangeEffect::Finish() { SetDead(true); }

}  // namespace tarn::gui
