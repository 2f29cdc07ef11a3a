// The game program: sets up the engine and runs the game of the folder it lies in.
//   game                                      in a window
//   game --headless [--frames N] [--screenshot F.png] [--replay FILE]
// Headless runs are repeatable: time moves one frame period per frame and resources load
// between two frames, so a replay (see game/Replay.h) gives the same pixels every time.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include "core/Application.h"
#include "core/FpsLimiter.h"
#include "core/SettingsGroup.h"
#include "core/StandaloneApplication.h"
#include "game/App.h"
#include "game/GameApi.h"
#include "game/LoadWindow.h"
#include "game/Replay.h"
#include "game/WindowEffects.h"
#include "gui/EngineConnection.h"
#include "gui/GuiManager.h"
#include "lua/Lua.h"
#include "misc/FileWatcher.h"
#include "misc/StringTable.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Path.h"
#include "platform/Termination.h"
#include "platform/Text.h"
#include "platform/video/VideoSystem.h"
#include "platform/window/SdlWindowSystem.h"
#include "platform/window/WindowSystem.h"
#include "qe/QuestEngineApi.h"

namespace {

using namespace tarn;

std::string CurrentFolder() {
  std::error_code error;
  return std::filesystem::current_path(error).string();
}

struct Options {
  bool headless = false;
  long frames = 0;  // 0: until the window is closed
  std::string screenshot;  // absolute path
  std::string replay;      // absolute path
};

// A path given on the command line, relative to the folder the program was started in, not
// to the one it moves to.
std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  return CurrentFolder() + "/" + path;
}

bool ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--headless") {
      options.headless = true;
    } else if (argument == "--frames" && i + 1 < argc) {
      char* end = nullptr;
      options.frames = std::strtol(argv[++i], &end, 10);
      if (*end != '\0' || options.frames < 0) return false;
    } else if (argument == "--screenshot" && i + 1 < argc) {
      options.screenshot = AbsolutePath(argv[++i]);
    } else if (argument == "--replay" && i + 1 < argc) {
      options.replay = AbsolutePath(argv[++i]);
    } else {
      return false;
    }
  }
  return true;
}

// The working folder becomes the folder of the executable (links followed), where the game's files lie.
bool EnterProgramFolder() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size() - 1);
  if (length <= 0) return false;
  path.resize(static_cast<std::size_t>(length));
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return false;
  return chdir(path.substr(0, slash + 1).c_str()) == 0;
}

// Saves the last presented picture; false when there is none or it cannot be written.
bool SaveScreenshot(const std::string& path) {
  const platform::video::Frame frame = platform::video::LastPresentedFrame();
  if (frame.width == 0 || frame.height == 0) {
    std::fprintf(stderr, "No screenshot: the video device has presented no picture.\n");
    return false;
  }
  if (!platform::video::SavePng(path, frame)) {
    std::fprintf(stderr, "The screenshot could not be written to %s\n", path.c_str());
    return false;
  }
  return true;
}

// A folder without the game's scripts has nothing to run.
bool HasGameScripts() {
  std::error_code error;
  return std::filesystem::exists(platform::ToOsPath(L"scripts/main.lua"), error);
}

// Headless runs take their time from a clock that moves one frame period per frame and
// load their resources before the next frame, so that every run of a replay is the same.
// The clock is installed before the application exists, since its time manager keeps the
// clock it was built with.
platform::CManualClock& InstallHeadlessClock() {
  static platform::CManualClock clock;
  platform::SetProcessClock(&clock);
  core::CFpsLimiter::Instance().SetSteppedClock(&clock);
  return clock;
}

// The game: its start-up, the loading window as the main window, then the main loop.
int RunGame(const Options& options, game::CReplay* replay) {
  gui::ConnectToApplication();
  game::RegisterWindowEffects();
  // The host "main" gets the engine's API, then the game's, then the quest engine's.
  game::CApp::AddScriptApi(&game::BindGameApi);
  game::CApp::AddScriptApi(&qe::BindQuestEngineApi);
  if (options.headless) InstallHeadlessClock();
  platform::video::KeepPresentedFrames(options.headless || !options.screenshot.empty() || replay != nullptr);
  game::CApp application;
  application.SetSynchronousLoading(options.headless);
  application.SetGuiManager(std::make_unique<gui::CGuiManager>());
  core::CStandaloneApplication integration(false, false);
  application.SetSystemIntegration(&integration);
  application.SetStartFolder(platform::Utf8ToWide(CurrentFolder()));
  long frames = 0;
  bool failed = false;
  game::CApp::AddFrameStep([&] {
    ++frames;
    if (application.IsQuitRequested()) return;
    bool quit = false;
    if (replay) {
      std::vector<std::string> shots;
      replay->Play(frames, integration.GetWindowHandle(), shots, quit);
      for (const std::string& shot : shots) failed = !SaveScreenshot(shot) || failed;
    }
    if (options.frames > 0 && frames > options.frames) {
      if (!options.screenshot.empty()) failed = !SaveScreenshot(options.screenshot) || failed;
      quit = true;
    }
    if (quit) application.Shutdown();
  });
  // Any script error while the game starts means the game cannot be played as written.
  bool scriptFailed = false;
  lua::CLua::SetErrorObserver([&](const std::string&) { scriptFailed = true; });
  const bool ok = application.Init();
  lua::CLua::SetErrorObserver(nullptr);
  int result = EXIT_SUCCESS;
  if (!ok && application.IsAnotherInstanceRunning()) {
    std::fprintf(stderr, "%s is already running; this start only brought it to the front.\n",
                 platform::WideToUtf8(application.GetProduct()).c_str());
  } else if (!ok) {
    std::fprintf(stderr, "The game in %s could not start (see the log above).\n", CurrentFolder().c_str());
    result = EXIT_FAILURE;
  } else if (scriptFailed) {
    std::fprintf(stderr, "The game in %s could not start: its start-up scripts (scripts/main.lua) failed.\n",
                 CurrentFolder().c_str());
    result = EXIT_FAILURE;
  } else {
    platform::SetMessageBoxWindowShown(!options.headless);
    const core::CSettingsGroup& settings = application.GetSettings();
    boost::intrusive_ptr<game::CLoadWindow> loading(new game::CLoadWindow());
    loading->Load(settings.GetChildByAttribute(L"window", L"id", L"loading", true), settings.GetChild(L"GUITemplates"));
    application.SetMainWindow(loading);
    application.Run();
    if (options.frames <= 0 && !options.screenshot.empty()) failed = !SaveScreenshot(options.screenshot) || failed;
    if (replay && !replay->IsDone()) {
      std::fprintf(stderr, "The game ended at frame %ld, before the replay's last event (frame %ld).\n", frames,
                   replay->GetLastFrame());
      failed = true;
    }
    if (failed) result = EXIT_FAILURE;
  }
  application.Deinit();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [--headless] [--frames N] [--screenshot F.png] [--replay FILE]\n", argv[0]);
    return EXIT_FAILURE;
  }
  game::CReplay replay;
  std::string replayError;
  if (!options.replay.empty() && !replay.Load(options.replay, replayError)) {
    std::fprintf(stderr, "%s\n", replayError.c_str());
    return EXIT_FAILURE;
  }
  if (!EnterProgramFolder()) {
    std::fprintf(stderr, "The program's folder cannot be entered.\n");
    return EXIT_FAILURE;
  }
  platform::InstallTerminationSignals();
  if (!HasGameScripts()) {
    std::fprintf(stderr, "The game folder %s has no scripts/main.lua: there is no game to start.\n",
                 CurrentFolder().c_str());
    return EXIT_FAILURE;
  }
  misc::CFileWatcher::SetWatchingDisabled(true);
  if (options.headless) {
    // No one listens to a headless run: mix into the real-time null output.
    setenv("TARN_AUDIO_OUTPUT", "null", 0);
  } else {
    auto windows = platform::CSdlWindowSystem::Create();
    if (!windows) {
      std::fprintf(stderr,
                   "No display can be opened. Run without a display as: ./play --headless --frames N "
                   "--screenshot F.png\n");
      return EXIT_FAILURE;
    }
    platform::SetWindowSystem(std::move(windows));
  }
  const int result = RunGame(options, options.replay.empty() ? nullptr : &replay);
  platform::SetWindowSystem(nullptr);
  platform::CSdlWindowSystem::EndProcess();
  return result;
}
