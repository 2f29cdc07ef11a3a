#pragma once
#include "graphics/Color.h"
#include "gui/Effect.h"

namespace game {

// Fades the widget's colour to a target over a duration, after a delay.
class CColorChangeEffect : public tarn::gui::CEffect {
 public:
  CColorChangeEffect(const tarn::graphics::Color& target, float duration, float delay);

  void InitWidget(tarn::gui::CBaseWidget& widget) override;
  void UpdateWidget(tarn::gui::CBaseWidget& widget) override;

 private:
  tarn::graphics::Color m_Target;
  tarn::graphics::Color m_Start{0, 0, 0, 0};
  float m_StartTime;  // the delay until InitWidget adds the clock to it
  float m_Duration;
};

}  // namespace game
