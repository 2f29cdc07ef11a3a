/*
 * A GUI effect that records the effect clock when it starts and, once the delay has passed, marks
 * its widget dead and then ends itself.
 */
#include "game/RemoveWidgetEffect.h"

#include "game/EffectClock.h"
#include "gui/BaseWidget.h"

namespace game {

using tarn::gui::CBaseWidget;

CRemoveWidgetEffect::CRemoveWidgetEffect(float delay) : m_Delay(delay) {}

void CRemoveWidgetEffect::InitWidget(CBaseWidget&) { m_StartTime = EffectNow(); }

void CRemoveWidgetEffect::UpdateWidget(CBaseWidget& widget) {
  if (EffectNow() < m_StartTime + m_Delay) return;
  widget.AddFlags(CBaseWidget::FlagDead);
  SetDead(true);
}

}  // namespace game
