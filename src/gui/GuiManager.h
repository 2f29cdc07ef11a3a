#pragma once
// The GUI's root: the main window (and a pending one that replaces it at the next update),
// the translation of window messages into widget events in GUI coordinates, the mouse
// capture while buttons are held, and the feeding of the cursor manager.
#include <vector>

#include "app/EngineHooks.h"
#include "gui/BaseWindow.h"
#include "misc/Matrix.h"
#include "misc/Rect.h"

namespace tarn::gui {

class CGuiManager : public core::IGuiManager {
 public:
  CGuiManager();
  ~CGuiManager() override;
  CGuiManager(const CGuiManager&) = delete;
  CGuiManager& operator=(const CGuiManager&) = delete;

  // Takes effect at the next Update.
  void SetMainWindow(const WindowPtrT& window) override { m_PendingMainWindow = window; }
  CBaseWindow* GetMainWindow() const override { return m_MainWindow.get(); }
  // The main window, or the last of the windows shown over it; null without a main window.
  CBaseWindow* GetTopWindow() const override;
  CBaseWindow* GetNextTopWindow() const override;

  void Update() override;
  void Draw(graphics::CRenderer& renderer) override;
  void Shutdown() override;
  void HandleMessage(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                     platform::LPARAM lParam) override;
  void SetViewport(const misc::Rect<float>& activeRect, const misc::Vector<float>& scale) override;
  void ReleaseMouseCapture() override;
  void ResizeMainWindow(float width, float height) override;
  void InvalidatePointer() override { m_PointerStale = true; }

  int GetCaptureCount() const { return m_CaptureCount; }
  // A client point in GUI units (before the main window's own transform).
  misc::IntVector ClientToGui(const misc::IntVector& client) const;

 private:
  bool IsMainWindowUsable() const;
  misc::IntVector MapPoint(const misc::IntVector& client) const;
  void MouseMove(platform::HWND window, const misc::IntVector& client, int modifiers);
  void ChangeCapture(platform::HWND window, int change);
  // Sends a mouse event twice: once to the window under the pointer, once as a broadcast.
  template <class Send>
  void SendMouse(const misc::IntVector& client, Send send);
  // The pointer went out of the game's window: the game's own pointer is drawn no more until it
  // comes back.
  void PointerLeft();
  // Tells a window that no longer lies under the pointer to drop what it highlighted.
  void LosePointer(CBaseWindow& window);
  // A client point in the coordinates of a window of the chain (or of a former main window).
  misc::IntVector PointIn(const CBaseWindow& target, const misc::IntVector& client) const;
  void Character(platform::WPARAM code, int keyData);
  void UpdateWindows();
  // Cancels the colour dialogs shown over a main window that is switched away.
  void CancelColorDialogs(CBaseWindow& screen);
  // The chain of windows from the main window to the top one, as the pointer meets it.
  struct WindowView {
    WindowPtrT window;
    int flags = 0;
    misc::FloatVector offset;
    misc::FloatVector size;
    misc::Matrix<float> rotation;
    bool operator==(const WindowView& other) const;
  };
  std::vector<WindowView> ViewWindows() const;
  // The window that was on top before and is still shown, now under another; null when none is.
  static WindowPtrT CoveredWindow(const std::vector<WindowView>& before, const std::vector<WindowView>& now);
  // Works out again what lies under a pointer that stayed where it was while the windows
  // under it changed, or what they show under it did.
  void RefreshPointer();
  void RouteMessage(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                    platform::LPARAM lParam);

  WindowPtrT m_PendingMainWindow;
  WindowPtrT m_MainWindow;
  misc::Rect<float> m_GameArea;
  misc::Vector<float> m_Scale{1.0f, 1.0f};
  int m_CaptureCount = 0;
  // Where the pointer was last seen (client pixels), with the modifiers of that message.
  bool m_PointerSeen = false;
  misc::IntVector m_Pointer;
  int m_PointerModifiers = 0;
  // The windows as they were when the pointer last went through them.
  std::vector<WindowView> m_PointerWindows;
  // A window's content under the pointer changed since the pointer last went through it.
  bool m_PointerStale = false;
  // The top window when the left button was last pressed.
  WindowPtrT m_PressedWindow;
  // The top window when the buttons went down: it hears of their release even when another
  // window has come over it (or taken its place) in between.
  WindowPtrT m_CaptureWindow;
  // The first half of a character sent as a UTF-16 surrogate pair; 0 when none.
  platform::WPARAM m_PendingHighSurrogate = 0;
};

}  // namespace tarn::gui
