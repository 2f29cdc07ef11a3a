#pragma once
// A stand-in that keeps drawing a window after it left the window chain: it takes the
// window's place (offset and size) in the parent window and draws the window inside its
// own transform and colour, so that effects on the stand-in animate the closed window.
#include "gui/BaseWindow.h"
#include "gui/Widget.h"

namespace game {

class CDrawWindowWidget : public tarn::gui::CWidget {
 public:
  explicit CDrawWindowWidget(const tarn::gui::WindowPtrT& window);
  ~CDrawWindowWidget() override;

  void DoDraw(tarn::graphics::CRenderer& renderer) override;

  const tarn::gui::WindowPtrT& GetWindow() const { return m_Window; }

 private:
  tarn::gui::WindowPtrT m_Window;
};

}  // namespace game
