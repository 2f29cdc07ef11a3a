#pragma once
// An image widget whose outline for mouse input is the opaque part of its picture:
// presses and moves over transparent pixels pass to whatever lies below.
#include "gui/ImageWidget.h"

namespace qe {

class CAlphaImageWidget : public tarn::gui::CImageWidget {
 public:
  CAlphaImageWidget(const std::wstring& textureId, std::wstring id, std::uint32_t layer, int broadcastMask);
  CAlphaImageWidget(const tarn::graphics::CImage& image, std::wstring id, std::uint32_t layer,
                    int broadcastMask);

  bool OnMouseMove(const tarn::misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseDown(const tarn::misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  bool OnMouseUp(const tarn::misc::IntVector& point, MouseButtons button, int modifiers,
                 bool broadcast) override;
  void Load(const tarn::core::CSettingsGroup& node, const tarn::core::CSettingsGroup& templates) override;

  // Whether the frame shown now has a pixel with some alpha at the point.
  bool IsOpaque(const tarn::misc::IntVector& point) const;
};

}  // namespace qe
