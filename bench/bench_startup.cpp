// Start-up of the sample game to the end of loading, headless: the game's Init (settings,
// script hosts and APIs, saves, main.lua, the loading window's own resources) and the loading
// of every resource group and of the quest, as the loader thread does it. The splash slides'
// durations are not part of it: they only wait. Then the start of each level as Play and
// Continue start it (the level host, its scripts and the hints worked out for the level).
// Needs the sample game folder beside the benchmark (the Release build's sample-game, made by
// ./play or the target sample_game).
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/StandaloneApplication.h"
#include "game/App.h"
#include "game/GameApi.h"
#include "game/WindowEffects.h"
#include "gui/EngineConnection.h"
#include "gui/GuiManager.h"
#include "lua/Lua.h"
#include "misc/FileWatcher.h"
#include "platform/Services.h"
#include "qe/QuestEngineApi.h"

using namespace tarn;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

int main() {
  const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path() / "sample-game";
  if (!fs::exists(folder / "scripts" / "main.lua")) {
    std::printf("no sample game folder at %s: build the target sample_game first\n", folder.c_str());
    return 1;
  }
  const fs::path home = fs::temp_directory_path() / ("bench-startup-" + std::to_string(getpid()));
  fs::create_directories(home / "runtime");
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
  if (chdir(folder.c_str()) != 0) return 1;
  misc::CFileWatcher::SetWatchingDisabled(true);
  platform::ServiceChoice services = platform::ServiceChoice::Headless();
  services.steppedClock = false;  // start-up is timed on the steady clock
  services.keepFrames = false;
  platform::InstallServices(services);

  gui::ConnectToApplication();
  game::RegisterWindowEffects();
  game::CApp::AddScriptApi(&game::BindGameApi);
  game::CApp::AddScriptApi(&qe::BindQuestEngineApi);
  double initMs = 0.0, loadMs = 0.0;
  std::vector<std::pair<std::string, double>> levelMs;
  {
    game::CApp application;
    application.SetGuiManager(std::make_unique<gui::CGuiManager>());
    core::CStandaloneApplication integration(false, false);
    application.SetSystemIntegration(&integration);
    const Clock::time_point start = Clock::now();
    if (!application.Init()) {
      std::printf("the sample game did not start\n");
      return 1;
    }
    const Clock::time_point initialised = Clock::now();
    application.Load();
    const Clock::time_point loaded = Clock::now();
    initMs = std::chrono::duration<double, std::milli>(initialised - start).count();
    loadMs = std::chrono::duration<double, std::milli>(loaded - initialised).count();
    application.RunGame();
    lua::CLua* main = lua::CLua::GetLua(L"main");
    if (!main || !main->Run("Game.Profiles().CreateProfile('Bench', true)")) {
      std::printf("the sample game's scripts did not run\n");
      return 1;
    }
    for (const char* level : {"study", "tower"}) {
      const Clock::time_point begin = Clock::now();
      main->Run(std::string("Level.Start('") + level + "', false)");
      levelMs.emplace_back(level, std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    }
    application.Deinit();
  }
  fs::remove_all(home);
  std::printf("sample game start-up: Init %.1f ms, loading %.1f ms\n", initMs, loadMs);
  std::printf("figure startup_to_loaded %.1f ms\n", initMs + loadMs);
  for (const auto& [level, ms] : levelMs) std::printf("figure level_start_%s %.1f ms\n", level.c_str(), ms);
  return 0;
}
