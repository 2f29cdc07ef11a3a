#pragma once
#include "game/WindowShowHideBaseEffect.h"

namespace game {

// A window's disappearance: the window's place goes to a CDrawWindowWidget stand-in that
// carries the shadow fade-out, the colour fade to "end_color" and its own removal.
class CWindowHideEffect : public CWindowShowHideBaseEffect {
 public:
  CWindowHideEffect();
  void InitWidget(tarn::gui::CBaseWidget& widget) override;
  void UpdateWidget(tarn::gui::CBaseWidget& widget) override;

 private:
  // The window went to a stand-in: its next update is when it is shown again.
  bool m_HandedOver = false;
  bool m_SizeLeftToShow = false;  // a show effect still running owns the window's size
};

}  // namespace game
