#pragma once
// Fades the widget's colour linearly from its colour at attachment to a target colour,
// after a delay.
#include "graphics/Color.h"
#include "gui/ChangeEffect.h"

namespace tarn::gui {

class CColorChangeEffect : public CChangeEffect {
 public:
  CColorChangeEffect(const graphics::Color& target, float duration, float delay,
                     core::CTimer* parentTimer);
  ~CColorChangeEffect() override;

  void InitWidget(CBaseWidget& widget) override;
  void UpdateWidget(CBaseWidget& widget) override;

 private:
  graphics::Color m_Target;
  graphics::Color m_Start;
  float m_Duration;
};

}  // namespace tarn::gui
