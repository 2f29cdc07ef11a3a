#include "gui/BaseWindow.h"

#include <algorithm>
#include <vector>

#include "app/Application.h"
#include "app/SystemIntegration.h"
#include "gui/KeepAlive.h"
#include "gui/Widget.h"
#include "log/SubSystemLogClient.h"

namespace tarn::gui {
namespace {

// The windows whose modal loops run, innermost last (main thread only).
std::vector<CBaseWindow*>& ModalWindows() {
  static std::vector<CBaseWindow*> windows;
  return windows;
}

core::CSystemIntegration* SystemIntegration() {
  return core::g_Application ? core::g_Application->GetSystemIntegration() : nullptr;
}

}  // namespace

CBaseWindow::CBaseWindow(std::wstring id)
    : CBaseWidget(std::move(id)), m_Self(std::make_shared<CBaseWindow*>(this)) {}

CBaseWindow::~CBaseWindow() { *m_Self = nullptr; }

misc::FloatVector CBaseWindow::GetAbsPos(bool forWindow) const {
  if (!forWindow) return {0.0f, 0.0f};
  const CBaseWindow* parent = GetParentWindow();
  return (parent ? parent->GetAbsPos(true) : misc::FloatVector()) + GetOffset();
}

void CBaseWindow::SetChildFocused(CWidget* widget) {
  if (widget == m_Focused.get()) return;
  // A disabled widget gives up and takes the focus as any other does: one that kept its focus
  // would show its caret without getting keys and, once enabled, never ask for the keys again.
  const auto alive = [](const CWidget& w) { return (w.GetFlags() & FlagDead) == 0; };
  if (m_Focused && alive(*m_Focused)) m_Focused->SetFocused(false);
  if (widget && alive(*widget)) widget->SetFocused(true);
  m_Focused = widget;
}

template <class Call>
bool CBaseWindow::RouteKeyEvent(Call call) {
  if (const WindowPtrT child = m_ChildWindow) {
    if (IsRoutable(*child)) call(*child, false);
    return true;
  }
  bool handled = false;
  if (const WidgetPtrT focused = m_Focused) {
    if (IsReachable(*focused)) handled = call(*focused, false);
  }
  call(*this, true);
  return handled;
}

template <class Call>
bool CBaseWindow::RouteMouseEvent(const misc::IntVector& point, Call call) {
  if (const WindowPtrT child = m_ChildWindow) {
    if (IsRoutable(*child)) call(*child, child->AdaptPos(point), false);
    return true;
  }
  return call(*this, point, true);
}

// In the calls below, base is true for this window's own children routing.
bool CBaseWindow::OnChar(wchar_t ch, int modifiers, int keyData, bool broadcast) {
  return RouteKeyEvent([&](CBaseWidget& target, bool base) {
    return base ? target.CBaseWidget::OnChar(ch, modifiers, keyData, broadcast)
                : target.OnChar(ch, modifiers, keyData, broadcast);
  });
}

bool CBaseWindow::OnKeyDown(int key, int modifiers, int keyData, bool broadcast) {
  return RouteKeyEvent([&](CBaseWidget& target, bool base) {
    return base ? target.CBaseWidget::OnKeyDown(key, modifiers, keyData, broadcast)
                : target.OnKeyDown(key, modifiers, keyData, broadcast);
  });
}

bool CBaseWindow::OnKeyUp(int key, int modifiers, int keyData, bool broadcast) {
  return RouteKeyEvent([&](CBaseWidget& target, bool base) {
    return base ? target.CBaseWidget::OnKeyUp(key, modifiers, keyData, broadcast)
                : target.OnKeyUp(key, modifiers, keyData, broadcast);
  });
}

bool CBaseWindow::OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) {
  return RouteMouseEvent(point, [&](CBaseWidget& target, const misc::IntVector& p, bool base) {
    return base ? target.CBaseWidget::OnMouseMove(p, modifiers, broadcast)
                : target.OnMouseMove(p, modifiers, broadcast);
  });
}

bool CBaseWindow::OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                              bool broadcast) {
  return RouteMouseEvent(point, [&](CBaseWidget& target, const misc::IntVector& p, bool base) {
    return base ? target.CBaseWidget::OnMouseDown(p, button, modifiers, broadcast)
                : target.OnMouseDown(p, button, modifiers, broadcast);
  });
}

bool CBaseWindow::OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                            bool broadcast) {
  return RouteMouseEvent(point, [&](CBaseWidget& target, const misc::IntVector& p, bool base) {
    return base ? target.CBaseWidget::OnMouseUp(p, button, modifiers, broadcast)
                : target.OnMouseUp(p, button, modifiers, broadcast);
  });
}

bool CBaseWindow::OnDoubleClick(const misc::IntVector& point, int modifiers, bool broadcast) {
  return RouteMouseEvent(point, [&](CBaseWidget& target, const misc::IntVector& p, bool base) {
    return base ? target.CBaseWidget::OnDoubleClick(p, modifiers, broadcast)
                : target.OnDoubleClick(p, modifiers, broadcast);
  });
}

bool CBaseWindow::OnMouseWheel(const misc::IntVector& point, int steps, int modifiers,
                               bool broadcast) {
  return RouteMouseEvent(point, [&](CBaseWidget& target, const misc::IntVector& p, bool base) {
    return base ? target.CBaseWidget::OnMouseWheel(p, steps, modifiers, broadcast)
                : target.OnMouseWheel(p, steps, modifiers, broadcast);
  });
}

void CBaseWindow::DoDraw(graphics::CRenderer& renderer) {
  if ((GetFlags() & FlagHidden) == 0) CBaseWidget::DoDraw(renderer);
  if (const WindowPtrT child = m_ChildWindow) child->Draw(renderer);
}

void CBaseWindow::DoUpdate() {
  CBaseWidget::DoUpdate();
  if (m_ChildWindow && (m_ChildWindow->GetFlags() & FlagDead)) RemoveChildWindow();
  if (const WindowPtrT child = m_ChildWindow) child->Update();
}

void CBaseWindow::AddChildWindow(const WindowPtrT& window) {
  if (!window) return;
  if (IsInChainOf(*window)) {
    GetLog().LogFormat(core::Error, L"Window \"%s\" cannot be shown over itself", window->GetId());
    return;
  }
  const WindowPtrT replaced = m_ChildWindow;
  m_ChildWindow = window;
  window->m_ParentWindow = m_Self;
  if (replaced && replaced != window) LeaveModalLoop(*replaced);
  window->OnShow();
}

bool CBaseWindow::IsInChainOf(const CBaseWindow& window) const {
  for (const CBaseWindow* at = &window; at; at = at->m_ChildWindow.get())
    if (at == this) return true;
  return false;
}

void CBaseWindow::RemoveChildWindow() {
  if (!m_ChildWindow) return;
  const WindowPtrT child = m_ChildWindow;
  if (child->OnHide() && m_ChildWindow == child) {
    m_ChildWindow = nullptr;
    LeaveModalLoop(*child);
  }
}

void CBaseWindow::LeaveModalLoop(CBaseWindow& window) {
  // The windows shown over it left the screen with it: their loops end too, the innermost
  // first, so that the loops outside it can end once it returns.
  std::vector<WindowPtrT> chain;
  for (CBaseWindow* at = &window; at; at = at->m_ChildWindow.get()) chain.emplace_back(at);
  for (auto at = chain.rbegin(); at != chain.rend(); ++at) {
    if (!(*at)->m_ModalEndRequested) (*at)->EndModal((*at)->m_ModalResult);
  }
}

void CBaseWindow::OnShow() {}

bool CBaseWindow::OnHide() { return true; }

int CBaseWindow::DoModal(const WindowPtrT& window) {
  const CKeepAlive self(*this);
  // A loop that ends without EndModal (the program quits) answers 0, not an earlier answer.
  if (window) window->m_ModalResult = 0;
  AddChildWindow(window);
  core::CSystemIntegration* integration = SystemIntegration();
  if (!integration) {
    GetLog().LogString(core::Error, L"No message loop to run a modal window in");
  } else if (window && m_ChildWindow == window) {
    // A window that could not be shown would leave a loop nobody ends.
    std::vector<CBaseWindow*>& modal = ModalWindows();
    window->m_ModalEndRequested = false;
    modal.push_back(window.get());
    integration->RunNestedLoop();
    modal.erase(std::find(modal.begin(), modal.end(), window.get()));
    // A window further out asked to end while this loop ran: its loop is the one running now.
    if (!modal.empty() && modal.back()->m_ModalEndRequested) integration->EndNestedLoop();
  }
  // A window shown in the modal window's place stays.
  if (window && m_ChildWindow == window) RemoveChildWindow();
  return window ? window->GetModalResult() : 0;
}

void CBaseWindow::EndModal(int result) {
  m_ModalResult = result;
  const std::vector<CBaseWindow*>& modal = ModalWindows();
  if (std::find(modal.begin(), modal.end(), this) == modal.end()) return;
  m_ModalEndRequested = true;
  // Only the innermost loop can end now; an outer one ends when the loops inside it return.
  if (modal.back() == this) {
    if (core::CSystemIntegration* integration = SystemIntegration()) integration->EndNestedLoop();
  }
}

}  // namespace tarn::gui
