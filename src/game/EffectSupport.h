#pragma once
// What the game's GUI effects share: their settings in the group "Effects" (elements
// "gui_effect" found by their "id"), the shade over the game area, and a scale stepped
// over time. All times are float milliseconds of the effect clock (game/EffectClock.h).
#include <string>

#include "game/EffectClock.h"
#include "graphics/Color.h"
#include "gui/BaseWidget.h"
#include "misc/Vector.h"

namespace tarn::core {
class CSettingsGroup;
}

namespace tarn::graphics {
class CRenderer;
}

namespace game {

// The settings of the shadow that the window effects lay over the game area.
inline constexpr wchar_t kShadowEffectId[] = L"shadow_window_effect";

// The "Effects" element "gui_effect" with that id (searched recursively), or null.
const tarn::core::CSettingsGroup* FindEffectSettings(const std::wstring& id);

// The "time" and "shift_time" of a window effect's settings (0 when missing); text that is no
// finite number counts as missing, and is logged once in the run.
struct EffectTimes {
  float time = 0.0f;
  float shift = 0.0f;
};
EffectTimes ReadEffectTimes(const tarn::core::CSettingsGroup& settings);

// A scale of a window effect's settings ("%f %f"; a number that does not scan counts as 0). Text
// that is not two numbers is logged once in the run; a number that is not finite leaves target.
void ReadEffectScale(const tarn::core::CSettingsGroup& settings, const wchar_t* name, tarn::misc::FloatVector& target);

// Fills the authored game area in a colour, whatever transform the widget drew under.
void ShadeGameArea(tarn::graphics::CRenderer& renderer, const tarn::graphics::Color& color);

// Moves a scale from begin to end over time ms after start, handing each step to apply. At
// the end it applies end, enables the widget again and answers true.
template <class ApplyFn>
bool StepScale(tarn::gui::CBaseWidget& widget, float start, float time, const tarn::misc::FloatVector& begin,
               const tarn::misc::FloatVector& end, const ApplyFn& apply) {
  const float now = EffectNow();
  if (now >= start + time) {
    apply(end);
    widget.RemFlags(tarn::gui::CBaseWidget::FlagDisabled);
    return true;
  }
  if (time != 0.0f && now >= start) {
    const float f = (now - start) / time;
    apply(tarn::misc::FloatVector(begin.X + (end.X - begin.X) * f, begin.Y + (end.Y - begin.Y) * f));
  }
  return false;
}

}  // namespace game
