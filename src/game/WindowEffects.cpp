/*
 * Factory functions that return a new show or hide window effect on each call, registered with the
 * GUI effect factory under the names that window definitions use.
 */
#include "game/WindowEffects.h"

#include "game/WindowHideEffect.h"
#include "game/WindowShowEffect.h"
#include "gui/WidgetFactory.h"

namespace game {

tarn::gui::CEffect* CreateWindowShowEffect() { return new CWindowShowEffect(); }
tarn::gui::CEffect* CreateWindowHideEffect() { return new CWindowHideEffect(); }

void RegisterWindowEffects() {
  auto& factory = tarn::gui::CEffectFactory::Instance();
  factory.Register(L"show_window_effect", &CreateWindowShowEffect);
  factory.Register(L"hide_window_effect", &CreateWindowHideEffect);
}

}  // namespace game
