#pragma once
// The platform layer of the application: window class and main window, message loop and
// quit. The game creates one and attaches it to the application before start-up.
#include "platform/window/WinTypes.h"

namespace tarn::core {

class CSystemIntegration {
 public:
  virtual ~CSystemIntegration() = default;
  virtual bool Init() = 0;
  // Returns when the message loop ends.
  virtual void Run() = 0;
  virtual void Quit() = 0;
  virtual void Release() = 0;
  virtual platform::HWND GetWindowHandle() = 0;
  virtual platform::HINSTANCE GetInstanceHandle() = 0;
  virtual void RunNestedLoop() = 0;
  virtual void EndNestedLoop() = 0;
  virtual bool CreateMainWindow(bool fullscreen, bool bpp32, unsigned width, unsigned height) = 0;
  virtual platform::DWORD GetWindowStyle(bool fullscreen) = 0;
  virtual platform::LRESULT WindowProc(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                       platform::LPARAM lParam) = 0;
  virtual void MessageLoop() = 0;
};

}  // namespace tarn::core
