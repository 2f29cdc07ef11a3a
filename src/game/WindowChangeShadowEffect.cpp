/*
 * Shades the game area in a colour blended from one colour to another over a duration that starts
 * after a delay. The constructor stores the delay as the start time and InitWidget adds the clock,
 * so timing counts from attachment. Once the duration has passed, UpdateWidget ends the effect and
 * can hand over to a steady shadow.
 */
#include "game/WindowChangeShadowEffect.h"

#include <algorithm>

#include "game/EffectSupport.h"
#include "game/WindowShadowEffect.h"

namespace game {

using tarn::graphics::Color;
using tarn::gui::CBaseWidget;

CWindowChangeShadowEffect::CWindowChangeShadowEffect(const Color& from, const Color& to, float duration,
                                                     float delay, bool thenSteady)
    : m_From(from), m_To(to), m_StartTime(delay), m_Duration(duration), m_ThenSteady(thenSteady) {}

void CWindowChangeShadowEffect::InitWidget(CBaseWidget&) { m_StartTime += EffectNow(); }

void CWindowChangeShadowEffect::UpdateWidget(CBaseWidget& widget) {
  if (EffectNow() < m_StartTime + m_Duration) return;
  SetDead(true);
  if (m_ThenSteady) widget.AddEffect(new CWindowShadowEffect());
}

void CWindowChangeShadowEffect::BeginDraw(CBaseWidget&, tarn::graphics::CRenderer& renderer) {
  const float now = EffectNow();
  // A zero duration draws nothing, which also avoids dividing by zero below; before the start time
  // nothing is drawn either.
  if (IsDead() || m_Duration == 0.0f || now < m_StartTime) return;
  // Clamping keeps the blend factor at most 1: start 10, duration 2 and now 11 give 0.5.
  const float t = std::min(now, m_StartTime + m_Duration);
  ShadeGameArea(renderer, tarn::graphics::BlendColors(m_From, m_To, (t - m_StartTime) / m_Duration));
}

}  // namespace game
