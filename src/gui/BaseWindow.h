#pragma once
// The root of a widget tree: the main window or a window shown over another one. Windows
// form a chain (one child window at a time) and are never children of widgets; a child
// window takes all input of the window below it.
#include "gui/BaseWidget.h"

namespace tarn::gui {

class CBaseWindow;
using WindowPtrT = boost::intrusive_ptr<CBaseWindow>;

class CBaseWindow : public CBaseWidget {
 public:
  explicit CBaseWindow(std::wstring id);
  ~CBaseWindow() override;

  // forWindow false: the window's own origin (0, 0); true: the position in the whole GUI.
  misc::FloatVector GetAbsPos(bool forWindow) const override;
  void SetChildFocused(CWidget* widget) override;

  bool OnChar(wchar_t ch, int modifiers, int keyData, bool broadcast) override;
  bool OnKeyDown(int key, int modifiers, int keyData, bool broadcast) override;
  bool OnKeyUp(int key, int modifiers, int keyData, bool broadcast) override;
  bool OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  bool OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                 bool broadcast) override;
  bool OnDoubleClick(const misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseWheel(const misc::IntVector& point, int steps, int modifiers,
                    bool broadcast) override;

  void DoDraw(graphics::CRenderer& renderer) override;
  void DoUpdate() override;

  virtual void AddChildWindow(const WindowPtrT& window);
  virtual void RemoveChildWindow();
  virtual void OnShow();
  virtual bool OnHide();

  const WindowPtrT& GetChildWindow() const { return m_ChildWindow; }
  // Null also once the parent window is gone.
  CBaseWindow* GetParentWindow() const { return m_ParentWindow ? *m_ParentWindow : nullptr; }
  CWidget* GetFocusedWidget() const { return m_Focused.get(); }
  // Shows window over this one and runs a nested message loop until window's EndModal.
  int DoModal(const WindowPtrT& window);
  // Stores the result and ends this window's own modal loop; a window that is not shown
  // by DoModal ends no loop.
  void EndModal(int result);
  int GetModalResult() const { return m_ModalResult; }

 private:
  // The handler of the child window, or of the focused widget and the children.
  // Whether this window is window or one of the windows shown over it.
  bool IsInChainOf(const CBaseWindow& window) const;
  // A modal window that is no longer shown can never be answered: its loop ends with the
  // answer it has, and so do the loops of the windows shown over it (nothing happens to a
  // window that is not modal or has asked to end).
  static void LeaveModalLoop(CBaseWindow& window);
  template <class Call>
  bool RouteKeyEvent(Call call);
  template <class Call>
  bool RouteMouseEvent(const misc::IntVector& point, Call call);

  int m_ModalResult = 0;
  bool m_ModalEndRequested = false;
  // A window outlives neither its link to its parent nor the parent's own cell: the cell
  // reads null once the window it names is destroyed, as a removed child keeps its link.
  std::shared_ptr<CBaseWindow*> m_Self;
  std::shared_ptr<CBaseWindow*> m_ParentWindow;
  WindowPtrT m_ChildWindow;
  // Held, so that a focused widget removed from the tree is never reached after its end.
  WidgetPtrT m_Focused;
};

}  // namespace tarn::gui
