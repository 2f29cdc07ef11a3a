#include "game/DrawWindowWidget.h"

#include "graphics/Renderer.h"
#include "gui/ControlServices.h"
#include "misc/Matrix.h"

namespace game {

CDrawWindowWidget::CDrawWindowWidget(const tarn::gui::WindowPtrT& window)
    : CWidget(L"", 0, 0), m_Window(window) {
  CBaseWidget::SetOffset(window->GetOffset().X, window->GetOffset().Y);
  SetSize(window->GetSize().X, window->GetSize().Y);
  if (tarn::gui::CBaseWindow* parent = window->GetParentWindow()) {
    parent->AddWidget(tarn::gui::WidgetPtrT(this));
  }
}

CDrawWindowWidget::~CDrawWindowWidget() = default;

// The window keeps its own offset, ready to be shown again; drawn here it is moved back by it,
// so that it lies where the stand-in lies.
void CDrawWindowWidget::DoDraw(tarn::graphics::CRenderer& renderer) {
  CBaseWidget::DoDraw(renderer);
  if (IsWindowBack()) return;
  const tarn::graphics::CRenderer::CStateGuard guard(renderer);
  const tarn::misc::FloatVector& offset = m_Window->GetOffset();
  renderer.ApplyMatrix(tarn::misc::MatrixTranslation(-offset.X, -offset.Y));
  m_Window->Draw(renderer);
}

void CDrawWindowWidget::DoUpdate() {
  CWidget::DoUpdate();
  if (!IsWindowShown()) {
    m_WindowLeft = true;
  } else if (m_WindowLeft) {
    AddFlags(FlagDead);
  }
  // Gone, it no longer covers what lies beneath it, and the pointer may rest there without
  // moving: what it is over is worked out again, so that a hint or a lit control follows.
  if ((GetFlags() & FlagDead) && !m_Uncovered) {
    m_Uncovered = true;
    tarn::gui::InvalidatePointer();
  }
}

bool CDrawWindowWidget::IsWindowShown() const {
  const tarn::gui::CBaseWindow* parent = m_Window->GetParentWindow();
  return parent && parent->GetChildWindow() == m_Window;
}

bool CDrawWindowWidget::OnMouseMove(const tarn::misc::IntVector&, int, bool broadcast) { return !broadcast; }

bool CDrawWindowWidget::OnMouseDown(const tarn::misc::IntVector&, MouseButtons, int, bool broadcast) {
  return !broadcast;
}

bool CDrawWindowWidget::OnMouseUp(const tarn::misc::IntVector&, MouseButtons, int, bool broadcast) {
  return !broadcast;
}

bool CDrawWindowWidget::OnDoubleClick(const tarn::misc::IntVector&, int, bool broadcast) { return !broadcast; }

bool CDrawWindowWidget::OnMouseWheel(const tarn::misc::IntVector&, int, int, bool broadcast) {
  return !broadcast;
}

}  // namespace game
