#pragma once
#include "game/WindowShowHideBaseEffect.h"

namespace game {

// A window's appearance: the scale, plus a shadow fading in and the colour fading from
// "begin_color" back to the window's own.
class CWindowShowEffect : public CWindowShowHideBaseEffect {
 public:
  CWindowShowEffect();
  void InitWidget(tarn::gui::CBaseWidget& widget) override;
};

}  // namespace game
