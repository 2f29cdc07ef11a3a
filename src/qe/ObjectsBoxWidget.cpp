/*
 * Draws the objects box as a row of equal cells across the widget, with item k centred in cell k,
 * and turns mouse points into item indices. The cell width is 0 until Load sets it from the widget
 * size, and CellAt divides by it. Moves and presses store the cell's index as the over or selected
 * index and notify the parent. GetOverObject and GetSelectedObject resolve those indices through
 * ItemAt against the box as it is at that moment.
 */
#include "qe/ObjectsBoxWidget.h"

#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "gui/Window.h"
#include "log/Format.h"
#include "log/LogLevel.h"
#include "misc/NumberCast.h"
#include "qe/ObjectsBox.h"

namespace qe {

CObjectsBoxWidget::CObjectsBoxWidget() : CWidget(std::wstring(), 0, 0) {}

void CObjectsBoxWidget::Load(const tarn::core::CSettingsGroup& node, const tarn::core::CSettingsGroup& templates) {
  CWidget::Load(node, templates);
  m_CellSize.Y = GetSize().Y;
  try {
    node.ReadInt(L"visible_cells_count", m_VisibleCellsCount);
  } catch (const std::exception&) {
    tarn::gui::CWindow::ReportDefinitionMistake(
        tarn::core::Error,
        tarn::misc::FormatW(L"objects box widget \"%s\"%s: bad \"visible_cells_count\" \"%s\", using %d", GetId(),
                            tarn::gui::CWindow::OfLoadingWindow(), node.GetValue(L"visible_cells_count"),
                            m_VisibleCellsCount));
  }
  // Zero or negative counts become 1, so the width division below never divides by zero.
  if (m_VisibleCellsCount < 1) {
    tarn::gui::CWindow::ReportDefinitionMistake(
        tarn::core::Error, tarn::misc::FormatW(L"objects box widget \"%s\"%s: %d visible cells, using 1", GetId(),
                                               tarn::gui::CWindow::OfLoadingWindow(), m_VisibleCellsCount));
    m_VisibleCellsCount = 1;
  }
  // Example: a widget 400 wide with 5 visible cells has cells 80 wide; each cell is as tall as the
  // whole widget.
  m_CellSize.X = GetSize().X / static_cast<float>(m_VisibleCellsCount);
}

CBaseSceneObject* CObjectsBoxWidget::ItemAt(int index) const {
  // -1, the index of no cell, and a missing box both give null; an index past the last item gives
  // null through GetObject.
  if (!m_Box || index < 0) return nullptr;
  const BoxItem* item = m_Box->GetObject(static_cast<unsigned>(index));
  return item ? item->Item.get() : nullptr;
}

bool CObjectsBoxWidget::CellAt(const tarn::misc::IntVector& point, int& index) const {
  if (static_cast<float>(point.X) > GetSize().X || static_cast<float>(point.Y) > GetSize().Y) return false;
  const int cell = tarn::misc::NumberCast<int>(static_cast<float>(point.X) / m_CellSize.X);
  // Empty cells and a missing box give -1 but still return true, so a press there clears the
  // selection.
  index = m_Box && cell >= 0 && static_cast<unsigned>(cell) < m_Box->EnumObjects() ? cell : -1;
  return true;
}

bool CObjectsBoxWidget::OnMouseMove(const tarn::misc::IntVector& point, int, bool) {
  // Outside the widget the stored index keeps its last value and false is returned.
  if (!CellAt(point, m_OverIndex)) return false;
  if (CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(L"mouse_over", this);
  return true;
}

bool CObjectsBoxWidget::OnMouseDown(const tarn::misc::IntVector& point, MouseButtons, int, bool) {
  if (!CellAt(point, m_SelectedIndex)) return false;
  if (CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(L"object_selected", this);
  return true;
}

void CObjectsBoxWidget::DoDraw(tarn::graphics::CRenderer& renderer) {
  if (!m_Box) return;
  for (int k = 0; k < m_VisibleCellsCount; ++k) {
    const BoxItem* item = m_Box->GetObject(static_cast<unsigned>(k));
    if (!item) break;
    // An item without a picture leaves its cell empty but keeps the other items in their own
    // cells.
    if (!item->InventState) continue;
    const tarn::misc::FloatVector pos = item->InventState->GetPos();
    tarn::graphics::CRenderer::CStateGuard guard(renderer);
    // Moves the object's own position to the cell centre plus one. With cell width 80, k 2 and
    // pos.X 30, the offset is 160 + 40 + 1 - 30 = 171, so x 30 lands at 201.
    renderer.ApplyMatrix(tarn::misc::MatrixTranslation(
        static_cast<float>(k) * m_CellSize.X + m_CellSize.X / 2.0f + 1.0f - pos.X, m_CellSize.Y / 2.0f - pos.Y));
    item->InventState->DrawGame(&renderer);
  }
}

}  // namespace qe
