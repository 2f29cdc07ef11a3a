#pragma once
// The game's window effects in the GUI effect factory: the show and hide animations that
// windows name in their definitions.
namespace tarn::gui {
class CEffect;
}

namespace game {

tarn::gui::CEffect* CreateWindowShowEffect();
tarn::gui::CEffect* CreateWindowHideEffect();
// Registers "show_window_effect" and "hide_window_effect" with the GUI effect factory;
// calling it again changes nothing.
void RegisterWindowEffects();

}  // namespace game
