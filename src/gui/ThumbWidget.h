#pragma once
// The current-frame marker of the time line's ruler: centred on the x it is given, and a
// press on it tells its parent "selected".
#include "gui/ImageWidget.h"

namespace tarn::gui {

class CThumbWidget : public CImageWidget {
 public:
  explicit CThumbWidget(const std::wstring& textureId);
  ~CThumbWidget() override;

  void SetOffset(float x, float y) override;
  bool OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
};

}  // namespace tarn::gui
