// The application's frame loop, main-window messages, activity handling and screen modes.
#include <thread>

#include "app/Application.h"
#include "app/SystemIntegration.h"
#include "core/FpsLimiter.h"
#include "core/ScreenMode.h"
#include "graphics/Flash.h"
#include "graphics/Renderer.h"
#include "misc/NumberCast.h"
#include "misc/Poly.h"
#include "platform/window/WindowSystem.h"
#include "sound/AudioManager.h"

namespace tarn::core {

using platform::GetWindowSystem;

// While the window is inactive or minimized, each call sleeps 50 ms and ends there unless a load
// is running or paused, so loading keeps getting frames in the background; otherwise the frame is
// a loader join check, the FPS limiter's wait, Update, the cursor apply, and a pending quit.
void CApplication::ProcessFrame() {
  if (!IsActive()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const State state = GetState();
    if (state != StateLoading && state != StateLoadPaused) return;
  }
  TryJoinFinishedLoader();
  CFpsLimiter::Instance().WaitFrame();
  Update();
  if (m_SystemIntegration) {
    platform::CWindowSystem& windows = GetWindowSystem();
    const platform::HWND window = m_SystemIntegration->GetWindowHandle();
    platform::POINT cursor;
    platform::RECT client;
    // The cursor manager applies its cursor only while the cursor is inside the client rectangle,
    // right and bottom edges excluded (a client 800 wide takes x from 0 to 799); any failing
    // window call skips the apply for this frame.
    if (windows.GetCursorPos(cursor) && windows.ScreenToClient(window, cursor) &&
        windows.GetClientRect(window, client) && cursor.x >= client.left && cursor.x < client.right &&
        cursor.y >= client.top && cursor.y < client.bottom) {
      GetCursorManager().Apply();
    }
  }
  // The quit is carried out after Update, so a quit requested during the update still finishes the
  // frame; Deinit ignores any later call.
  if (m_QuitRequested) Deinit();
}

// Nothing is drawn after shutdown, while minimized or before a renderer exists, and a failed
// BeginScene skips EndScene; the cursor is drawn over the game, and the letterbox bars last, so
// they cover whatever was drawn outside the active area.
void CApplication::RenderFrame() {
  if (m_ShutDown || m_Minimized || !m_Renderer) return;
  if (!m_Renderer->BeginScene()) {
    GetLog().LogString(Warning, L"BeginScene failed!");
    return;
  }
  Draw(*m_Renderer);
  GetCursorManager().Draw(*m_Renderer);
  DrawLetterbox(*m_Renderer);
  m_Renderer->EndScene();
}

void CApplication::DrawLetterbox(graphics::CRenderer& renderer) {
  const misc::Rect<float> active = renderer.GetActiveRect();
  const misc::Vector<float> offset(active.X, active.Y);
  // The bars come from the active area's offset, the source resolution and the scale; each one is
  // filled as a four-point polygon in one fixed color.
  for (const misc::Rect<float>& bar : LetterboxBars(offset, renderer.GetSourceResolution(), renderer.GetScale())) {
    renderer.RenderFilledPoly4(misc::Poly4FromRect(bar), graphics::Color(0xFF000000u));
  }
}

platform::LRESULT CApplication::WndProc(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                        platform::LPARAM lParam) {
  // After shutdown, before system integration is set, and for any window other than the main one,
  // the message goes only to default processing.
  if (m_ShutDown || window == nullptr || m_SystemIntegration == nullptr ||
      window != m_SystemIntegration->GetWindowHandle()) {
    return platform::DefWindowProc(window, message, wParam, lParam);
  }
  platform::CWindowSystem& windows = GetWindowSystem();
  // A zero notify message means none is registered; the notify message restores a minimized main
  // window and brings it to the front, then still runs through the rest of this method.
  if (m_NotifyMessage != 0 && message == m_NotifyMessage) {
    if (windows.GetShowCommand(window) == platform::SW_SHOWMINIMIZED) windows.ShowWindow(window, platform::SW_RESTORE);
    windows.SetForegroundWindow(window);
  }
  switch (message) {
    case platform::WM_MOVE:
      if (m_Renderer && !m_Renderer->IsFullscreen()) ClipCursorToGameArea();
      break;
    case platform::WM_SIZE: {
      const bool minimized = wParam == platform::SIZE_MINIMIZED;
      // Sound is paused or resumed only when the minimized state actually changes, and
      // m_SoundPaused keeps it from being paused or resumed twice; UpdateActivity runs on every
      // size message.
      if (minimized != m_Minimized) {
        m_Minimized = minimized;
        if (minimized && !m_SoundPaused) {
          PauseSoundAndMovies(true);
        } else if (!minimized && m_SoundPaused) {
          PauseSoundAndMovies(false);
        }
      }
      UpdateActivity();
      break;
    }
    // Painting renders a frame at once and is consumed here, without reaching the GUI or the
    // platform layer.
    case platform::WM_PAINT:
      RenderFrame();
      return 0;
    // Close and quit requests are handed to the integration's Quit and consumed.
    case platform::WM_CLOSE:
    case platform::WM_QUIT:
      m_SystemIntegration->Quit();
      return 0;
    // Reporting the background as erased keeps the system from painting over the rendered frame.
    case platform::WM_ERASEBKGND:
      return 1;
    case platform::WM_ENDSESSION:
      // A session end shuts down directly; the frame loop's later Deinit then does nothing.
      Deinit();
      break;
    case platform::WM_ACTIVATEAPP:
      m_Active = wParam != 0;
      UpdateActivity();
      break;
    default:
      break;
  }
  if (PassesToGui(message)) m_GuiManager->HandleMessage(window, message, wParam, lParam);
  // Deinit above may have released the platform layer's window.
  return m_SystemIntegration->WindowProc(window, message, wParam, lParam);
}

// Besides the button releases, WM_MOUSELEAVE also passes while inactive.
bool CApplication::PassesToGui(platform::UINT message) const {
  return IsActive() || message == platform::WM_LBUTTONUP || message == platform::WM_RBUTTONUP ||
         message == platform::WM_MBUTTONUP || message == platform::WM_MOUSELEAVE;
}

// m_SoundPaused records the new state, which WM_SIZE and UpdateActivity check before pausing or
// resuming.
void CApplication::PauseSoundAndMovies(bool pause) {
  if (m_AudioManager) m_AudioManager->PauseAll(pause);
  graphics::CFlash::PauseAll(pause);
  m_SoundPaused = pause;
}

void CApplication::UpdateActivity() {
  const bool running = m_Active && !m_Minimized;
  // Only a change of the running state does anything, so repeated activation or size messages are
  // cheap.
  if (running == m_Running) return;
  m_Running = running;
  // Time keeps running while a load goes on in the background.
  if (running || GetState() != StateLoading) m_TimeManager.Pause(!running);
  if (running) {
    // A load paused by deactivation resumes; it is paused only in full screen, so a windowed game
    // keeps loading while in the background.
    ExchangeState(StateLoadPaused, StateLoading);
    ClipCursorToGameArea();
    if (m_SoundPaused) PauseSoundAndMovies(false);
  } else {
    if (m_Renderer && m_Renderer->IsFullscreen()) ExchangeState(StateLoading, StateLoadPaused);
    // Mouse capture and the cursor clip are released so the cursor is free for other windows while
    // the game is inactive.
    m_GuiManager->ReleaseMouseCapture();
    GetWindowSystem().ClipCursor(nullptr);
    if (!m_SoundPaused) PauseSoundAndMovies(true);
  }
  OnActivate(running);
}

// The rectangle is in game coordinates; it is applied now and again on each window move,
// activation and screen mode change.
void CApplication::SetCursorClip(bool on, const misc::Rect<int>& rect) {
  m_CursorClip = on;
  m_CursorClipRect = rect;
  if (on) {
    ClipCursorToGameArea();
  } else {
    GetWindowSystem().ClipCursor(nullptr);
  }
}

void CApplication::ClipCursorToGameArea() {
  if (!m_CursorClip || !m_Renderer || m_SystemIntegration == nullptr) return;
  const misc::Vector<float> scale = m_Renderer->GetScale();
  const misc::Vector<float> offset = m_Renderer->GetOffset();
  const misc::Rect<int>& area = m_CursorClipRect;
  // Game units become client pixels through the renderer's scale and offset: X 10 and Width 100 at
  // scale 2 and offset 40 give left 60 and right 260.
  platform::POINT topLeft{misc::NumberCast<int>(area.X * scale.X + offset.X),
                          misc::NumberCast<int>(area.Y * scale.Y + offset.Y)};
  platform::POINT bottomRight{
      misc::NumberCast<int>((static_cast<float>(area.X) + static_cast<float>(area.Width)) * scale.X + offset.X),
      misc::NumberCast<int>((static_cast<float>(area.Y) + static_cast<float>(area.Height)) * scale.Y + offset.Y)};
  platform::CWindowSystem& windows = GetWindowSystem();
  const platform::HWND window = m_SystemIntegration->GetWindowHandle();
  // If either point cannot be converted to screen coordinates, the previous clip stays.
  if (!windows.ClientToScreen(window, topLeft) || !windows.ClientToScreen(window, bottomRight)) return;
  const platform::RECT clip{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
  windows.ClipCursor(&clip);
}

bool CApplication::FitWindowRequest(unsigned& width, unsigned& height) {
  platform::CWindowSystem& windows = GetWindowSystem();
  const platform::RECT work = windows.GetWorkArea();
  // The sums are taken in long long, so a large unsigned request plus the window frame cannot
  // wrap.
  const long long requestWidth = width;
  const long long requestHeight = height;
  // The frame size is that of an empty client area, added to the request to compare the whole
  // window with the work area.
  const platform::RECT outer = platform::CWindowSystem::AdjustWindowRect(
      platform::RECT{0, 0, 0, 0}, m_SystemIntegration->GetWindowStyle(false));
  const misc::Vector<int> source = m_Renderer->GetSourceResolution();
  const auto fitted = FitWindowToWorkArea(
      requestWidth, requestHeight, requestWidth + (outer.right - outer.left),
      requestHeight + (outer.bottom - outer.top), static_cast<long long>(work.right) - work.left,
      static_cast<long long>(work.bottom) - work.top, source.X, source.Y);
  // When no size fits, width and height stay as they were.
  if (!fitted) {
    GetLog().LogFormat(Warning, L"The window size %ux%u does not fit the work area", width, height);
    return false;
  }
  width = static_cast<unsigned>(fitted->X);
  height = static_cast<unsigned>(fitted->Y);
  return true;
}

bool CApplication::ChangeScreenMode(bool fullscreen, bool bpp32, unsigned width, unsigned height) {
  if (!m_Renderer || m_SystemIntegration == nullptr) return false;
  graphics::CRenderer& renderer = *m_Renderer;
  bool fellBackToWindow = false;
  // A zero width or height asks for the desktop size in 32-bit full screen; a negative desktop
  // size clamps to 0.
  if (width == 0 || height == 0) {
    const platform::DisplayModeInfo desktop = GetWindowSystem().GetDesktopMode();
    width = static_cast<unsigned>(std::max(0, desktop.width));
    height = static_cast<unsigned>(std::max(0, desktop.height));
    bpp32 = true;
    fullscreen = true;
  }
  if (fullscreen) {
    std::vector<ModeSize> modes;
    for (const auto& mode : renderer.GetAvailableResolutions()) modes.push_back({mode.Width, mode.Height, mode.Bpp32});
    const ModeSize request{misc::NumberCast<int>(static_cast<double>(width)),
                           misc::NumberCast<int>(static_cast<double>(height)), bpp32};
    const auto chosen = SelectFullscreenMode(modes, request);
    // A chosen mode with a zero size counts as none; with a window already open the current mode
    // stays and nothing is changed.
    if (chosen && chosen->Width > 0 && chosen->Height > 0) {
      width = static_cast<unsigned>(chosen->Width);
      height = static_cast<unsigned>(chosen->Height);
      bpp32 = chosen->Bpp32;
    } else if (m_SystemIntegration->GetWindowHandle() != nullptr) {
      GetLog().LogString(Warning, L"No display mode is available for full screen");
      return false;
    } else {
      // No window exists yet: without one the game would show nothing at all.
      const misc::Vector<int> source = renderer.GetSourceResolution();
      fullscreen = false;
      fellBackToWindow = true;
      width = static_cast<unsigned>(std::max(0, source.X));
      height = static_cast<unsigned>(std::max(0, source.Y));
    }
  }
  // Time stays paused during the switch and resumes whether or not it succeeds.
  m_TimeManager.Pause(true);
  // The renderer is released only when switching between full screen and window.
  if (fullscreen != renderer.IsFullscreen()) renderer.ReleaseDDraw(false);
  // Success is the requested mode in effect, also when it already was (the options window
  // applies the mode it shows).
  bool succeeded = false;
  // Only windowed requests are fitted to the work area; if they do not fit, the change is skipped
  // but time, activity and the cursor clip are still restored.
  const bool fits = fullscreen || FitWindowRequest(width, height);
  // Named once the window is fitted to the work area, as the player sees it.
  if (fellBackToWindow && fits) {
    GetLog().LogFormat(Warning, L"No display mode is available for full screen; the game opens in a window of %ux%u",
                       width, height);
  } else if (fellBackToWindow) {
    GetLog().LogString(Warning, L"No display mode is available for full screen");
  }
  if (fits) {
    GetLog().LogString(Trace, L"Changing screen mode...");
    if (CanChangeScreenMode(fullscreen, bpp32, width, height) &&
        m_SystemIntegration->CreateMainWindow(fullscreen, bpp32, width, height) &&
        renderer.InitWindow(fullscreen, bpp32, static_cast<int>(width), static_cast<int>(height))) {
      m_GuiManager->SetViewport(renderer.GetActiveRect(), renderer.GetScale());
      GetLog().LogString(Trace, L"Screen mode changed.");
      succeeded = true;
    }
  }
  m_TimeManager.Pause(false);
  // The new window is shown, so the minimized flag is cleared before activity is recomputed.
  m_Minimized = false;
  UpdateActivity();
  ClipCursorToGameArea();
  // The window fallback returns false even when the window opened, so callers learn that full
  // screen was not reached.
  return succeeded && !fellBackToWindow;
}

}  // namespace tarn::core
