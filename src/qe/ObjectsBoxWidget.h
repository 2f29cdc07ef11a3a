#pragma once
// A row of equal cells showing the items of an objects box, one item per cell; it tells
// its parent which cell the mouse is over ("mouse_over") and which was pressed
// ("object_selected").
#include <boost/intrusive_ptr.hpp>

#include "gui/Widget.h"
#include "qe/ObjectsBox.h"
#include "misc/Vector.h"

namespace qe {


class CObjectsBoxWidget : public tarn::gui::CWidget {
 public:
  CObjectsBoxWidget();

  bool OnMouseMove(const tarn::misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseDown(const tarn::misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  void Load(const tarn::core::CSettingsGroup& node, const tarn::core::CSettingsGroup& templates) override;
  void DoDraw(tarn::graphics::CRenderer& renderer) override;
  void DoUpdate() override {}

  // The box shown, held while it is shown.
  void SetObjectsBox(CObjectsBox* box) { m_Box = box; }
  CObjectsBox* GetObjectsBox() const { return m_Box.get(); }
  CBaseSceneObject* GetOverObject() const { return ItemAt(m_OverIndex); }
  CBaseSceneObject* GetSelectedObject() const { return ItemAt(m_SelectedIndex); }
  int GetOverIndex() const { return m_OverIndex; }
  int GetSelectedIndex() const { return m_SelectedIndex; }
  const tarn::misc::FloatVector& GetCellSize() const { return m_CellSize; }
  int GetVisibleCellsCount() const { return m_VisibleCellsCount; }

 private:
  CBaseSceneObject* ItemAt(int index) const;
  // The item index of the cell under the point (-1 for an empty cell), or false when the
  // point lies past the widget's right or bottom edge.
  bool CellAt(const tarn::misc::IntVector& point, int& index) const;

  boost::intrusive_ptr<CObjectsBox> m_Box;
  tarn::misc::FloatVector m_CellSize{0.0f, 0.0f};
  int m_VisibleCellsCount = 1;
  int m_SelectedIndex = -1;
  int m_OverIndex = -1;
};

}  // namespace qe
