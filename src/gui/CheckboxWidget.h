#pragma once
// A check box with a caption: a box picture, a check picture centred over it, two optional
// gray pictures for the unspecified state, and a label beside the box. A press anywhere on it
// toggles the check, and the check picture can fade in and out. It tells its parent
// "check_changed", "overed" and "lost_over".
#include <string>

#include "core/TimerWrapper.h"
#include "graphics/Image.h"
#include "gui/LabelWidget.h"

namespace tarn::gui {

class CImageWidget;
using LabelPtrT = boost::intrusive_ptr<CLabelWidget>;

class CCheckboxWidget : public CWidget {
 public:
  enum CheckStates : int { Unchecked = 0, Checked = 1, Unspecified = 2 };
  enum LabelSides : int { LabelLeft = 0, LabelRight = 1 };

  CCheckboxWidget(const graphics::CImage& box, const graphics::CImage& check,
                  const graphics::CFont* font, const std::wstring& text, std::wstring id,
                  std::uint32_t layer, int broadcastMask);
  ~CCheckboxWidget() override;

  misc::FloatVector GetPreferredSize() const override;
  bool OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
  void DoUpdate() override;
  // Tells the parent "check_changed".
  virtual void OnCheckChanged();

  void Check(bool checked, bool notify);
  // Shows the gray pictures in place of the check; tells nobody.
  void SetUnspecifiedState();
  bool IsChecked() const { return m_State == Checked; }
  int GetCheckState() const { return m_State; }
  // Values of 2 and above are ignored.
  void SetLabelSide(int side);
  int GetLabelSide() const { return m_LabelSide; }
  void SetIndent(float indent);
  // A non-zero time also sets the fade running: a paused fade would keep the check picture
  // at the transparency it has, and a check mark that never shows.
  void SetCheckTime(float milliseconds);
  void SetText(const std::wstring& text);

  CImageWidget* GetBox() const { return m_Box.get(); }
  CImageWidget* GetCheck() const { return m_Check.get(); }
  CImageWidget* GetGrayBox() const { return m_GrayBox.get(); }
  CImageWidget* GetGrayCheck() const { return m_GrayCheck.get(); }
  CLabelWidget* GetLabel() const { return m_Label.get(); }
  core::CTimer* GetFadeTimer() const { return m_FadeTimer.Get(); }

 private:
  using PicturePtrT = boost::intrusive_ptr<CImageWidget>;

  void ArrangeParts();
  void TellParent(const wchar_t* action);

  bool m_PointerOver = false;
  int m_State = Unchecked;
  PicturePtrT m_Box;
  PicturePtrT m_Check;
  PicturePtrT m_GrayBox;
  PicturePtrT m_GrayCheck;
  LabelPtrT m_Label;
  int m_LabelSide = LabelRight;
  float m_Indent = 0.0f;
  std::wstring m_CheckSound;
  std::wstring m_CheckedSound;
  std::wstring m_UncheckedSound;
  core::CTimerWrapper m_FadeTimer;
  float m_CheckTime = 0.0f;
};

}  // namespace tarn::gui
