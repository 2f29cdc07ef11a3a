#include "game/WindowHideEffect.h"

#include "core/SettingsGroup.h"
#include "game/ColorChangeEffect.h"
#include "game/DrawWindowWidget.h"
#include "game/EffectSupport.h"
#include "game/RemoveWidgetEffect.h"
#include "game/WindowChangeShadowEffect.h"
#include "game/WindowShadowEffect.h"
#include "game/WindowShowEffect.h"
#include "gui/BaseWindow.h"

namespace game {

using tarn::graphics::GetColor;
using tarn::gui::CBaseWidget;
using tarn::misc::FloatVector;

CWindowHideEffect::CWindowHideEffect() : CWindowShowHideBaseEffect(L"hide_window_effect") {}

namespace {

bool IsGrowing(CBaseWidget& widget) {
  for (auto it = widget.GetEffects(); !it.IsEnd(); it.Next()) {
    const auto* show = dynamic_cast<const CWindowShowEffect*>(it.Get().get());
    if (show && !show->IsDead()) return true;
  }
  return false;
}

}  // namespace

void CWindowHideEffect::InitWidget(CBaseWidget& widget) {
  CWindowShowHideBaseEffect::InitWidget(widget);
  for (auto it = widget.GetEffects(); !it.IsEnd(); it.Next()) {
    if (auto* steady = dynamic_cast<CWindowShadowEffect*>(it.Get().get())) steady->SetDead(true);
  }
  widget.RemFlags(CBaseWidget::FlagDead);
  auto* window = dynamic_cast<tarn::gui::CBaseWindow*>(&widget);
  if (!window || !window->GetParentWindow()) return;
  // Without its settings the effect has no length: the window goes at once, rather than a
  // stand-in that nothing would ever remove drawing it on.
  const auto* shadow = FindEffectSettings(kShadowEffectId);
  const auto* hide = FindEffectSettings(L"hide_window_effect");
  if (!shadow || !hide) return;
  tarn::gui::CBaseWindow* parent = window->GetParentWindow();
  const boost::intrusive_ptr<CDrawWindowWidget> proxy(new CDrawWindowWidget(tarn::gui::WindowPtrT(window)));
  parent->AddWidget(proxy);
  m_HandedOver = true;
  // Closed while it still grows, its size at this moment is no size of its own: the show effect,
  // which ends when the window is shown again, brings it back to that.
  m_SizeLeftToShow = IsGrowing(widget);
  const auto [time, shift] = ReadEffectTimes(*hide);
  proxy->AddEffect(new CWindowChangeShadowEffect(GetColor(*shadow, L"shadow_color"),
                                                 GetColor(*shadow, L"no_shadow_color"), time, shift, false));
  proxy->AddEffect(new CWindowHideEffect());
  proxy->AddEffect(new CRemoveWidgetEffect(time + shift));
  proxy->AddEffect(new CColorChangeEffect(GetColor(*hide, L"end_color"), time, shift));
  // Its own scale set-up disabled it, which would let the clicks over it through to what lies
  // beneath: the closing window still takes them.
  proxy->RemFlags(CBaseWidget::FlagDisabled);
}

void CWindowHideEffect::UpdateWidget(CBaseWidget& widget) {
  if (m_HandedOver) {
    // The stand-in carried the animation; a window shown again comes back as it was
    // (where it stood, at its own size, taking input), not as the animation would leave it.
    // One that still grows takes input once its show effect is done.
    if (!m_SizeLeftToShow) Apply(widget, FloatVector(1.0f, 1.0f));
    if (!IsGrowing(widget)) widget.RemFlags(CBaseWidget::FlagDisabled);
  } else {
    CWindowShowHideBaseEffect::UpdateWidget(widget);
  }
  SetDead(true);
}

}  // namespace game
