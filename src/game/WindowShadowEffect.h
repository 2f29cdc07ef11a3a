#pragma once
#include <string>

#include "graphics/Color.h"
#include "gui/Effect.h"

namespace game {

// Shades the whole game area beneath the widget in "shadow_color" until set dead.
class CWindowShadowEffect : public tarn::gui::CEffect {
 public:
  explicit CWindowShadowEffect(const std::wstring& unused = std::wstring());

  void BeginDraw(tarn::gui::CBaseWidget& widget, tarn::graphics::CRenderer& renderer) override;

  const tarn::graphics::Color& GetShadowColor() const { return m_Color; }

 private:
  tarn::graphics::Color m_Color{0, 0, 0, 0};
};

}  // namespace game
