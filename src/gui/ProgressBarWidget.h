#pragma once
// Shows a value between 0 and 1 by revealing the left part of a progress picture over a
// frame picture. The progress picture always spans the whole bar; only its widget narrows.
#include "gui/ImageWidget.h"

namespace tarn::gui {

class CProgressBarWidget : public CWidget {
 public:
  CProgressBarWidget(std::wstring id, std::uint32_t layer, int broadcastMask);
  ~CProgressBarWidget() override;

  void SetSize(float width, float height) override;
  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;

  void SetImages(const graphics::CImage& frame, const graphics::CImage& progress);
  // Clamped to 0 .. 1.
  void SetValue(float value);
  float GetValue() const { return m_Value; }
  const CImageWidget& GetFrame() const { return *m_Frame; }
  const CImageWidget& GetProgress() const { return *m_Progress; }

 private:
  void UpdateBar();

  boost::intrusive_ptr<CImageWidget> m_Frame;
  boost::intrusive_ptr<CImageWidget> m_Progress;
  float m_Value = 0.0f;
};

}  // namespace tarn::gui
