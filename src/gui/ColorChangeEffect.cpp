/*
 * Captures the widget's colour on attachment, then on each update blends it toward the target by
 * the time elapsed, ending on the target.
 */
#include "gui/ColorChangeEffect.h"

#include "gui/BaseWidget.h"

namespace tarn::gui {
CColorChangeEffect::CColorChangeEffect(const graphics::Color& target, float duration, float delay,
                                       core::CTimer* parentTimer)
    : CChangeEffect(delay, parentTimer), m_Target(target), m_Duration(duration) {}

CColorChangeEffect::~CColorChangeEffect() = default;

void CColorChangeEffect::InitWidget(CBaseWidget& widget) {
  m_Start = widget.GetColor();
  CChangeEffect::InitWidget(widget);
}

void CColorChangeEffect::UpdateWidget(CBaseWidget& widget) {
  const float t = GetNow();
  const float start = GetStartTime();
  // Example: start 1000, duration 500 and time 1250 give a blend factor of 0.5; from 1500 on the
  // colour is the target and the effect is dead. A zero duration jumps straight to the target.
  if (t >= start + m_Duration) {
    widget.SetColor(m_Target);
    SetDead(true);
  } else if (m_Duration != 0.0f && t >= start) {
    widget.SetColor(graphics::BlendColors(m_Start, m_Target, (t - start) / m_Duration));
  }
}

}  // namespace tarn::gui
