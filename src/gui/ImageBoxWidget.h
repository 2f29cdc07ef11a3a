#pragma once
// A framed picture that reacts to a press: its box picture is stretched over the whole
// widget, it swallows every mouse movement and wheel turn over it, and it tells its parent
// "on_mouse_down" when pressed. Children are drawn beneath the frame.
#include "graphics/Image.h"
#include "gui/Widget.h"

namespace tarn::gui {

class CImageBoxWidget : public CWidget {
 public:
  CImageBoxWidget(const std::wstring& textureId, std::wstring id, std::uint32_t layer,
                  int broadcastMask);
  CImageBoxWidget(const graphics::CImage& image, std::wstring id, std::uint32_t layer,
                  int broadcastMask);
  ~CImageBoxWidget() override;

  void SetSize(float width, float height) override;
  bool OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  bool OnMouseWheel(const misc::IntVector& point, int steps, int modifiers,
                    bool broadcast) override;
  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
  void DoDraw(graphics::CRenderer& renderer) override;

  const graphics::CImage& GetFrameImage() const { return m_Frame; }

 private:
  void Construct();

  graphics::CImage m_Frame;
};

}  // namespace tarn::gui
