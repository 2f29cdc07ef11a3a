#pragma once
#include <string>

#include "gui/Effect.h"
#include "misc/Matrix.h"
#include "misc/Vector.h"

namespace game {

// Scales a widget about its centre from a begin to an end scale; the widget takes no input
// meanwhile. Parameters "begin_scale", "end_scale", "time", "shift_time" of the effect's
// settings; each missing one keeps its default (scales (1, 1), times 0).
class CWindowShowHideBaseEffect : public tarn::gui::CEffect {
 public:
  explicit CWindowShowHideBaseEffect(const std::wstring& effectId);

  void InitWidget(tarn::gui::CBaseWidget& widget) override;
  void UpdateWidget(tarn::gui::CBaseWidget& widget) override;

 protected:
  void Apply(tarn::gui::CBaseWidget& widget, const tarn::misc::FloatVector& scale) const;

 private:
  tarn::misc::FloatVector m_BeginScale{1.0f, 1.0f};
  tarn::misc::FloatVector m_EndScale{1.0f, 1.0f};
  tarn::misc::Matrix<float> m_StartRotation = tarn::misc::MatrixIdentity();
  float m_StartTime = 0.0f;  // shift_time until InitWidget adds the clock to it
  float m_Time = 0.0f;
  tarn::misc::FloatVector m_StartSize;
  tarn::misc::FloatVector m_StartOffset;
};

}  // namespace game
