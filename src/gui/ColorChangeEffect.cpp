#include "gui/ColorChangeEffect.h"

#include "gui/BaseWidget.h"
#include "misc/NumberCast.h"

namespace tarn::gui {
namespace {

int Blend(int from, int to, float k) {
  return misc::NumberCast<int>(static_cast<float>(from) + static_cast<float>(to - from) * k);
}

}  // namespace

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
  if (t >= start + m_Duration) {
    widget.SetColor(m_Target);
    SetDead(true);
  } else if (m_Duration != 0.0f && t >= start) {
    const float k = (t - start) / m_Duration;
    graphics::Color color;
    color.Red = Blend(m_Start.Red, m_Target.Red, k);
    color.Green = Blend(m_Start.Green, m_Target.Green, k);
    color.Blue = Blend(m_Start.Blue, m_Target.Blue, k);
    color.Alpha = Blend(m_Start.Alpha, m_Target.Alpha, k);
    color.Clamp();
    widget.SetColor(color);
  }
}

}  // namespace tarn::gui
