#pragma once
// The game's application: the engine application plus the game's start-up sequence, its
// per-frame steps, the close request and debug keys, the frames-per-second counter, the
// Lua host "main", the timer "main", the reload of the GUI property files and the quest.
#include <functional>
#include <memory>
#include <string>

#include "app/Application.h"
#include "core/TimerWrapper.h"
#include "game/GameQuest.h"
#include "misc/FileWatcher.h"

namespace tarn::lua {
class CLua;
}
namespace tarn::core {
class CStandaloneApplication;
}

namespace game {

class CApp : public tarn::core::CApplication {
 public:
  // Registers a script API into the host "main" after the engine's, in the order added
  // (the game's, then the quest engine's).
  using ScriptApiT = std::function<void(tarn::lua::CLua& host)>;
  // A step run every frame after the quest engine's, before the engine's own update.
  using FrameStepT = std::function<void()>;
  // Sees each message of the main window before the game does; true keeps it from the game.
  using MessageHookT = std::function<bool(tarn::platform::HWND window, tarn::platform::UINT message,
                                          tarn::platform::WPARAM wParam, tarn::platform::LPARAM lParam)>;

  CApp();
  ~CApp() override;

  static void AddScriptApi(ScriptApiT api);
  static void AddFrameStep(FrameStepT step);
  static void SetMessageHook(MessageHookT hook);

  bool Init() override;
  tarn::platform::LRESULT WndProc(tarn::platform::HWND window, tarn::platform::UINT message,
                                  tarn::platform::WPARAM wParam, tarn::platform::LPARAM lParam) override;
  void Draw(tarn::graphics::CRenderer& renderer) override;
  bool Update() override;
  void LoadGroups() override;

  // Once, when loading is complete: hands the game to the Lua function "Run".
  void RunGame();
  // The game has been handed to the scripts.
  bool IsGameRunning() const { return m_GameRunning; }
  void SetStartFolder(const std::wstring& folder) { m_StartFolder = folder; }
  std::wstring GetStartFolder() const { return m_StartFolder; }
  const std::wstring& GetSavesFolder() const { return m_SavesFolder; }

  tarn::lua::CLua* GetScriptHost() const { return m_Script.get(); }
  CGameQuest& GetGameQuest() { return m_GameQuest; }
  // The frame-rate limit that the debug keys move (5 to 60 in steps of 5).
  static unsigned GetFpsLimit();

 private:
  void LoadProperties();
  void MakeSavesFolder();
  void RedirectStandardStreams();
  void LoadPersistence();
  void ReloadChangedProperties();
  void DrawFpsCounter(tarn::graphics::CRenderer& renderer);

  tarn::core::CTimerWrapper m_MainTimer;
  std::unique_ptr<tarn::lua::CLua> m_Script;
  tarn::misc::CFileWatcher m_PropertyWatcher{true, 1000};
  std::wstring m_StartFolder;
  std::wstring m_SavesFolder;
  CGameQuest m_GameQuest;
  bool m_GameRunning = false;
  std::unique_ptr<tarn::core::CStandaloneApplication> m_Integration;  // when the caller attached none
};

}  // namespace game
