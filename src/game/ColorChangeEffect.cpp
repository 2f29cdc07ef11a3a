#include "game/ColorChangeEffect.h"

#include "game/EffectClock.h"
#include "gui/BaseWidget.h"

namespace game {

using tarn::graphics::Color;
using tarn::gui::CBaseWidget;

CColorChangeEffect::CColorChangeEffect(const Color& target, float duration, float delay)
    : m_Target(target.Alpha & 0xFF, target.Red & 0xFF, target.Green & 0xFF, target.Blue & 0xFF),
      m_StartTime(delay),
      m_Duration(duration) {}

void CColorChangeEffect::InitWidget(CBaseWidget& widget) {
  m_Start = widget.GetColor();
  m_StartTime += EffectNow();
}

void CColorChangeEffect::UpdateWidget(CBaseWidget& widget) {
  const float now = EffectNow();
  if (now >= m_StartTime + m_Duration) {
    widget.SetColor(m_Target);
    SetDead(true);
  } else if (m_Duration != 0.0f && now >= m_StartTime) {
    widget.SetColor(tarn::graphics::BlendColors(m_Start, m_Target, (now - m_StartTime) / m_Duration));
  }
}

}  // namespace game
