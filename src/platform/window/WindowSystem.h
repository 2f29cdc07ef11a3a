#pragma once
// The window system of the process in the shape the engine expects of Win32: window classes
// with a window procedure, top-level windows with a style, a placement and a caption, one
// message queue, registered message numbers, the work area, the cursor and its clip.
//
// This class is also the headless window system: windows are records, the screen is a
// configurable work area and desktop mode, and messages come only from PostMessage, so
// tests inject exactly the messages they want. CSdlWindowSystem adds real windows and turns
// SDL2 events into messages.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/WinTypes.h"

namespace tarn::platform {

// What a window is, as the window system keeps it.
struct WindowState {
  std::wstring className;
  std::wstring title;
  DWORD style = 0;
  // The outer rectangle in screen coordinates.
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  bool topmost = false;
  bool minimized = false;
  bool foreground = false;
};

struct DisplayModeInfo {
  int width = 0;
  int height = 0;
  int bitsPerPixel = 32;
};

class CWindowSystem {
 public:
  CWindowSystem();
  virtual ~CWindowSystem();
  CWindowSystem(const CWindowSystem&) = delete;
  CWindowSystem& operator=(const CWindowSystem&) = delete;

  // Window classes: false when the name is taken (or, on unregistering, unknown).
  bool RegisterClass(const std::wstring& name, WNDPROC procedure, UINT style);
  bool UnregisterClass(const std::wstring& name);

  // Null when the class is unknown or the window cannot be made.
  HWND CreateWindow(const std::wstring& className, const std::wstring& title, DWORD style, int x, int y,
                    int width, int height);
  bool DestroyWindow(HWND window);
  bool IsWindow(HWND window) const;
  // The previous style, or 0 when the window is unknown.
  DWORD SetWindowStyle(HWND window, DWORD style);
  DWORD GetWindowStyle(HWND window) const;
  // insertAfter is HWND_TOPMOST, HWND_NOTOPMOST or null (keep the order).
  bool SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags);
  bool SetWindowText(HWND window, const std::wstring& title);
  bool ShowWindow(HWND window, int command);
  // The show command of the window's placement: SW_SHOWMINIMIZED or SW_SHOWNORMAL; 0 when unknown.
  int GetShowCommand(HWND window) const;
  bool SetForegroundWindow(HWND window);
  std::optional<WindowState> GetWindowState(HWND window) const;

  // The frame that a style adds around a client area.
  static RECT AdjustWindowRect(const RECT& client, DWORD style);
  bool GetClientRect(HWND window, RECT& rect) const;
  bool ClientToScreen(HWND window, POINT& point) const;
  bool ScreenToClient(HWND window, POINT& point) const;

  virtual RECT GetWorkArea() const;
  virtual DisplayModeInfo GetDesktopMode() const;
  virtual bool GetCursorPos(POINT& point) const;
  // Moves the pointer to a point of the screen.
  virtual void SetCursorPos(int x, int y);
  // Confines the pointer to rect (screen coordinates); null releases it.
  virtual bool ClipCursor(const RECT* rect);
  std::optional<RECT> GetCursorClip() const;
  // The window's SDL window, for the video device; null when headless.
  virtual void* GetNativeWindow(HWND window) const;

  // Messages. Posting to HWND_BROADCAST posts to every window; posting to an unknown window fails.
  bool PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // Takes the next message, after gathering what the platform has to say.
  bool PeekMessage(MSG& message);
  // Calls the window procedure of the message's window; 0 for an unknown window.
  LRESULT DispatchMessage(const MSG& message);
  LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // The same number for the same name for as long as the window system lives.
  UINT RegisterWindowMessage(const std::wstring& name);
  // Polled by PeekMessage; each time it answers true, message is broadcast.
  void SetWakeSource(std::function<bool()> source, UINT message);

  // Headless controls for tests.
  void SetWorkArea(const RECT& area) { m_WorkArea = area; }
  void SetDesktopMode(const DisplayModeInfo& mode) { m_DesktopMode = mode; }

 protected:
  WindowObject* Find(HWND window) const;
  const std::vector<std::unique_ptr<WindowObject>>& Windows() const { return m_Windows; }
  WindowState& State(WindowObject& window) const;
  // Hooks of a real window system, called after the record changed.
  virtual bool OnCreate(WindowObject& window) { return true; }
  virtual void OnDestroy(WindowObject& window) {}
  virtual void OnStyleChanged(WindowObject& window) {}
  virtual void OnPlacementChanged(WindowObject& window) {}
  virtual void OnShow(WindowObject& window, int command) {}
  virtual void OnTitleChanged(WindowObject& window) {}
  virtual void OnForeground(WindowObject& window) {}
  // Posts the messages of pending platform events.
  virtual void PumpEvents() {}

 private:
  struct WindowClass {
    WNDPROC procedure = nullptr;
    UINT style = 0;
  };

  std::map<std::wstring, WindowClass> m_Classes;
  std::vector<std::unique_ptr<WindowObject>> m_Windows;
  mutable std::mutex m_QueueLock;
  std::deque<MSG> m_Queue;
  std::map<std::wstring, UINT> m_Registered;
  std::function<bool()> m_WakeSource;
  UINT m_WakeMessage = 0;
  RECT m_WorkArea{0, 0, 1920, 1040};
  DisplayModeInfo m_DesktopMode{1920, 1080, 32};
  POINT m_Cursor{0, 0};
  std::optional<RECT> m_CursorClip;
};

// What a window procedure answers for a message it leaves alone.
inline LRESULT DefWindowProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

// The process-wide window system; a headless one until another is installed.
CWindowSystem& GetWindowSystem();
void SetWindowSystem(std::unique_ptr<CWindowSystem> system);

}  // namespace tarn::platform
