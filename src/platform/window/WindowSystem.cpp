/*
 * Holds the window system's platform-independent part: a table of registered classes, the window
 * records in creation order, a locked message queue, and stored values for the cursor, its clip,
 * the work area and the desktop mode, which subclasses may override. Each change to a window first
 * updates its WindowState and then calls the matching virtual hook, so a subclass can mirror it on
 * a real window. PeekMessage pumps native events, posts a broadcast when the wake source reports
 * one, and then takes one queued message; DispatchMessage hands that message to the window's
 * procedure. GetWindowSystem returns one process-wide instance, set by SetWindowSystem or made on
 * first use.
 */
#include "platform/window/WindowSystem.h"

#include <algorithm>

#include "platform/InputState.h"
#include "platform/window/WindowObject.h"

namespace tarn::platform {
namespace {

// The frame of a captioned window and the extra border of a sizing frame.
constexpr int kBorder = 3;
// A captioned frame's top is kBorder + kCaption = 26 pixels high; a sizing frame adds
// kSizingBorder on every side.
constexpr int kCaption = 23;
constexpr int kSizingBorder = 4;

// A function-local static exists by the time it is first asked for, whatever order globals are
// built in.
std::unique_ptr<CWindowSystem>& CurrentSystem() {
  static std::unique_ptr<CWindowSystem> system;
  return system;
}

// A modifier key's message taken from the queue sets the key state that later messages are
// handled with, as the system's own key state follows its message queue.
void TrackModifierKey(const MSG& message) {
  const bool down = message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN;
  const bool up = message.message == WM_KEYUP || message.message == WM_SYSKEYUP;
  // Only the generic Shift, Control and Alt codes are tracked; any other key leaves the key state
  // alone.
  const bool modifier = message.wParam == VK_SHIFT || message.wParam == VK_CONTROL || message.wParam == VK_MENU;
  if ((down || up) && modifier) SetAsyncKeyDown(static_cast<int>(message.wParam), down);
}

}  // namespace

CWindowSystem::CWindowSystem() = default;
CWindowSystem::~CWindowSystem() = default;

// Refuses an empty name or a null procedure; a name already registered keeps its first entry and
// returns false, since emplace never overwrites.
bool CWindowSystem::RegisterClass(const std::wstring& name, WNDPROC procedure, UINT style) {
  if (name.empty() || procedure == nullptr) return false;
  return m_Classes.emplace(name, WindowClass{procedure, style}).second;
}

// Refused while any living window was made from the class; false too for a name never registered.
bool CWindowSystem::UnregisterClass(const std::wstring& name) {
  const bool inUse = std::any_of(m_Windows.begin(), m_Windows.end(),
                                 [&](const auto& window) { return window->state.className == name; });
  return !inUse && m_Classes.erase(name) == 1;
}

// Null for an unknown class or a failed OnCreate; negative sizes become 0. The x, y, width and
// height describe the outer frame in screen coordinates.
HWND CWindowSystem::CreateWindow(const std::wstring& className, const std::wstring& title, DWORD style,
                                 int x, int y, int width, int height) {
  const auto found = m_Classes.find(className);
  if (found == m_Classes.end()) return nullptr;
  auto window = std::make_unique<WindowObject>();
  window->procedure = found->second.procedure;
  window->state.className = className;
  window->state.title = title;
  window->state.style = style;
  window->state.x = x;
  window->state.y = y;
  window->state.width = std::max(0, width);
  window->state.height = std::max(0, height);
  if (!OnCreate(*window)) return nullptr;
  m_Windows.push_back(std::move(window));
  // The handle is the address of the heap record, so it stays valid when the vector reallocates.
  return m_Windows.back().get();
}

// The record leaves the list and its queued messages are dropped before OnDestroy runs, so Find no
// longer sees it there; the record itself lives until this function returns.
bool CWindowSystem::DestroyWindow(HWND handle) {
  const auto found = std::find_if(m_Windows.begin(), m_Windows.end(),
                                  [&](const auto& window) { return window.get() == handle; });
  if (found == m_Windows.end()) return false;
  std::unique_ptr<WindowObject> window = std::move(*found);
  m_Windows.erase(found);
  {
    // Messages for a destroyed window are never delivered.
    std::lock_guard<std::mutex> lock(m_QueueLock);
    m_Queue.erase(std::remove_if(m_Queue.begin(), m_Queue.end(),
                                 [&](const MSG& message) { return message.hwnd == handle; }),
                  m_Queue.end());
  }
  OnDestroy(*window);
  return true;
}

bool CWindowSystem::IsWindow(HWND window) const { return Find(window) != nullptr; }

WindowObject* CWindowSystem::Find(HWND handle) const {
  for (const auto& window : m_Windows) {
    if (window.get() == handle) return window.get();
  }
  return nullptr;
}

WindowState& CWindowSystem::State(WindowObject& window) const { return window.state; }

// Returns the previous style, and 0 for an unknown handle, the same as for a window whose style
// was 0.
DWORD CWindowSystem::SetWindowStyle(HWND handle, DWORD style) {
  WindowObject* window = Find(handle);
  if (window == nullptr) return 0;
  const DWORD previous = window->state.style;
  window->state.style = style;
  OnStyleChanged(*window);
  return previous;
}

DWORD CWindowSystem::GetWindowStyle(HWND handle) const {
  const WindowObject* window = Find(handle);
  return window ? window->state.style : 0;
}

// Any insertAfter other than the two markers leaves topmost unchanged. OnPlacementChanged runs
// even with SWP_NOMOVE | SWP_NOSIZE, so HWND_TOPMOST with both flags set changes only the topmost
// flag.
bool CWindowSystem::SetWindowPos(HWND handle, HWND insertAfter, int x, int y, int width, int height,
                                 UINT flags) {
  WindowObject* window = Find(handle);
  if (window == nullptr) return false;
  WindowState& state = window->state;
  if (insertAfter == HWND_TOPMOST) state.topmost = true;
  if (insertAfter == HWND_NOTOPMOST) state.topmost = false;
  if (!(flags & SWP_NOMOVE)) {
    state.x = x;
    state.y = y;
  }
  if (!(flags & SWP_NOSIZE)) {
    state.width = std::max(0, width);
    state.height = std::max(0, height);
  }
  OnPlacementChanged(*window);
  return true;
}

bool CWindowSystem::SetWindowText(HWND handle, const std::wstring& title) {
  WindowObject* window = Find(handle);
  if (window == nullptr) return false;
  window->state.title = title;
  OnTitleChanged(*window);
  return true;
}

// Returns whether the window was visible before the call, not whether the call worked. SW_HIDE
// keeps the minimized flag; every command but the hide and minimize ones clears it.
bool CWindowSystem::ShowWindow(HWND handle, int command) {
  WindowObject* window = Find(handle);
  if (window == nullptr) return false;
  const bool wasVisible = (window->state.style & WS_VISIBLE) != 0;
  switch (command) {
    case SW_HIDE: window->state.style &= ~WS_VISIBLE; break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      window->state.style |= WS_VISIBLE;
      window->state.minimized = true;
      break;
    default:
      window->state.style |= WS_VISIBLE;
      window->state.minimized = false;
      break;
  }
  OnShow(*window, command);
  return wasVisible;
}

// Tells only minimized from not: a hidden window also reports SW_SHOWNORMAL.
int CWindowSystem::GetShowCommand(HWND handle) const {
  const WindowObject* window = Find(handle);
  if (window == nullptr) return 0;
  return window->state.minimized ? SW_SHOWMINIMIZED : SW_SHOWNORMAL;
}

bool CWindowSystem::SetForegroundWindow(HWND handle) {
  WindowObject* window = Find(handle);
  if (window == nullptr) return false;
  // Afterwards exactly one window has the foreground flag.
  for (const auto& other : m_Windows) other->state.foreground = other.get() == window;
  OnForeground(*window);
  return true;
}

std::optional<WindowState> CWindowSystem::GetWindowState(HWND handle) const {
  const WindowObject* window = Find(handle);
  if (window == nullptr) return std::nullopt;
  return window->state;
}

// With caption and sizing frame, {0, 0, 640, 480} becomes {-7, -30, 647, 487}; the bottom grows by
// the side width only. Called with an empty rectangle it yields the frame's offsets.
RECT CWindowSystem::AdjustWindowRect(const RECT& client, DWORD style) {
  RECT outer = client;
  int side = 0;
  int top = 0;
  if ((style & WS_CAPTION) == WS_CAPTION) {
    side = kBorder;
    top = kBorder + kCaption;
  }
  if (style & WS_THICKFRAME) {
    side += kSizingBorder;
    top += kSizingBorder;
  }
  outer.left -= side;
  outer.right += side;
  outer.top -= top;
  outer.bottom += side;
  return outer;
}

// A 654 by 517 window with caption and sizing frame loses 14 and 37 pixels and reports 640 by 480;
// the size never drops below 0.
bool CWindowSystem::GetClientRect(HWND handle, RECT& rect) const {
  const WindowObject* window = Find(handle);
  if (window == nullptr) return false;
  const RECT frame = AdjustWindowRect(RECT{}, window->state.style);
  rect.left = 0;
  rect.top = 0;
  rect.right = std::max(0, window->state.width - (frame.right - frame.left));
  rect.bottom = std::max(0, window->state.height - (frame.bottom - frame.top));
  return true;
}

bool CWindowSystem::ClientToScreen(HWND handle, POINT& point) const {
  const WindowObject* window = Find(handle);
  if (window == nullptr) return false;
  const RECT frame = AdjustWindowRect(RECT{}, window->state.style);
  // The client origin is the outer position less the frame's negative offset: x = 100 with
  // frame.left = -7 gives 107.
  point.x += window->state.x - frame.left;
  point.y += window->state.y - frame.top;
  return true;
}

bool CWindowSystem::ScreenToClient(HWND handle, POINT& point) const {
  const WindowObject* window = Find(handle);
  if (window == nullptr) return false;
  const RECT frame = AdjustWindowRect(RECT{}, window->state.style);
  point.x -= window->state.x - frame.left;
  point.y -= window->state.y - frame.top;
  return true;
}

RECT CWindowSystem::GetWorkArea() const { return m_WorkArea; }
DisplayModeInfo CWindowSystem::GetDesktopMode() const { return m_DesktopMode; }

bool CWindowSystem::GetCursorPos(POINT& point) const {
  point = m_Cursor;
  return true;
}

void CWindowSystem::SetCursorPos(int x, int y) { m_Cursor = {x, y}; }

// Only stored for GetCursorClip; SetCursorPos here does not consult it.
bool CWindowSystem::ClipCursor(const RECT* rect) {
  if (rect != nullptr) {
    m_CursorClip = *rect;
  } else {
    m_CursorClip.reset();
  }
  return true;
}

std::optional<RECT> CWindowSystem::GetCursorClip() const { return m_CursorClip; }

void* CWindowSystem::GetNativeWindow(HWND window) const {
  const WindowObject* found = Find(window);
  return found ? found->native : nullptr;
}

bool CWindowSystem::PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  std::lock_guard<std::mutex> lock(m_QueueLock);
  // Returns true even when there are no windows; every window present receives a copy, in list
  // order.
  if (window == HWND_BROADCAST) {
    for (const auto& each : m_Windows) m_Queue.push_back({each.get(), message, wParam, lParam});
    return true;
  }
  if (Find(window) == nullptr) return false;
  m_Queue.push_back({window, message, wParam, lParam});
  return true;
}

// Native events are pumped first, so input that just arrived is queued before anything is taken.
// Modifier keys are tracked at removal, so the key state matches the message being handled. False
// when the queue is empty.
bool CWindowSystem::PeekMessage(MSG& message) {
  PumpEvents();
  if (m_WakeSource && m_WakeSource()) PostMessage(HWND_BROADCAST, m_WakeMessage, 0, 0);
  std::lock_guard<std::mutex> lock(m_QueueLock);
  if (m_Queue.empty()) return false;
  message = m_Queue.front();
  m_Queue.pop_front();
  TrackModifierKey(message);
  return true;
}

LRESULT CWindowSystem::DispatchMessage(const MSG& message) {
  return SendMessage(message.hwnd, message.message, message.wParam, message.lParam);
}

// Calls the procedure at once, bypassing the queue; an unknown handle returns 0 without any call.
LRESULT CWindowSystem::SendMessage(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
  const WindowObject* window = Find(handle);
  if (window == nullptr) return 0;
  // The procedure may destroy the window, so nothing of it is used after the call.
  const WNDPROC procedure = window->procedure;
  return procedure(handle, message, wParam, lParam);
}

// A name keeps its number for the life of this system; numbers count up from 0xC000 in order of
// first registration, so the second name gets 0xC001. An empty name gets 0.
UINT CWindowSystem::RegisterWindowMessage(const std::wstring& name) {
  if (name.empty()) return 0;
  const auto found = m_Registered.find(name);
  if (found != m_Registered.end()) return found->second;
  const UINT number = kFirstRegisteredMessage + static_cast<UINT>(m_Registered.size());
  m_Registered.emplace(name, number);
  return number;
}

// The source is called once per PeekMessage; an empty function turns the wake broadcast off.
void CWindowSystem::SetWakeSource(std::function<bool()> source, UINT message) {
  m_WakeSource = std::move(source);
  m_WakeMessage = message;
}

// Makes a plain CWindowSystem when none was set.
CWindowSystem& GetWindowSystem() {
  auto& system = CurrentSystem();
  if (!system) system = std::make_unique<CWindowSystem>();
  return *system;
}

// Destroys the previous system and its window records, so its handles must not be used afterwards;
// passing null makes the next GetWindowSystem build a plain one.
void SetWindowSystem(std::unique_ptr<CWindowSystem> system) { CurrentSystem() = std::move(system); }

}  // namespace tarn::platform
