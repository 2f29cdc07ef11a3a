#pragma once
#include "gui/Effect.h"

namespace game {

// Marks its widget dead once the delay has passed, so that the parent erases it.
class CRemoveWidgetEffect : public tarn::gui::CEffect {
 public:
  explicit CRemoveWidgetEffect(float delay);

  void InitWidget(tarn::gui::CBaseWidget& widget) override;
  void UpdateWidget(tarn::gui::CBaseWidget& widget) override;

 private:
  float m_StartTime = 0.0f;
  float m_Delay;
};

}  // namespace game
