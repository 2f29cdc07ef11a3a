#include "game/DrawWindowWidget.h"

namespace game {

CDrawWindowWidget::CDrawWindowWidget(const tarn::gui::WindowPtrT& window)
    : CWidget(L"", 0, 0), m_Window(window) {
  CBaseWidget::SetOffset(window->GetOffset().X, window->GetOffset().Y);
  SetSize(window->GetSize().X, window->GetSize().Y);
  window->SetOffset(0.0f, 0.0f);
  if (tarn::gui::CBaseWindow* parent = window->GetParentWindow()) {
    parent->AddWidget(tarn::gui::WidgetPtrT(this));
  }
}

CDrawWindowWidget::~CDrawWindowWidget() = default;

void CDrawWindowWidget::DoDraw(tarn::graphics::CRenderer& renderer) {
  CBaseWidget::DoDraw(renderer);
  m_Window->Draw(renderer);
}

}  // namespace game
