#pragma once
// The game's GUI effects: a colour fade, a delayed removal, the show and hide animations of
// windows (a scale about the centre, a colour fade and a shadow over the game area), and a
// zoom of any widget about a point. Timings and colours of the window effects come from the
// settings group "Effects": elements "gui_effect" found by their "id".
//
// All times are float milliseconds of the effect clock (game/EffectClock.h).
#include <string>

#include "graphics/Color.h"
#include "gui/Effect.h"
#include "misc/Matrix.h"
#include "misc/Vector.h"

namespace tarn::core {
class CSettingsGroup;
}

namespace game {

// The "Effects" element "gui_effect" with that id (searched recursively), or null.
const tarn::core::CSettingsGroup* FindEffectSettings(const std::wstring& id);

// Fades the widget's colour to a target over a duration, after a delay.
class CColorChangeEffect : public tarn::gui::CEffect {
 public:
  CColorChangeEffect(const tarn::graphics::Color& target, float duration, float delay);

  void InitWidget(tarn::gui::CBaseWidget& widget) override;
  void UpdateWidget(tarn::gui::CBaseWidget& widget) override;

 private:
  tarn::graphics::Color m_Target;
  tarn::graphics::Color m_Start{0, 0, 0, 0};
  float m_StartTime;  // the delay until InitWidget adds the clock to it
  float m_Duration;
};

// Marks its widget dead once the delay has passed, so that the parent erases it.
class CRemoveWidgetEffect : public tarn::gui::CEffect {
 public:
  explicit CRemoveWidgetEffect(float delay);

  void InitWidget(tarn::gui::CBaseWidget& widget) override;
  void UpdateWidget(tarn::gui::CBaseWidget& widget) override;

 private:
  float m_StartTime = 0.0f;
  float m_Delay;
};

// Scales a widget about its centre from a begin to an end scale; the widget takes no input
// meanwhile. Parameters "begin_scale", "end_scale", "time", "shift_time" of the effect's
// settings; each missing one keeps its default (scales (1, 1), times 0).
class CWindowShowHideBaseEffect : public tarn::gui::CEffect {
 public:
  explicit CWindowShowHideBaseEffect(const std::wstring& effectId);

  void InitWidget(tarn::gui::CBaseWidget& widget) override;
  void UpdateWidget(tarn::gui::CBaseWidget& widget) override;

 protected:
  float GetTime() const { return m_Time; }
  void Apply(tarn::gui::CBaseWidget& widget, const tarn::misc::FloatVector& scale) const;

 private:
  tarn::misc::FloatVector m_BeginScale{1.0f, 1.0f};
  tarn::misc::FloatVector m_EndScale{1.0f, 1.0f};
  tarn::misc::Matrix<float> m_StartRotation = tarn::misc::MatrixIdentity();
  float m_StartTime = 0.0f;  // shift_time until InitWidget adds the clock to it
  float m_Time = 0.0f;
  tarn::misc::FloatVector m_StartSize;
  tarn::misc::FloatVector m_StartOffset;
};

// A window's appearance: the scale, plus a shadow fading in and the colour fading from
// "begin_color" back to the window's own.
class CWindowShowEffect : public CWindowShowHideBaseEffect {
 public:
  CWindowShowEffect();
  void InitWidget(tarn::gui::CBaseWidget& widget) override;
};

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
};

// Shades the whole game area beneath the widget in "shadow_color" until set dead.
class CWindowShadowEffect : public tarn::gui::CEffect {
 public:
  explicit CWindowShadowEffect(const std::wstring& unused = std::wstring());

  void BeginDraw(tarn::gui::CBaseWidget& widget, tarn::graphics::CRenderer& renderer) override;

  const tarn::graphics::Color& GetShadowColor() const { return m_Color; }

 private:
  tarn::graphics::Color m_Color{0, 0, 0, 0};
};

// Fades the game-area shadow from one colour to another; with thenSteady a steady shadow
// takes over at the end.
class CWindowChangeShadowEffect : public tarn::gui::CEffect {
 public:
  CWindowChangeShadowEffect(const tarn::graphics::Color& from, const tarn::graphics::Color& to,
                            float duration, float delay, bool thenSteady);

  void InitWidget(tarn::gui::CBaseWidget& widget) override;
  void UpdateWidget(tarn::gui::CBaseWidget& widget) override;
  void BeginDraw(tarn::gui::CBaseWidget& widget, tarn::graphics::CRenderer& renderer) override;

 private:
  tarn::graphics::Color m_From;
  tarn::graphics::Color m_To;
  float m_StartTime;  // the delay until InitWidget adds the clock to it
  float m_Duration;
  bool m_ThenSteady;
};

// Zooms a widget from a begin to an end scale keeping a fixed point in place; a fixed
// point with both coordinates below -500 means the widget's bottom-right corner.
class CSimpleSceneEffect : public tarn::gui::CEffect {
 public:
  CSimpleSceneEffect(float time, const tarn::misc::FloatVector& fixedPoint,
                     const tarn::misc::FloatVector& beginScale, const tarn::misc::FloatVector& endScale);

  void InitWidget(tarn::gui::CBaseWidget& widget) override;
  void UpdateWidget(tarn::gui::CBaseWidget& widget) override;

 private:
  void Apply(tarn::gui::CBaseWidget& widget, const tarn::misc::FloatVector& scale) const;

  tarn::misc::FloatVector m_BeginScale;
  tarn::misc::FloatVector m_EndScale;
  tarn::misc::Matrix<float> m_StartRotation = tarn::misc::MatrixIdentity();
  float m_StartTime = 0.0f;
  float m_Time;
  tarn::misc::FloatVector m_StartSize;
  tarn::misc::FloatVector m_StartOffset;
  tarn::misc::FloatVector m_FixedPoint;
};

tarn::gui::CEffect* CreateWindowShowEffect();
tarn::gui::CEffect* CreateWindowHideEffect();
// Registers "show_window_effect" and "hide_window_effect" with the GUI effect factory;
// calling it again changes nothing.
void RegisterWindowEffects();

}  // namespace game
