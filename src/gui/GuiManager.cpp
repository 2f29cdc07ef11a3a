#include "gui/GuiManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "app/Application.h"
#include "app/SystemIntegration.h"
#include "graphics/Renderer.h"
#include "gui/ColorDialog.h"
#include "gui/Cursor.h"
#include "log/SubSystemLogClient.h"
#include "misc/NumberCast.h"
#include "platform/InputState.h"
#include "platform/window/WindowSystem.h"

namespace tarn::gui {
namespace {

using platform::LPARAM;
using platform::WPARAM;

misc::IntVector PointFromLParam(LPARAM lParam) {
  return {static_cast<std::int16_t>(lParam & 0xFFFF),
          static_cast<std::int16_t>((lParam >> 16) & 0xFFFF)};
}

bool KeyDown(unsigned virtualKey) {
  return (platform::GetAsyncKeyState(static_cast<int>(virtualKey)) & 0x8000) != 0;
}

int KeyModifiers() {
  int modifiers = 0;
  if (KeyDown(platform::VK_SHIFT)) modifiers |= CBaseWidget::ShiftPressed;
  if (KeyDown(platform::VK_CONTROL)) modifiers |= CBaseWidget::ControlPressed;
  if (KeyDown(platform::VK_MENU)) modifiers |= CBaseWidget::AltPressed;
  return modifiers;
}

// MK_SHIFT and MK_CONTROL shifted down onto ShiftPressed and ControlPressed.
int MouseModifiers(WPARAM keyFlags) {
  int modifiers = static_cast<int>((keyFlags >> 2) & 3);
  if (KeyDown(platform::VK_MENU)) modifiers |= CBaseWidget::AltPressed;
  return modifiers;
}

graphics::CRenderer* Renderer() {
  return core::g_Application ? core::g_Application->GetRenderer() : nullptr;
}

// The application's window, else the one the message came to.
platform::HWND AppWindow(platform::HWND fallback) {
  core::CSystemIntegration* integration =
      core::g_Application ? core::g_Application->GetSystemIntegration() : nullptr;
  return integration ? integration->GetWindowHandle() : fallback;
}

// Whether the UTF-8 form of the character is a real character (no lone surrogate, no value
// beyond Unicode), which is what the conversion the characters go through can represent.
bool IsRepresentable(wchar_t ch) {
  const auto code = static_cast<std::uint32_t>(ch);
  return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
}

CBaseWindow* TopOfChain(CBaseWindow* window) {
  while (window && window->GetChildWindow()) window = window->GetChildWindow().get();
  return window;
}

// A point that no widget reaches: the widgets of a window that got covered hear from it that
// the pointer left them.
constexpr int kNowhere = -1000000;

// A fault in one widget is logged and the game goes on: no exception leaves the GUI into
// the main loop.
template <class Step>
void Guarded(const char* name, Step step) {
  try {
    step();
  } catch (const std::exception& error) {
    GetLog().LogFormat(core::Error, "GUI %s failed: %s", name, error.what());
  } catch (...) {
    GetLog().LogFormat(core::Error, "GUI %s failed", name);
  }
}

}  // namespace

CGuiManager::CGuiManager() = default;

CGuiManager::~CGuiManager() { Shutdown(); }

void CGuiManager::Shutdown() {
  m_MainWindow = nullptr;
  m_PendingMainWindow = nullptr;
  m_PointerWindows.clear();
  m_PressedWindow = nullptr;
  m_CaptureWindow = nullptr;
}

CBaseWindow* CGuiManager::GetTopWindow() const { return TopOfChain(m_MainWindow.get()); }

CBaseWindow* CGuiManager::GetNextTopWindow() const {
  return m_PendingMainWindow ? TopOfChain(m_PendingMainWindow.get()) : GetTopWindow();
}

bool CGuiManager::IsMainWindowUsable() const { return m_MainWindow && IsRoutable(*m_MainWindow); }

void CGuiManager::Update() {
  Guarded("update", [this] {
    UpdateWindows();
    RefreshPointer();
  });
}

bool CGuiManager::WindowView::operator==(const WindowView& other) const {
  return window == other.window && flags == other.flags && offset == other.offset && size == other.size &&
         rotation == other.rotation;
}

std::vector<CGuiManager::WindowView> CGuiManager::ViewWindows() const {
  std::vector<WindowView> view;
  for (CBaseWindow* window = m_MainWindow.get(); window; window = window->GetChildWindow().get()) {
    view.push_back({WindowPtrT(window), window->GetFlags(), window->GetOffset(), window->GetSize(),
                    window->GetRotation()});
  }
  return view;
}

WindowPtrT CGuiManager::CoveredWindow(const std::vector<WindowView>& before, const std::vector<WindowView>& now) {
  if (before.empty() || now.empty() || now.back().window == before.back().window) return nullptr;
  for (const WindowView& shown : now) {
    if (shown.window == before.back().window) return shown.window;
  }
  return nullptr;
}

void CGuiManager::RefreshPointer() {
  std::vector<WindowView> view = ViewWindows();
  if (view == m_PointerWindows && !m_PointerStale) return;
  const WindowPtrT covered = CoveredWindow(m_PointerWindows, view);
  m_PointerWindows = std::move(view);
  if (!m_PointerSeen) return;
  // What the covered window highlighted is no longer under the pointer.
  if (covered) LosePointer(*covered);
  MouseMove(nullptr, m_Pointer, m_PointerModifiers);
}

void CGuiManager::UpdateWindows() {
  if (m_PendingMainWindow) {
    if (const WindowPtrT old = m_MainWindow) {
      // What the old window highlighted is not under the pointer while it is away, so that it
      // comes back without it (a window that is shown again is drawn before the pointer is
      // worked out again).
      LosePointer(*old);
      if (old != m_PendingMainWindow) CancelColorDialogs(*old);
      old->OnHide();
    }
    m_MainWindow = std::move(m_PendingMainWindow);
    m_PendingMainWindow = nullptr;
    const WindowPtrT shown = m_MainWindow;
    shown->OnShow();
  }
  if (!m_MainWindow) return;
  if (m_MainWindow->GetFlags() & CBaseWidget::FlagDead) {
    m_MainWindow = nullptr;
    return;
  }
  const WindowPtrT window = m_MainWindow;
  if ((window->GetFlags() & CBaseWidget::FlagDisabled) == 0) {
    window->Update();
  } else {
    // A disabled main window is neither updated nor drawn, but its effects go on: the show
    // effect of its template disables it until the effect ends, which it does only here.
    window->UpdateEffects();
  }
}

void CGuiManager::CancelColorDialogs(CBaseWindow& screen) {
  // Off the screen nobody could answer it, and its caller would wait for ever.
  for (CBaseWindow* window = &screen; window; window = window->GetChildWindow().get()) {
    if (auto* dialog = dynamic_cast<CColorDialog*>(window)) {
      GetLog().LogFormat(core::Warning, L"The colour dialog over window \"%s\" is cancelled: another main window "
                         L"takes its place", screen.GetId());
      dialog->Cancel();
    }
  }
}

void CGuiManager::Draw(graphics::CRenderer& renderer) {
  if (!IsMainWindowUsable()) return;
  const WindowPtrT window = m_MainWindow;
  Guarded("drawing", [&] { window->Draw(renderer); });
}

void CGuiManager::SetViewport(const misc::Rect<float>& activeRect,
                              const misc::Vector<float>& scale) {
  m_GameArea = activeRect;
  m_Scale = scale;
}

void CGuiManager::ReleaseMouseCapture() {
  m_CaptureCount = 0;
  platform::ReleaseCapture();
}

void CGuiManager::ResizeMainWindow(float width, float height) {
  if (const WindowPtrT window = m_MainWindow) {
    window->SetSize(width, height);
    window->UpdateLayout();
  }
}

misc::IntVector CGuiManager::ClientToGui(const misc::IntVector& client) const {
  const misc::IntVector origin(misc::NumberCast<int>(m_GameArea.X),
                               misc::NumberCast<int>(m_GameArea.Y));
  const misc::IntVector relative = client - origin;
  // A zero scale (no viewport yet) maps nothing rather than dividing by it.
  const auto scaled = [](int value, float scale) {
    return scale == 0.0f ? 0 : misc::NumberCast<int>(static_cast<float>(value) / scale);
  };
  return {scaled(relative.X, m_Scale.X), scaled(relative.Y, m_Scale.Y)};
}

misc::IntVector CGuiManager::MapPoint(const misc::IntVector& client) const {
  const misc::IntVector gui = ClientToGui(client);
  return m_MainWindow ? m_MainWindow->AdaptPos(gui) : gui;
}

void CGuiManager::MouseMove(platform::HWND window, const misc::IntVector& client, int modifiers) {
  const misc::Rect<float>& area = m_GameArea;
  const float x = static_cast<float>(client.X), y = static_cast<float>(client.Y);
  const graphics::CRenderer* renderer = Renderer();
  const bool outside =
      renderer && renderer->IsFullscreen() &&
      (x < area.X || x > area.X + area.Width || y < area.Y || y > area.Y + area.Height);
  const misc::IntVector clamped(std::clamp(x, area.X, std::max(area.X, area.X + area.Width)),
                                std::clamp(y, area.Y, std::max(area.Y, area.Y + area.Height)));
  if (outside) {
    // The system cursor goes back to the edge of the game area, in screen coordinates.
    platform::POINT point{clamped.X, clamped.Y};
    platform::CWindowSystem& windows = platform::GetWindowSystem();
    windows.ClientToScreen(AppWindow(window), point);
    windows.SetCursorPos(point.x, point.y);
    return;
  }
  m_PointerSeen = true;
  m_Pointer = clamped;
  m_PointerModifiers = modifiers;
  m_PointerWindows = ViewWindows();
  m_PointerStale = false;
  CCursor& cursor = CCursor::Instance();
  cursor.SetPosition(ClientToGui(clamped));
  const misc::IntVector mapped = MapPoint(clamped);
  if (IsMainWindowUsable()) {
    const WindowPtrT target = m_MainWindow;
    target->OnMouseMove(mapped, modifiers, false);
  }
  if (IsMainWindowUsable()) {
    const WindowPtrT target = m_MainWindow;
    target->OnMouseMove(mapped, modifiers, true);
  }
  cursor.Apply();
}

template <class Send>
void CGuiManager::SendMouse(const misc::IntVector& client, Send send) {
  const misc::IntVector mapped = MapPoint(client);
  if (IsMainWindowUsable()) {
    const WindowPtrT target = m_MainWindow;
    send(*target, mapped, false);
  }
  if (IsMainWindowUsable()) {
    const WindowPtrT target = m_MainWindow;
    send(*target, mapped, true);
  }
}

void CGuiManager::PointerLeft() {
  // Outside the window the system shows its own pointer; the game's picture would stay behind
  // at the edge. A still pointer outside has nothing under it to work out again.
  m_PointerSeen = false;
  CCursor& cursor = CCursor::Instance();
  cursor.SetCursor(CCursor::CursorNone);
  cursor.Apply();
}

void CGuiManager::LosePointer(CBaseWindow& window) {
  // While a button is held the window is left alone, since a drag would follow the point.
  if (m_PointerSeen && m_CaptureCount == 0 && IsRoutable(window)) {
    window.CBaseWidget::OnMouseMove({kNowhere, kNowhere}, m_PointerModifiers, true);
  }
}

misc::IntVector CGuiManager::PointIn(const CBaseWindow& target, const misc::IntVector& client) const {
  misc::IntVector point = ClientToGui(client);
  for (const CBaseWindow* window = m_MainWindow.get(); window; window = window->GetChildWindow().get()) {
    point = window->AdaptPos(point);
    if (window == &target) return point;
  }
  // No longer shown: it was the main window when it took the press.
  return target.AdaptPos(ClientToGui(client));
}

void CGuiManager::ChangeCapture(platform::HWND window, int change) {
  // A release without its press (the press went to another program) changes nothing.
  if (m_CaptureCount + change < 0) return;
  m_CaptureCount += change;
  if (m_CaptureCount == 1 && change > 0) {
    m_CaptureWindow = GetTopWindow();
    platform::SetCapture(AppWindow(window));
  } else if (m_CaptureCount == 0) {
    platform::ReleaseCapture();
  }
}

void CGuiManager::Character(platform::WPARAM code, int keyData) {
  // Characters come as whole code points, or as UTF-16 surrogate pairs in two messages.
  const bool high = code >= 0xD800 && code <= 0xDBFF;
  const bool low = code >= 0xDC00 && code <= 0xDFFF;
  const platform::WPARAM pendingHigh = std::exchange(m_PendingHighSurrogate, high ? code : 0);
  if (high) return;
  if (low && pendingHigh != 0) code = 0x10000 + ((pendingHigh - 0xD800) << 10) + (code - 0xDC00);
  if (code > 0x10FFFF) return;
  const auto ch = static_cast<wchar_t>(code);
  if (!IsMainWindowUsable()) return;
  if (static_cast<std::uint32_t>(ch) > 255 && !IsRepresentable(ch)) return;
  const WindowPtrT target = m_MainWindow;
  target->OnChar(ch, KeyModifiers(), keyData, false);
}

void CGuiManager::HandleMessage(platform::HWND window, platform::UINT message, WPARAM wParam,
                                LPARAM lParam) {
  Guarded("message", [&] { RouteMessage(window, message, wParam, lParam); });
}

void CGuiManager::RouteMessage(platform::HWND window, platform::UINT message, WPARAM wParam,
                               LPARAM lParam) {
  using Button = CBaseWidget::MouseButtons;
  const misc::IntVector point = PointFromLParam(lParam);
  const auto press = [&](Button button) {
    ChangeCapture(window, 1);
    SendMouse(point, [&](CBaseWindow& w, const misc::IntVector& p, bool b) {
      w.OnMouseDown(p, button, MouseModifiers(wParam), b);
    });
  };
  const auto release = [&](Button button) {
    ChangeCapture(window, -1);
    SendMouse(point, [&](CBaseWindow& w, const misc::IntVector& p, bool b) {
      w.OnMouseUp(p, button, MouseModifiers(wParam), b);
    });
    // A window covered or replaced while the button was held still ends what the press began
    // there (a pressed button, a drag): its subscribers hear of the release.
    const WindowPtrT pressed = m_CaptureCount == 0 ? std::exchange(m_CaptureWindow, nullptr) : m_CaptureWindow;
    if (pressed && pressed.get() != GetTopWindow() && IsRoutable(*pressed)) {
      pressed->CBaseWidget::OnMouseUp(PointIn(*pressed, point), button, MouseModifiers(wParam), true);
    }
  };
  const auto key = [&](bool down) {
    if (!IsMainWindowUsable()) return;
    const WindowPtrT target = m_MainWindow;
    const int code = static_cast<int>(wParam);
    const int data = static_cast<int>(lParam);
    if (down)
      target->OnKeyDown(code, KeyModifiers(), data, false);
    else
      target->OnKeyUp(code, KeyModifiers(), data, false);
  };
  switch (message) {
    case platform::WM_MOUSEMOVE:
      MouseMove(window, point, MouseModifiers(wParam));
      break;
    case platform::WM_MOUSELEAVE:
      PointerLeft();
      break;
    case platform::WM_LBUTTONDOWN:
      m_PressedWindow = GetTopWindow();
      press(CBaseWidget::LeftButton);
      break;
    case platform::WM_RBUTTONDOWN:
      press(CBaseWidget::RightButton);
      break;
    case platform::WM_MBUTTONDOWN:
      press(CBaseWidget::MiddleButton);
      break;
    case platform::WM_LBUTTONUP:
      release(CBaseWidget::LeftButton);
      break;
    case platform::WM_RBUTTONUP:
      release(CBaseWidget::RightButton);
      break;
    case platform::WM_MBUTTONUP:
      release(CBaseWidget::MiddleButton);
      break;
    case platform::WM_LBUTTONDBLCLK:
      ChangeCapture(window, 1);
      // The second click of a pair belongs to the window that took the first. When that click
      // closed it or opened another, what now lies under the pointer never asked for it.
      if (std::exchange(m_PressedWindow, nullptr).get() != GetTopWindow()) break;
      SendMouse(point, [&](CBaseWindow& w, const misc::IntVector& p, bool b) {
        w.OnDoubleClick(p, MouseModifiers(wParam), b);
      });
      break;
    case platform::WM_MOUSEWHEEL: {
      platform::POINT screen{point.X, point.Y};
      platform::GetWindowSystem().ScreenToClient(AppWindow(window), screen);
      const int steps = static_cast<std::int16_t>((wParam >> 16) & 0xFFFF) / 120;
      const int modifiers = MouseModifiers(wParam & 0xFFFF);
      SendMouse({screen.x, screen.y}, [&](CBaseWindow& w, const misc::IntVector& p, bool b) {
        w.OnMouseWheel(p, steps, modifiers, b);
      });
      break;
    }
    case platform::WM_KEYDOWN:
    case platform::WM_SYSKEYDOWN:
      key(true);
      break;
    case platform::WM_KEYUP:
    case platform::WM_SYSKEYUP:
      key(false);
      break;
    case platform::WM_CHAR:
      Character(wParam, static_cast<int>(lParam));
      break;
    default:
      break;
  }
}

}  // namespace tarn::gui
