#pragma once
// A horizontal slider: a track picture and a thumb picture that the player drags or
// places with a click, holding a value from 0 (left end) to 1 (right end). A press and a
// release play the slider's sound; every value set with notification tells the parent
// "value_changed".
#include <boost/intrusive_ptr.hpp>
#include <string>

#include "graphics/Image.h"
#include "gui/ImageWidget.h"
#include "gui/Widget.h"

namespace tarn::gui {

class CSliderWidget : public CWidget {
 public:
  CSliderWidget(const graphics::CImage& track, const graphics::CImage& thumb, std::wstring id,
                std::uint32_t layer, int broadcastMask);
  ~CSliderWidget() override;

  void SetSize(float width, float height) override;
  misc::FloatVector GetPreferredSize() const override;
  bool OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  bool OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                 bool broadcast) override;
  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
  // Tells the parent "value_changed".
  virtual void OnValueChanged();

  // The value is clamped to 0 .. 1; with notify, "value_changed" goes out even when the
  // value stayed the same.
  void SetValue(float value, bool notify);
  float GetValue() const { return m_Value; }
  bool IsDragging() const { return m_Dragging; }
  const std::wstring& GetSound() const { return m_Sound; }
  CImageWidget& GetThumb() const { return *m_Thumb; }
  CImageWidget& GetTrack() const { return *m_Track; }

 private:
  using ImagePtrT = boost::intrusive_ptr<CImageWidget>;

  void MakeTrack(ImagePtrT track);
  void MakeThumb(ImagePtrT thumb);
  void AddParts();
  void PlaceThumb();
  float Travel() const;
  void SetValueFromPointer(int x);

  float m_Value = 0.0f;
  ImagePtrT m_Thumb;
  ImagePtrT m_Track;
  bool m_Dragging = false;
  std::wstring m_Sound;
};

}  // namespace tarn::gui
