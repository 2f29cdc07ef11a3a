/*
 * Centres the marker on the x it is given and reports a press to its parent as "selected".
 */
#include "gui/ThumbWidget.h"

#include "gui/KeepAlive.h"

namespace tarn::gui {

CThumbWidget::CThumbWidget(const std::wstring& textureId) : CImageWidget(textureId, L"thumb", 0, 0) {}

CThumbWidget::~CThumbWidget() = default;

// A marker 10 wide asked for x 100 is placed at 95.
void CThumbWidget::SetOffset(float x, float y) { CImageWidget::SetOffset(x - GetSize().X / 2, y); }

bool CThumbWidget::OnMouseDown(const misc::IntVector&, MouseButtons, int, bool) {
  const CKeepAlive keep(*this);
  if (CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(L"selected", this);
  return true;
}

}  // namespace tarn::gui
