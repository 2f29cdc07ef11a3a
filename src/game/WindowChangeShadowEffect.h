#pragma once
#include "graphics/Color.h"
#include "gui/Effect.h"

namespace game {

// Fades the game-area shadow from one colour to another; with thenSteady a steady shadow
// takes over at the end.
class CWindowChangeShadowEffect : public tarn::gui::CEffect {
 public:
  CWindowChangeShadowEffect(const tarn::graphics::Color& from, const tarn::graphics::Color& to,
                            float duration, float delay, bool thenSteady);

  void InitWidget(tarn::gui::CBaseWidget& widget) override;
  void UpdateWidget(tarn::gui::CBaseWidget& widget) override;
  void BeginDraw(tarn::gui::CBaseWidget& widget, tarn::graphics::CRenderer& renderer) override;

 private:
  tarn::graphics::Color m_From;
  tarn::graphics::Color m_To;
  float m_StartTime;  // the delay until InitWidget adds the clock to it
  float m_Duration;
  bool m_ThenSteady;
};

}  // namespace game
