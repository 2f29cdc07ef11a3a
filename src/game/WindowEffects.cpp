#include "game/WindowEffects.h"

#include <algorithm>
#include <cmath>

#include "app/Application.h"
#include "core/SettingsGroup.h"
#include "game/DrawWindowWidget.h"
#include "game/EffectClock.h"
#include "graphics/Renderer.h"
#include "gui/BaseWindow.h"
#include "gui/WidgetFactory.h"
#include "log/SubSystemLogClient.h"
#include "misc/Poly.h"

namespace game {

using tarn::graphics::Color;
using tarn::graphics::GetColor;
using tarn::gui::CBaseWidget;
using tarn::misc::FloatVector;

namespace {

const wchar_t kShadowEffectId[] = L"shadow_window_effect";

// Fills the authored game area in a colour, whatever transform the widget drew under.
void ShadeGameArea(tarn::graphics::CRenderer& renderer, const Color& color) {
  tarn::graphics::CRenderer::CStateGuard guard(renderer);
  renderer.ApplyMatrix(tarn::misc::MatrixInvert(renderer.GetMatrix()));
  const auto area = renderer.GetSourceResolution();
  renderer.RenderFilledPoly4(tarn::misc::Poly4FromRect(tarn::misc::FloatRect(
                                 0.0f, 0.0f, static_cast<float>(area.X), static_cast<float>(area.Y))),
                             color);
}

// A float value of an effect's settings; text that is no finite number is logged and ignored.
void ReadTime(const tarn::core::CSettingsGroup& settings, const wchar_t* name, float& target) {
  const float previous = target;
  try {
    settings.ReadFloat(name, target);
    if (std::isfinite(target)) return;
  } catch (const std::exception&) {
  }
  target = previous;
  tarn::gui::GetLog().LogString(tarn::core::Error, L"Effects: the value \"" + std::wstring(name) + L"\" of \"" +
                                        settings.GetValue(L"id") + L"\" is not a number");
}

FloatVector ScaleAbout(const FloatVector& size, const FloatVector& offset, const FloatVector& scale) {
  return FloatVector((1.0f - scale.X) * size.X / 2.0f + offset.X, (1.0f - scale.Y) * size.Y / 2.0f + offset.Y);
}

// Moves a scale from begin to end over time ms after start, handing each step to apply. At
// the end it applies end, enables the widget again and answers true.
template <class ApplyFn>
bool StepScale(CBaseWidget& widget, float start, float time, const FloatVector& begin,
               const FloatVector& end, const ApplyFn& apply) {
  const float now = EffectNow();
  if (now >= start + time) {
    apply(end);
    widget.RemFlags(CBaseWidget::FlagDisabled);
    return true;
  }
  if (time != 0.0f && now >= start) {
    const float f = (now - start) / time;
    apply(FloatVector(begin.X + (end.X - begin.X) * f, begin.Y + (end.Y - begin.Y) * f));
  }
  return false;
}

}  // namespace

const tarn::core::CSettingsGroup* FindEffectSettings(const std::wstring& id) {
  if (!tarn::core::g_Application) return nullptr;
  return tarn::core::g_Application->GetSettings().GetChild(L"Effects").GetChildByAttributeRef(
      L"gui_effect", L"id", id, true);
}

// ---- colour fade

CColorChangeEffect::CColorChangeEffect(const Color& target, float duration, float delay)
    : m_Target(target.Alpha & 0xFF, target.Red & 0xFF, target.Green & 0xFF, target.Blue & 0xFF),
      m_StartTime(delay),
      m_Duration(duration) {}

void CColorChangeEffect::InitWidget(CBaseWidget& widget) {
  m_Start = widget.GetColor();
  m_StartTime += EffectNow();
}

void CColorChangeEffect::UpdateWidget(CBaseWidget& widget) {
  const float now = EffectNow();
  if (now >= m_StartTime + m_Duration) {
    widget.SetColor(m_Target);
    SetDead(true);
  } else if (m_Duration != 0.0f && now >= m_StartTime) {
    widget.SetColor(tarn::graphics::BlendColors(m_Start, m_Target, (now - m_StartTime) / m_Duration));
  }
}

// ---- delayed removal

CRemoveWidgetEffect::CRemoveWidgetEffect(float delay) : m_Delay(delay) {}

void CRemoveWidgetEffect::InitWidget(CBaseWidget&) { m_StartTime = EffectNow(); }

void CRemoveWidgetEffect::UpdateWidget(CBaseWidget& widget) {
  if (EffectNow() < m_StartTime + m_Delay) return;
  widget.AddFlags(CBaseWidget::FlagDead);
  SetDead(true);
}

// ---- window scale

CWindowShowHideBaseEffect::CWindowShowHideBaseEffect(const std::wstring& effectId) {
  const auto* settings = FindEffectSettings(effectId);
  if (!settings) return;
  settings->ReadFloatVector(L"begin_scale", m_BeginScale);
  settings->ReadFloatVector(L"end_scale", m_EndScale);
  ReadTime(*settings, L"time", m_Time);
  ReadTime(*settings, L"shift_time", m_StartTime);
}

void CWindowShowHideBaseEffect::InitWidget(CBaseWidget& widget) {
  m_StartRotation = widget.GetRotation();
  m_StartTime += EffectNow();
  m_StartSize = widget.GetSize();
  m_StartOffset = widget.GetOffset();
  widget.AddFlags(CBaseWidget::FlagDisabled);
}

void CWindowShowHideBaseEffect::Apply(CBaseWidget& widget, const FloatVector& scale) const {
  const FloatVector offset = ScaleAbout(m_StartSize, m_StartOffset, scale);
  widget.SetOffset(offset.X, offset.Y);
  widget.SetRotation(m_StartRotation * tarn::misc::MatrixScale(scale.X, scale.Y));
}

void CWindowShowHideBaseEffect::UpdateWidget(CBaseWidget& widget) {
  const auto apply = [&](const FloatVector& scale) { Apply(widget, scale); };
  if (StepScale(widget, m_StartTime, m_Time, m_BeginScale, m_EndScale, apply)) SetDead(true);
}

// ---- window show

CWindowShowEffect::CWindowShowEffect() : CWindowShowHideBaseEffect(L"show_window_effect") {}

void CWindowShowEffect::InitWidget(CBaseWidget& widget) {
  // A window shown again first ends its last closing, so that the growth starts from the
  // window as it stood.
  for (auto it = widget.GetEffects(); !it.IsEnd(); it.Next()) {
    if (auto* hide = dynamic_cast<CWindowHideEffect*>(it.Get().get()); hide && !hide->IsDead()) {
      hide->UpdateWidget(widget);
    }
  }
  CWindowShowHideBaseEffect::InitWidget(widget);
  const auto* shadow = FindEffectSettings(kShadowEffectId);
  const auto* show = FindEffectSettings(L"show_window_effect");
  if (!shadow || !show) return;
  float time = 0.0f;
  float shift = 0.0f;
  ReadTime(*show, L"time", time);
  ReadTime(*show, L"shift_time", shift);
  widget.AddEffect(new CWindowChangeShadowEffect(GetColor(*shadow, L"no_shadow_color"),
                                                 GetColor(*shadow, L"shadow_color"), time, shift, true));
  const Color own = widget.GetColor();
  widget.SetColor(GetColor(*show, L"begin_color"));
  widget.AddEffect(new CColorChangeEffect(own, time, shift));
}

// ---- window hide

CWindowHideEffect::CWindowHideEffect() : CWindowShowHideBaseEffect(L"hide_window_effect") {}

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
  float time = 0.0f;
  float shift = 0.0f;
  ReadTime(*hide, L"time", time);
  ReadTime(*hide, L"shift_time", shift);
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
    Apply(widget, FloatVector(1.0f, 1.0f));
    widget.RemFlags(CBaseWidget::FlagDisabled);
  } else {
    CWindowShowHideBaseEffect::UpdateWidget(widget);
  }
  SetDead(true);
}

// ---- shadows

CWindowShadowEffect::CWindowShadowEffect(const std::wstring&) {
  if (const auto* shadow = FindEffectSettings(kShadowEffectId)) m_Color = GetColor(*shadow, L"shadow_color");
}

void CWindowShadowEffect::BeginDraw(CBaseWidget&, tarn::graphics::CRenderer& renderer) {
  if (!IsDead()) ShadeGameArea(renderer, m_Color);
}

CWindowChangeShadowEffect::CWindowChangeShadowEffect(const Color& from, const Color& to, float duration,
                                                     float delay, bool thenSteady)
    : m_From(from), m_To(to), m_StartTime(delay), m_Duration(duration), m_ThenSteady(thenSteady) {}

void CWindowChangeShadowEffect::InitWidget(CBaseWidget&) { m_StartTime += EffectNow(); }

void CWindowChangeShadowEffect::UpdateWidget(CBaseWidget& widget) {
  if (EffectNow() < m_StartTime + m_Duration) return;
  SetDead(true);
  if (m_ThenSteady) widget.AddEffect(new CWindowShadowEffect());
}

void CWindowChangeShadowEffect::BeginDraw(CBaseWidget&, tarn::graphics::CRenderer& renderer) {
  const float now = EffectNow();
  if (IsDead() || m_Duration == 0.0f || now < m_StartTime) return;
  const float t = std::min(now, m_StartTime + m_Duration);
  ShadeGameArea(renderer, tarn::graphics::BlendColors(m_From, m_To, (t - m_StartTime) / m_Duration));
}

// ---- zoom about a point

CSimpleSceneEffect::CSimpleSceneEffect(float time, const FloatVector& fixedPoint, const FloatVector& beginScale,
                                       const FloatVector& endScale)
    : m_BeginScale(beginScale), m_EndScale(endScale), m_Time(time), m_FixedPoint(fixedPoint) {}

void CSimpleSceneEffect::InitWidget(CBaseWidget& widget) {
  m_StartRotation = widget.GetRotation();
  m_StartSize = widget.GetSize();
  m_StartOffset = widget.GetOffset();
  m_StartTime = EffectNow();
  if (m_FixedPoint.X < -500.0f && m_FixedPoint.Y < -500.0f) m_FixedPoint = m_StartSize;
  m_FixedPoint = FloatVector(m_FixedPoint.X - m_StartSize.X / 2.0f, m_FixedPoint.Y - m_StartSize.Y / 2.0f);
  widget.AddFlags(CBaseWidget::FlagDisabled);
}

void CSimpleSceneEffect::Apply(CBaseWidget& widget, const FloatVector& scale) const {
  const FloatVector& p = m_FixedPoint;
  widget.SetOffset(p.X + (m_StartOffset.X - p.X) * scale.X + (1.0f - scale.X) * m_StartSize.X / 2.0f,
                   p.Y + (m_StartOffset.Y - p.Y) * scale.Y + (1.0f - scale.Y) * m_StartSize.Y / 2.0f);
  widget.SetRotation(m_StartRotation * tarn::misc::MatrixScale(scale.X, scale.Y));
}

void CSimpleSceneEffect::UpdateWidget(CBaseWidget& widget) {
  const auto apply = [&](const FloatVector& scale) { Apply(widget, scale); };
  if (StepScale(widget, m_StartTime, m_Time, m_BeginScale, m_EndScale, apply)) SetDead(true);
}

// ---- factory

tarn::gui::CEffect* CreateWindowShowEffect() { return new CWindowShowEffect(); }
tarn::gui::CEffect* CreateWindowHideEffect() { return new CWindowHideEffect(); }

void RegisterWindowEffects() {
  auto& factory = tarn::gui::CEffectFactory::Instance();
  factory.Register(L"show_window_effect", &CreateWindowShowEffect);
  factory.Register(L"hide_window_effect", &CreateWindowHideEffect);
}

}  // namespace game
