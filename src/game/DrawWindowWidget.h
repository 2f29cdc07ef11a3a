#pragma once
// A stand-in that keeps drawing a window after it left the window chain: it takes the
// window's place (offset and size) in the parent window and draws the window inside its
// own transform and colour, so that effects on the stand-in animate the closed window. While
// it is there it covers what lies beneath it as the window did: it takes the pointer's events
// over it (and hands them to nothing). A window that left its parent window's chain and is
// shown again draws itself: its stand-in goes.
#include "gui/BaseWindow.h"
#include "gui/Widget.h"

namespace game {

class CDrawWindowWidget : public tarn::gui::CWidget {
 public:
  explicit CDrawWindowWidget(const tarn::gui::WindowPtrT& window);
  ~CDrawWindowWidget() override;

  void DoDraw(tarn::graphics::CRenderer& renderer) override;
  void DoUpdate() override;
  bool OnMouseMove(const tarn::misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseDown(const tarn::misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  bool OnMouseUp(const tarn::misc::IntVector& point, MouseButtons button, int modifiers,
                 bool broadcast) override;
  bool OnDoubleClick(const tarn::misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseWheel(const tarn::misc::IntVector& point, int steps, int modifiers, bool broadcast) override;

  const tarn::gui::WindowPtrT& GetWindow() const { return m_Window; }

 private:
  bool IsWindowShown() const;
  bool IsWindowBack() const { return m_WindowLeft && IsWindowShown(); }

  tarn::gui::WindowPtrT m_Window;
  bool m_WindowLeft = false;
  bool m_Uncovered = false;  // the pointer was worked out again once it had gone
};

}  // namespace game
