#include "app/StandaloneApplication.h"

#include "app/Application.h"
#include "graphics/Renderer.h"
#include "log/SubSystemLogClient.h"
#include "platform/Termination.h"
#include "platform/window/WindowSystem.h"

namespace tarn::core {
namespace {

using namespace tarn::platform;

LRESULT MainWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (g_Application == nullptr) return DefWindowProc(window, message, wParam, lParam);
  return g_Application->WndProc(window, message, wParam, lParam);
}

// A size change made while handling one is not handled again.
bool g_InResize = false;

// The module handle of the process: any address inside the program identifies it.
HINSTANCE ModuleHandle() { return reinterpret_cast<HINSTANCE>(&MainWindowProcedure); }

}  // namespace

CStandaloneApplication::CStandaloneApplication(bool resizable, bool fixedLayout)
    : m_Instance(ModuleHandle()), m_Resizable(resizable), m_FixedLayout(fixedLayout) {}

CStandaloneApplication::~CStandaloneApplication() { Release(); }

bool CStandaloneApplication::Init() {
  m_ClassRegistered = GetWindowSystem().RegisterClass(kWindowClass, &MainWindowProcedure, CS_DBLCLKS);
  return m_ClassRegistered;
}

void CStandaloneApplication::Release() {
  CWindowSystem& windows = GetWindowSystem();
  if (m_Window != nullptr) windows.DestroyWindow(m_Window);
  m_Window = nullptr;
  if (m_ClassRegistered) windows.UnregisterClass(kWindowClass);
  m_ClassRegistered = false;
}

DWORD CStandaloneApplication::GetWindowStyle(bool fullscreen) {
  if (fullscreen) return WS_POPUP | WS_VISIBLE;
  if (m_Resizable) {
    return WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
  }
  return WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
}

bool CStandaloneApplication::CreateMainWindow(bool fullscreen, bool, unsigned width, unsigned height) {
  // Beyond this no screen exists, and the frame arithmetic stays far from overflowing.
  constexpr unsigned kLargestSide = 65535;
  if (width == 0 || height == 0 || width > kLargestSide || height > kLargestSide) return false;
  CWindowSystem& windows = GetWindowSystem();
  const DWORD style = GetWindowStyle(fullscreen);
  const int clientWidth = static_cast<int>(width);
  const int clientHeight = static_cast<int>(height);
  int outerWidth = clientWidth;
  int outerHeight = clientHeight;
  int x = 0;
  int y = 0;
  if (!fullscreen) {
    const RECT outer = CWindowSystem::AdjustWindowRect(RECT{0, 0, clientWidth, clientHeight}, style);
    outerWidth = outer.right - outer.left;
    outerHeight = outer.bottom - outer.top;
    const RECT work = windows.GetWorkArea();
    x = (work.right - work.left) / 2 - outerWidth / 2;
    y = (work.bottom - work.top) / 2 - outerHeight / 2;
  }
  if (m_Window != nullptr) {
    if (windows.SetWindowStyle(m_Window, style) == 0) return false;
    return windows.SetWindowPos(m_Window, fullscreen ? HWND_TOPMOST : HWND_NOTOPMOST, x, y, outerWidth,
                                outerHeight, 0);
  }
  const HWND window = windows.CreateWindow(kWindowClass, L"", style, x, y, outerWidth, outerHeight);
  if (window == nullptr) return false;
  if (fullscreen) windows.SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE);
  if (g_Application != nullptr) windows.SetWindowText(window, g_Application->GetWindowTitle());
  windows.ShowWindow(window, SW_SHOW);
  m_Window = window;
  return true;
}

void CStandaloneApplication::MessageLoop() {
  CWindowSystem& windows = GetWindowSystem();
  while (!m_EndLoop) {
    MSG message;
    while (!m_Quit && windows.PeekMessage(message)) windows.DispatchMessage(message);
    if (m_Quit) break;
    if (g_Application != nullptr && TerminationSignal() != 0) {
      // A signal ends the game without asking the scripts, the way a finished run does.
      GetLog().LogFormat(Info, L"Signal %d received; the game ends", TerminationSignal());
      g_Application->Deinit();
      break;
    }
    if (g_Application != nullptr) {
      g_Application->ProcessFrame();
      g_Application->RenderFrame();
    }
  }
  m_EndLoop = false;
}

LRESULT CStandaloneApplication::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  graphics::CRenderer* renderer = g_Application ? g_Application->GetRenderer() : nullptr;
  if (renderer != nullptr && !renderer->IsFullscreen() && message == WM_SIZE && !g_InResize) {
    g_InResize = true;
    HandleResize(m_Resizable && !m_FixedLayout);
    g_InResize = false;
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// A window whose layout follows its frame gets a game area of the new size. Any other window
// can still be resized (a window manager that ignores the fixed size, or none at all): its game
// area keeps its size and shape between bars, drawn and pointed at through one letterbox.
void CStandaloneApplication::HandleResize(bool layoutFollows) {
  RECT client;
  if (!GetWindowSystem().GetClientRect(m_Window, client)) return;
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  graphics::CRenderer& renderer = *g_Application->GetRenderer();
  // A minimised window has no client area; the game area keeps its size.
  if (width <= 0 || height <= 0) return;
  // Before the first screen mode there is no game area to fit; after it, an unchanged size
  // changes nothing.
  const bool unchanged = width == renderer.GetWidth() && height == renderer.GetHeight();
  if (!layoutFollows && (renderer.GetWidth() <= 0 || unchanged)) return;
  renderer.InitWindow(renderer.IsFullscreen(), renderer.Is32BPP(), width, height);
  if (layoutFollows) renderer.SetSourceResolution(width, height);
  IGuiManager& gui = g_Application->GetGuiManager();
  gui.SetViewport(renderer.GetActiveRect(), renderer.GetScale());
  if (layoutFollows) {
    gui.ResizeMainWindow(static_cast<float>(renderer.GetWidth()), static_cast<float>(renderer.GetHeight()));
  }
  g_Application->ClipCursorToGameArea();
}

}  // namespace tarn::core
