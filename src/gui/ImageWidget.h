#pragma once
// A widget that shows one picture stretched, fitted or centred over its rectangle. It is
// created disabled, so input routing passes over it to the widgets beneath.
#include "graphics/Image.h"
#include "gui/Widget.h"

namespace tarn::gui {

class CImageWidget : public CWidget {
 public:
  enum LayoutMode : int { LayoutStretch = 0, LayoutFit = 1, LayoutShrink = 2, LayoutCenter = 3 };

  CImageWidget(const std::wstring& textureId, std::wstring id, std::uint32_t layer,
               int broadcastMask);
  CImageWidget(const graphics::CImage& image, std::wstring id, std::uint32_t layer,
               int broadcastMask);
  ~CImageWidget() override;

  void SetSize(float width, float height) override;
  misc::FloatVector GetPreferredSize() const override;
  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
  void DoDraw(graphics::CRenderer& renderer) override;

  void SetImage(const std::wstring& textureId);
  void SetImage(const graphics::CImage& image);
  const graphics::CImage& GetImage() const { return m_Image; }
  graphics::CImage& GetImage() { return m_Image; }
  void SetLayoutMode(int mode);
  int GetLayoutMode() const { return m_LayoutMode; }

 private:
  void Construct();
  void Relayout();

  graphics::CImage m_Image;
  int m_LayoutMode = LayoutStretch;
};

}  // namespace tarn::gui
