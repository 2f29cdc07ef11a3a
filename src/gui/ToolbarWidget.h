#pragma once
// A panel with a background picture that the player drags around by any spot not taken by
// its child widgets. It subscribes to broadcast moves and releases, so a fast drag that
// leaves its outline still moves it.
#include "gui/ImageWidget.h"

namespace tarn::gui {

class CToolbarWidget : public CWidget {
 public:
  CToolbarWidget();
  ~CToolbarWidget() override;

  bool OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  bool OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                 bool broadcast) override;
  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;

  bool IsDraggable() const { return m_Draggable; }
  bool IsDragging() const { return m_Dragging; }
  const CImageWidget* GetBackground() const { return m_Background.get(); }

 private:
  // Keeps the grabbed spot under the pointer (point in toolbar coordinates).
  void DragTo(const misc::IntVector& point);

  bool m_Draggable = true;
  bool m_Dragging = false;
  misc::FloatVector m_GrabPoint;
  boost::intrusive_ptr<CImageWidget> m_Background;
};

}  // namespace tarn::gui
