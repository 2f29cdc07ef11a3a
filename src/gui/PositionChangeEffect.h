#pragma once
// Moves the widget linearly from its offset at attachment to a target offset, after a delay.
#include "gui/ChangeEffect.h"
#include "misc/Vector.h"

namespace tarn::gui {

class CPositionChangeEffect : public CChangeEffect {
 public:
  CPositionChangeEffect(const misc::FloatVector& target, float duration, float delay,
                        core::CTimer* parentTimer);
  ~CPositionChangeEffect() override;

  void InitWidget(CBaseWidget& widget) override;
  void UpdateWidget(CBaseWidget& widget) override;
  virtual void Finish();

 private:
  misc::FloatVector m_Target;
  misc::FloatVector m_Start;
  float m_Duration;
};

}  // namespace tarn::gui
