/*
 * Starts a window's show animation. It first finishes any hide effect still running on the window,
 * then sets up the base scaling. When both the shadow and the show settings exist, it adds a
 * shadow fade-in that turns steady at its end and a colour fade from "begin_color" back to the
 * window's own colour.
 */
#include "game/WindowShowEffect.h"

#include "core/SettingsGroup.h"
#include "game/ColorChangeEffect.h"
#include "game/EffectSupport.h"
#include "game/WindowChangeShadowEffect.h"
#include "game/WindowHideEffect.h"

namespace game {

using tarn::graphics::Color;
using tarn::graphics::GetColor;
using tarn::gui::CBaseWidget;

CWindowShowEffect::CWindowShowEffect() : CWindowShowHideBaseEffect(L"show_window_effect") {}

void CWindowShowEffect::InitWidget(CBaseWidget& widget) {
  // A window shown again first ends its last closing, so that the growth starts from the
  // window as it stood.
  for (auto it = widget.GetEffects(); !it.IsEnd(); it.Next()) {
    // The hide effect's UpdateWidget marks it dead, and this must run before the base InitWidget
    // records the start rotation, size and offset.
    if (auto* hide = dynamic_cast<CWindowHideEffect*>(it.Get().get()); hide && !hide->IsDead()) {
      hide->UpdateWidget(widget);
    }
  }
  CWindowShowHideBaseEffect::InitWidget(widget);
  const auto* shadow = FindEffectSettings(kShadowEffectId);
  const auto* show = FindEffectSettings(L"show_window_effect");
  // Without either settings group, only the scaling runs.
  if (!shadow || !show) return;
  const auto [time, shift] = ReadEffectTimes(*show);
  widget.AddEffect(new CWindowChangeShadowEffect(GetColor(*shadow, L"no_shadow_color"),
                                                 GetColor(*shadow, L"shadow_color"), time, shift, true));
  // The own colour is read before SetColor overwrites it, because the colour fade returns to it.
  const Color own = widget.GetColor();
  widget.SetColor(GetColor(*show, L"begin_color"));
  widget.AddEffect(new CColorChangeEffect(own, time, shift));
}

}  // namespace game
