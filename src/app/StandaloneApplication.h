#pragma once
// The platform layer of a plain process: one top-level window of the class "TarnMainWindow"
// and a message loop that runs a frame whenever no message waits.
#include "app/SystemIntegration.h"

namespace tarn::core {

class CStandaloneApplication : public CSystemIntegration {
 public:
  static constexpr const wchar_t* kWindowClass = L"TarnMainWindow";

  // resizable: the window has a sizing frame whose size the game area follows; fixedLayout: the
  // game area keeps its size even then, letterboxed in the window like any window resized.
  CStandaloneApplication(bool resizable, bool fixedLayout);
  ~CStandaloneApplication() override;

  bool Init() override;
  void Run() override { MessageLoop(); }
  void Quit() override { m_Quit = true; }
  void Release() override;
  platform::HWND GetWindowHandle() override { return m_Window; }
  platform::HINSTANCE GetInstanceHandle() override { return m_Instance; }
  void RunNestedLoop() override { MessageLoop(); }
  void EndNestedLoop() override { m_EndLoop = true; }
  bool CreateMainWindow(bool fullscreen, bool bpp32, unsigned width, unsigned height) override;
  platform::DWORD GetWindowStyle(bool fullscreen) override;
  platform::LRESULT WindowProc(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                               platform::LPARAM lParam) override;
  void MessageLoop() override;

  bool IsQuitting() const { return m_Quit; }

 private:
  void HandleResize(bool layoutFollows);

  platform::HWND m_Window = nullptr;
  platform::HINSTANCE m_Instance = nullptr;
  bool m_Quit = false;
  bool m_EndLoop = false;
  bool m_Resizable = false;
  bool m_FixedLayout = false;
  bool m_ClassRegistered = false;
};

}  // namespace tarn::core
