/*
 * Zooms a widget between two scales while a chosen point stays in place, keeping the widget
 * disabled. InitWidget records the widget's rotation, size, offset and the clock, and turns the
 * fixed point into coordinates relative to the widget's centre. UpdateWidget hands each step to
 * StepScale, which calls Apply with the current scale, and marks the effect dead when StepScale
 * returns true.
 */
#include "game/SimpleSceneEffect.h"

#include "game/EffectSupport.h"

namespace game {

using tarn::gui::CBaseWidget;
using tarn::misc::FloatVector;

CSimpleSceneEffect::CSimpleSceneEffect(float time, const FloatVector& fixedPoint, const FloatVector& beginScale,
                                       const FloatVector& endScale)
    : m_BeginScale(beginScale), m_EndScale(endScale), m_Time(time), m_FixedPoint(fixedPoint) {}

void CSimpleSceneEffect::InitWidget(CBaseWidget& widget) {
  m_StartRotation = widget.GetRotation();
  m_StartSize = widget.GetSize();
  m_StartOffset = widget.GetOffset();
  m_StartTime = EffectNow();
  // Both coordinates below -500 select the start size, which is the bottom-right corner in the
  // widget's own coordinates.
  if (m_FixedPoint.X < -500.0f && m_FixedPoint.Y < -500.0f) m_FixedPoint = m_StartSize;
  // The point is made relative to the centre: a size of (200, 100) with the corner (200, 100)
  // gives (100, 50).
  m_FixedPoint = FloatVector(m_FixedPoint.X - m_StartSize.X / 2.0f, m_FixedPoint.Y - m_StartSize.Y / 2.0f);
  widget.AddFlags(CBaseWidget::FlagDisabled);
}

void CSimpleSceneEffect::Apply(CBaseWidget& widget, const FloatVector& scale) const {
  const FloatVector& p = m_FixedPoint;
  // At scale 1 this reduces to the start offset exactly, so the end of a zoom back to 1 leaves the
  // widget where it began.
  widget.SetOffset(p.X + (m_StartOffset.X - p.X) * scale.X + (1.0f - scale.X) * m_StartSize.X / 2.0f,
                   p.Y + (m_StartOffset.Y - p.Y) * scale.Y + (1.0f - scale.Y) * m_StartSize.Y / 2.0f);
  widget.SetRotation(m_StartRotation * tarn::misc::MatrixScale(scale.X, scale.Y));
}

void CSimpleSceneEffect::UpdateWidget(CBaseWidget& widget) {
  const auto apply = [&](const FloatVector& scale) { Apply(widget, scale); };
  if (StepScale(widget, m_StartTime, m_Time, m_BeginScale, m_EndScale, apply)) SetDead(true);
}

}  // namespace game
