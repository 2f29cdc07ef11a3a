#pragma once
#include "gui/Effect.h"
#include "misc/Matrix.h"
#include "misc/Vector.h"

namespace game {

// Zooms a widget from a begin to an end scale keeping a fixed point in place; a fixed
// point with both coordinates below -500 means the widget's bottom-right corner.
class CSimpleSceneEffect : public tarn::gui::CEffect {
 public:
  CSimpleSceneEffect(float time, const tarn::misc::FloatVector& fixedPoint,
                     const tarn::misc::FloatVector& beginScale, const tarn::misc::FloatVector& endScale);

  void InitWidget(tarn::gui::CBaseWidget& widget) override;
  void UpdateWidget(tarn::gui::CBaseWidget& widget) override;

 private:
  void Apply(tarn::gui::CBaseWidget& widget, const tarn::misc::FloatVector& scale) const;

  tarn::misc::FloatVector m_BeginScale;
  tarn::misc::FloatVector m_EndScale;
  tarn::misc::Matrix<float> m_StartRotation = tarn::misc::MatrixIdentity();
  float m_StartTime = 0.0f;
  float m_Time;
  tarn::misc::FloatVector m_StartSize;
  tarn::misc::FloatVector m_StartOffset;
  tarn::misc::FloatVector m_FixedPoint;
};

}  // namespace game
