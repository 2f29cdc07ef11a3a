/*
 * Scales a widget about its starting centre between begin and end scales read from the named
 * effect's settings, keeping the widget disabled meanwhile. The constructor reads the scales and
 * times, and InitWidget records rotation, size and offset and turns the shift time into an
 * absolute start by adding the clock. UpdateWidget passes each step to StepScale, which calls
 * Apply, and marks the effect dead when StepScale returns true.
 */
#include "game/WindowShowHideBaseEffect.h"

#include "core/SettingsGroup.h"
#include "game/EffectSupport.h"

namespace game {

using tarn::gui::CBaseWidget;
using tarn::misc::FloatVector;

CWindowShowHideBaseEffect::CWindowShowHideBaseEffect(const std::wstring& effectId) {
  const auto* settings = FindEffectSettings(effectId);
  // Without settings the scales stay (1, 1) and both times stay 0.
  if (!settings) return;
  ReadEffectScale(*settings, L"begin_scale", m_BeginScale);
  ReadEffectScale(*settings, L"end_scale", m_EndScale);
  const EffectTimes times = ReadEffectTimes(*settings);
  m_Time = times.time;
  m_StartTime = times.shift;
}

void CWindowShowHideBaseEffect::InitWidget(CBaseWidget& widget) {
  m_StartRotation = widget.GetRotation();
  // The clock is added to the stored shift rather than assigned, so InitWidget must run only once
  // for each effect.
  m_StartTime += EffectNow();
  m_StartSize = widget.GetSize();
  m_StartOffset = widget.GetOffset();
  widget.AddFlags(CBaseWidget::FlagDisabled);
}

// With a width of 200 and scale 0.5, the offset moves by 50 and the centre stays 100 from the
// start offset.
void CWindowShowHideBaseEffect::Apply(CBaseWidget& widget, const FloatVector& scale) const {
  // Scaled about the centre of the widget as it started.
  widget.SetOffset((1.0f - scale.X) * m_StartSize.X / 2.0f + m_StartOffset.X,
                   (1.0f - scale.Y) * m_StartSize.Y / 2.0f + m_StartOffset.Y);
  widget.SetRotation(m_StartRotation * tarn::misc::MatrixScale(scale.X, scale.Y));
}

void CWindowShowHideBaseEffect::UpdateWidget(CBaseWidget& widget) {
  const auto apply = [&](const FloatVector& scale) { Apply(widget, scale); };
  if (StepScale(widget, m_StartTime, m_Time, m_BeginScale, m_EndScale, apply)) SetDead(true);
}

}  // namespace game
