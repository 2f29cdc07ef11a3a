#pragma once
// A vertical or horizontal scroll bar: a value in [0, maximum - page] shown as the position
// of a thumb on a track, changed by dragging the thumb, by the two arrow buttons, by a press
// on the track beside the thumb (a page) and by the mouse wheel. Every change is reported to
// the parent as "value_changed"; the buttons' own actions pass through unchanged.
#include <string>

#include "graphics/Image.h"
#include "gui/ButtonWidget.h"

namespace tarn::gui {

class CImageWidget;

class CScrollWidget : public CWidget {
 public:
  CScrollWidget(const graphics::CImage& track, const graphics::CImage& thumb,
                const graphics::CImage& decrease, const graphics::CImage& increase, bool vertical,
                std::wstring id, std::uint32_t layer, int broadcastMask);
  ~CScrollWidget() override;

  // A vertical bar with a width keeps it (a horizontal one its height).
  void SetSize(float width, float height) override;
  misc::FloatVector GetPreferredSize() const override;
  bool OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  bool OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                 bool broadcast) override;
  bool OnMouseWheel(const misc::IntVector& point, int steps, int modifiers,
                    bool broadcast) override;
  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
  // Tells the parent "value_changed".
  virtual void OnValueChanged();

  // Clamped into [0, maximum - page]; notifies even when the value stays.
  void SetValue(float value);
  float GetValue() const { return m_Value; }
  // At least 1; scales the value along without notifying.
  void SetMaxValue(float maximum);
  float GetMaxValue() const { return m_Maximum; }
  // Into [1, maximum].
  void SetPageSize(float page);
  float GetPageSize() const { return m_Page; }
  void SetButtonValue(float step) { m_ButtonStep = step; }
  float GetButtonValue() const { return m_ButtonStep; }
  void SetWheelStep(float step) { m_WheelStep = step; }
  float GetWheelStep() const { return m_WheelStep; }
  bool IsVertical() const { return m_Vertical; }

  CButtonWidget* GetThumb() const { return m_Thumb.get(); }
  CButtonWidget* GetDecreaseButton() const { return m_Decrease.get(); }
  CButtonWidget* GetIncreaseButton() const { return m_Increase.get(); }
  CImageWidget* GetTrack() const { return m_Track.get(); }

 private:
  using PicturePtrT = boost::intrusive_ptr<CImageWidget>;

  float Along(const misc::FloatVector& v) const { return m_Vertical ? v.Y : v.X; }
  float Across(const misc::FloatVector& v) const { return m_Vertical ? v.X : v.Y; }
  // A vector from its components along and across the axis.
  misc::FloatVector Axes(float along, float across) const;
  // The size around parts of the given sizes (preferred or current).
  misc::FloatVector SizeAround(const misc::FloatVector& track, const misc::FloatVector& thumb,
                               const misc::FloatVector& decrease,
                               const misc::FloatVector& increase) const;
  void MakeParts(const graphics::CImage& track, const graphics::CImage& thumb,
                 const graphics::CImage& decrease, const graphics::CImage& increase);
  void ArrangeParts();
  void UpdateThumbSize();
  void UpdateThumbPosition();

  ButtonPtrT m_Thumb;
  ButtonPtrT m_Decrease;
  ButtonPtrT m_Increase;
  PicturePtrT m_Track;
  float m_GrabOffset = 0.0f;
  float m_Value = 0.0f;
  float m_Maximum = 1.0f;
  float m_Page = 1.0f;
  float m_ButtonStep = 1.0f;
  float m_WheelStep = 1.0f;
  bool m_Vertical;
  std::wstring m_DragSound;
  std::wstring m_ButtonSound;
  std::wstring m_TrackSound;
};

using ScrollPtrT = boost::intrusive_ptr<CScrollWidget>;

}  // namespace tarn::gui
