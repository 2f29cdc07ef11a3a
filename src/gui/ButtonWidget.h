#pragma once
// A push button drawn from one texture that holds four frames side by side (normal, pointer
// over, pressed, disabled), each shown as a stretchable 3 x 3 box so the button can take any
// size, with an optional caption whose colour follows the state. Changes of look cross-fade
// through a timer. It tells its parent "overed", "lost_over" and "pressed".
#include <array>
#include <string>

#include "core/TimerWrapper.h"
#include "graphics/Color.h"
#include "graphics/Image.h"
#include "gui/LabelWidget.h"
#include "gui/Widget.h"

namespace tarn::gui {

class CImageWidget;
using LabelPtrT = boost::intrusive_ptr<CLabelWidget>;

class CButtonWidget : public CWidget {
 public:
  // Also the index of the state's picture and label colour.
  enum States : int { StateNormal = 0, StateOver = 1, StatePressed = 2, StateDisabled = 3 };

  CButtonWidget(const graphics::CImage& image, const LabelPtrT& label, std::wstring id,
                std::uint32_t layer, int broadcastMask);
  ~CButtonWidget() override;

  void SetSize(float width, float height) override;
  misc::FloatVector GetPreferredSize() const override;
  bool OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  bool OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                 bool broadcast) override;
  bool OnDoubleClick(const misc::IntVector& point, int modifiers, bool broadcast) override;
  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
  void DoUpdate() override;
  // Plays the press sound and tells the parent "pressed"; scripts call it to simulate a click.
  virtual void OnButtonPressed();

  void SetText(const std::wstring& text);
  std::wstring GetText() const;
  void SetLabelColor(States state, const graphics::Color& color);
  States GetButtonState() const { return m_State; }
  static int GetButtonStateInt(const CButtonWidget& button) { return button.m_State; }
  void DisableButton(bool disable);
  bool CreateStateImages(const graphics::CImage& image);
  void SetFadeStates(unsigned from, unsigned to);

  const LabelPtrT& GetLabel() const { return m_Label; }
  CImageWidget* GetStatePicture(States state) const { return m_Pictures[state].get(); }
  const graphics::Color& GetLabelColor(States state) const { return m_LabelColors[state]; }
  void SetFadeTime(float milliseconds) { m_FadeTime = milliseconds; }
  core::CTimer* GetFadeTimer() const { return m_FadeTimer.Get(); }

 private:
  using PicturePtrT = boost::intrusive_ptr<CImageWidget>;

  bool IsInside(const misc::IntVector& point) const;
  void SetFadeK(float k);
  void ShowNormalLook();
  void TellParent(const wchar_t* action);

  States m_State = StateNormal;
  std::array<PicturePtrT, 4> m_Pictures;
  LabelPtrT m_Label;
  std::array<graphics::Color, 4> m_LabelColors;
  float m_FadeTime = 0.0f;
  core::CTimerWrapper m_FadeTimer;
  unsigned m_FadeFrom = 0;
  unsigned m_FadeTo = 1;
  std::wstring m_PressSound;
  std::wstring m_OverSound;
  std::wstring m_DisabledPressSound;
  misc::IntVector m_TileStep;
  bool m_Snapping = false;
};

using ButtonPtrT = boost::intrusive_ptr<CButtonWidget>;

}  // namespace tarn::gui
