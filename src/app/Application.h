#pragma once
// The one application object of the process: settings, time, GUI root, resources, renderer
// and sound; start-up, the frame loop, the main window's messages, loading and shutdown.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <boost/intrusive_ptr.hpp>

#include "app/EngineHooks.h"
#include "core/Settings.h"
#include "core/TimeManager.h"
#include "log/SubSystemLogClient.h"
#include "misc/Rect.h"
#include "platform/window/WinTypes.h"

namespace tarn::graphics {
class CRenderer;
}
namespace tarn::gui {
class CBaseWindow;
}
namespace tarn::sound {
class CAudioManager;
}
namespace tarn::platform {
class CSingleInstance;
}

namespace tarn::core {

class CResourceManager;
class CSystemIntegration;
class CApplicationGraphicsHost;

class CApplication {
 public:
  enum State : int { StateNone = 0, StateLoading = 1, StateLoadPaused = 2, StateLoaded = 3, StateShuttingDown = 4 };
  enum DebugLevel : int { DebugNone = 0, DebugCheats = 1, DebugLight = 2, DebugHeavy = 3 };

  CApplication();
  virtual ~CApplication();
  CApplication(const CApplication&) = delete;
  CApplication& operator=(const CApplication&) = delete;

  virtual bool Init();
  // Shuts down once; every later or re-entrant call does nothing.
  virtual void Deinit();
  virtual platform::LRESULT WndProc(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                                    platform::LPARAM lParam);
  virtual bool FilterMessage(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                             platform::LPARAM lParam);
  virtual bool CanChangeScreenMode(bool fullscreen, bool bpp32, unsigned width, unsigned height);
  virtual void OnActivate(bool running);
  virtual void Draw(graphics::CRenderer& renderer);
  virtual bool Update();
  virtual void LoadGroups();

  CSettings& GetSettings() { return m_Settings; }
  CTimeManager& GetTimeManager() { return m_TimeManager; }
  graphics::CRenderer* GetRenderer() const { return m_Renderer.get(); }
  CResourceManager* GetResourceManager() const { return m_ResourceManager.get(); }
  sound::CAudioManager* GetAudioManager() const { return m_AudioManager.get(); }
  CSubSystemLogClient& GetLog() const;
  int GetDebugLevel() const { return m_DebugLevel; }
  // Later reads see the new level, the audio manager's statistics among them; what start-up did
  // from game.xml's level stays.
  void SetDebugLevel(int level);
  const std::wstring& GetAppDataFolder() const { return m_AppDataFolder; }
  const std::wstring& GetWindowTitle() const { return m_WindowTitle; }
  const std::wstring& GetCompany() const { return m_Company; }
  const std::wstring& GetProduct() const { return m_Product; }
  void LimitFPS(unsigned fps);
  void Shutdown() { m_QuitRequested = true; }
  bool IsQuitRequested() const { return m_QuitRequested; }
  void Load();
  void StartLoading();
  // Loads on the calling thread instead of the loader thread, so that no later frame
  // depends on how fast a loader ran (headless and recorded runs).
  void SetSynchronousLoading(bool synchronous) { m_SynchronousLoading = synchronous; }
  // Init refused to start because another instance of the product runs.
  bool IsAnotherInstanceRunning() const { return m_AnotherInstance; }
  void SetSystemIntegration(CSystemIntegration* integration) { m_SystemIntegration = integration; }
  CSystemIntegration* GetSystemIntegration() const { return m_SystemIntegration; }
  void Run();
  bool IsShutdown() const { return m_ShutDown; }
  State GetState() const { return static_cast<State>(m_State.load()); }
  platform::UINT GetNotifyMessage() const { return m_NotifyMessage; }
  // Replaces the GUI root that the application updates, draws and hands messages to.
  void SetGuiManager(std::unique_ptr<IGuiManager> manager);
  IGuiManager& GetGuiManager() { return *m_GuiManager; }
  // The GUI manager's main window; a new one takes effect at the manager's next update.
  // Without the toolkit's GUI manager there is no main window.
  void SetMainWindow(const boost::intrusive_ptr<gui::CBaseWindow>& window) { m_GuiManager->SetMainWindow(window); }
  gui::CBaseWindow* GetMainWindow() const { return m_GuiManager->GetMainWindow(); }
  // The innermost child window below the main window, or null.
  gui::CBaseWindow* GetTopWindow() const { return m_GuiManager->GetTopWindow(); }

  // The frame loop, the window messages and the screen modes.
  void ProcessFrame();
  void RenderFrame();
  void DrawLetterbox(graphics::CRenderer& renderer);
  void UpdateActivity();
  bool IsActive() const { return m_Active && !m_Minimized; }
  // Whether the GUI gets this window message now: every message while active; while not, only
  // the releases of mouse buttons, which end what a press in the game began (a drag, a pressed
  // button) when the button is let go over another window.
  bool PassesToGui(platform::UINT message) const;
  bool IsRunning() const { return m_Running; }
  bool IsMinimized() const { return m_Minimized; }
  bool IsSoundPaused() const { return m_SoundPaused; }
  void SetCursorClip(bool on, const misc::Rect<int>& rect);
  void ClipCursorToGameArea();
  // True when the requested mode is in effect afterwards, also when it already was.
  bool ChangeScreenMode(bool fullscreen, bool bpp32, unsigned width, unsigned height);

 private:
  void ReadSettings();
  bool CheckSingleInstance();
  void MakeAppDataFolder();
  void CreateManagers();
  void LoadGroupRecursive(const CSettingsGroup& group);
  // Waits while loading is paused; false once shutdown began.
  bool WaitWhileLoadPaused();
  void SetState(State state);
  bool ExchangeState(State expected, State desired);
  void JoinLoader();
  void TryJoinFinishedLoader();
  void PauseSoundAndMovies(bool pause);
  bool FitWindowRequest(unsigned& width, unsigned& height);

  std::atomic<int> m_State{StateNone};
  CSettings m_Settings;
  CSystemIntegration* m_SystemIntegration = nullptr;
  std::wstring m_Company = L"Vontrel Lumenhall";
  std::wstring m_Product = L"Untitled Tarn Product";
  int m_Version = 0;
  std::wstring m_FullVersion;
  std::wstring m_WindowTitle;
  bool m_Minimized = false;
  bool m_Active = true;
  bool m_Running = true;
  bool m_SoundPaused = false;
  int m_DebugLevel = DebugNone;
  misc::Rect<int> m_CursorClipRect;
  bool m_CursorClip = false;
  std::atomic<bool> m_ShutDown{false};
  std::atomic<bool> m_DeinitStarted{false};
  std::atomic<bool> m_QuitRequested{false};
  std::wstring m_AppDataFolder;
  std::unique_ptr<platform::CSingleInstance> m_SingleInstance;
  platform::UINT m_NotifyMessage = 0;
  std::unique_ptr<IGuiManager> m_GuiManager;
  CTimeManager m_TimeManager;
  std::unique_ptr<CResourceManager> m_ResourceManager;
  std::unique_ptr<CApplicationGraphicsHost> m_GraphicsHost;
  std::unique_ptr<graphics::CRenderer> m_Renderer;
  std::unique_ptr<sound::CAudioManager> m_AudioManager;

  // The loader thread; joined before anything it uses goes away.
  std::thread m_Loader;
  bool m_SynchronousLoading = false;
  bool m_AnotherInstance = false;
  std::atomic<bool> m_LoaderFinished{false};
  std::mutex m_LoaderLock;
  std::condition_variable m_LoaderSignal;
};

extern CApplication* g_Application;

}  // namespace tarn::core
