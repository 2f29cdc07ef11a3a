/*
 * Lets a toolbar panel be dragged by any spot its children do not take. A press that no child
 * handles starts a drag and records the grab point. Each later move then shifts the offset so that
 * point stays under the pointer, and the release applies one last step before ending the drag.
 * Load rebuilds the background picture and sizes the toolbar to it.
 */
#include "gui/ToolbarWidget.h"

#include "core/SettingsGroup.h"
#include "gui/ControlServices.h"

namespace tarn::gui {

CToolbarWidget::CToolbarWidget()
    : CWidget(std::wstring(), 0, BroadcastOnMouseMove | BroadcastOnMouseUp) {}

CToolbarWidget::~CToolbarWidget() = default;

void CToolbarWidget::DragTo(const misc::IntVector& point) {
  const misc::FloatVector offset = GetOffset();
  // The point is in toolbar coordinates, so adding the current offset puts it in the parent's
  // coordinates. For example, an offset of (100, 50), a grab point of (10, 5) and a pointer at
  // (30, 5) give a new offset of (120, 50).
  SetOffset(static_cast<float>(point.X) + offset.X - m_GrabPoint.X,
            static_cast<float>(point.Y) + offset.Y - m_GrabPoint.Y);
}

bool CToolbarWidget::OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) {
  if (m_Dragging) DragTo(point);
  return CWidget::OnMouseMove(point, modifiers, broadcast);
}

bool CToolbarWidget::OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                                 bool broadcast) {
  // Children get the press first, and only a press none of them takes starts a drag.
  if (CWidget::OnMouseDown(point, button, modifiers, broadcast)) return true;
  if (!m_Draggable) return false;
  m_Dragging = true;
  m_GrabPoint = misc::FloatVector(point);
  return true;
}

bool CToolbarWidget::OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                               bool broadcast) {
  if (m_Dragging) DragTo(point);
  m_Dragging = false;
  return CWidget::OnMouseUp(point, button, modifiers, broadcast);
}

void CToolbarWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) {
  // A repeated Load removes the previous picture first, so backgrounds do not pile up.
  if (m_Background) RemoveWidget(m_Background);
  node.ReadBool(L"draggable", m_Draggable);
  m_Background = new CImageWidget(node.GetValue(L"back_image"), L"", 0, 0);
  m_Background->GetImage().SetFlags(graphics::CImage::FlagBoxImage);
  m_Background->SetOffset(0, 0);
  m_Background->SetAnchors(AnchorLeft | AnchorRight | AnchorTop | AnchorBottom);
  const misc::FloatVector size = m_Background->GetSize();
  // The toolbar takes the picture's size before the base Load reads the rest of the definition.
  SetSize(size.X, size.Y);
  AddWidget(m_Background);
  CWidget::Load(node, templates);
  ReportMissingPicture(L"toolbar_widget", *this, node.GetValue(L"back_image"));
}

}  // namespace tarn::gui
