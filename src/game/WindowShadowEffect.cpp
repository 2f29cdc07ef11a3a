/*
 * Shades the game area under the widget in the shadow colour from the shared shadow settings,
 * which are read once when the effect is constructed.
 */
#include "game/WindowShadowEffect.h"

#include "core/SettingsGroup.h"
#include "game/EffectSupport.h"

namespace game {

CWindowShadowEffect::CWindowShadowEffect(const std::wstring&) {
  // Without shadow settings the colour keeps the default from the header.
  if (const auto* shadow = FindEffectSettings(kShadowEffectId)) {
    m_Color = tarn::graphics::GetColor(*shadow, L"shadow_color");
  }
}

void CWindowShadowEffect::BeginDraw(tarn::gui::CBaseWidget&, tarn::graphics::CRenderer& renderer) {
  if (!IsDead()) ShadeGameArea(renderer, m_Color);
}

}  // namespace game
