// The game program: sets up the engine and runs the game of a game folder.
//   game [DIR | --folder DIR]                 in a window
//   game [DIR] --headless [--frames N] [--screenshot F.png] [--replay FILE]
//   game [DIR] --record FILE                  in a window, writing what is played as a replay
//   game [DIR] --check                        headless: loads everything, lists every mistake
// The game folder is DIR; without one, the folder the program was started from (where a link
// to the program lies), else the folder of the program itself.
// Headless runs are repeatable: time moves one frame period per frame and resources load
// between two frames, so a replay (see game/Replay.h) gives the same pixels every time. A
// recording runs the same way, at the pace of a real window.
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Application.h"
#include "app/StandaloneApplication.h"
#include "core/FpsLimiter.h"
#include "core/SettingsGroup.h"
#include "game/App.h"
#include "game/FolderCheck.h"
#include "game/GameApi.h"
#include "game/LoadWindow.h"
#include "game/Recorder.h"
#include "game/Replay.h"
#include "game/Screenshots.h"
#include "game/WindowEffects.h"
#include "gui/EngineConnection.h"
#include "gui/GuiManager.h"
#include "lua/ErrorSink.h"
#include "lua/Lua.h"
#include "misc/FileWatcher.h"
#include "misc/StringTable.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Path.h"
#include "platform/ProgramFolders.h"
#include "platform/Services.h"
#include "platform/StandardStreams.h"
#include "platform/Termination.h"
#include "platform/Text.h"
#include "qe/QuestEngineApi.h"

namespace {

using namespace tarn;

constexpr char kUsage[] =
    "usage: %s [DIR | --folder DIR] [--headless] [--frames N] [--screenshot F.png] [--replay FILE] "
    "[--record FILE] [--check]\n";

using platform::CurrentFolder;

struct Options {
  std::string folder;  // the game folder named on the command line (absolute path)
  bool headless = false;
  long frames = 0;  // 0: until the window is closed
  std::string screenshot;  // absolute path
  std::string replay;      // absolute path
  std::string record;      // absolute path
  bool check = false;      // load the whole folder, play nothing, list the mistakes
};

// A path given on the command line, relative to the folder the program was started in, not
// to the one it moves to.
std::string AbsolutePath(const std::string& path) {
  if (path.empty() || path.front() == '/') return path;
  return CurrentFolder() + "/" + path;
}

// False with a message (empty for a plain usage error) when the arguments cannot be used.
bool ParseOptions(int argc, char** argv, Options& options, std::string& error) {
  int first = 1;
  if (argc > 1 && argv[1][0] != '-') {
    options.folder = AbsolutePath(argv[1]);
    first = 2;
  }
  for (int i = first; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--headless") {
      options.headless = true;
    } else if (argument == "--frames" && i + 1 < argc) {
      const char* count = argv[++i];
      char* end = nullptr;
      options.frames = std::strtol(count, &end, 10);
      if (end == count || *end != '\0' || options.frames < 0) return false;
    } else if (argument == "--folder" && i + 1 < argc) {
      if (!options.folder.empty()) {
        error = "Name one game folder, not two.";
        return false;
      }
      options.folder = AbsolutePath(argv[++i]);
    } else if (argument == "--screenshot" && i + 1 < argc) {
      options.screenshot = AbsolutePath(argv[++i]);
    } else if (argument == "--replay" && i + 1 < argc) {
      options.replay = AbsolutePath(argv[++i]);
    } else if (argument == "--record" && i + 1 < argc) {
      options.record = AbsolutePath(argv[++i]);
    } else if (argument == "--check") {
      options.check = true;
    } else {
      return false;
    }
  }
  if (options.check && (options.frames > 0 || !options.screenshot.empty() || !options.replay.empty() ||
                        !options.record.empty())) {
    error = "--check plays nothing: it goes with no --frames, --screenshot, --replay or --record.";
    return false;
  }
  return true;
}

// A folder without the game's scripts has nothing to run.
bool HasGameScripts() {
  std::error_code error;
  return std::filesystem::exists(platform::ToOsPath(L"scripts/main.lua"), error);
}

// Makes the game folder the working folder: the one named, else the folder the program was
// started from when it holds a game (a link to the program in a game folder), else the
// program's own folder when that does. False with a message when there is no game to start.
bool EnterGameFolder(const Options& options, const char* program) {
  std::string folder = options.folder;
  if (folder.empty()) {
    const std::string started =
        std::strchr(program, '/') ? AbsolutePath(std::filesystem::path(program).parent_path().string()) : "";
    if (!started.empty() && platform::EnterFolder(started) && HasGameScripts()) return true;
    const std::string own = platform::ProgramFolder();
    if (!own.empty() && platform::EnterFolder(own) && HasGameScripts()) return true;
    folder = started.empty() ? own : started;
  }
  if (!platform::EnterFolder(folder)) {
    std::fprintf(stderr, "The game folder %s is not a folder that can be entered.\n", folder.c_str());
    return false;
  }
  // Paths are wide text inside the program: bytes that are no UTF-8 would name other files.
  const std::string entered = CurrentFolder();
  if (platform::WideToUtf8(platform::Utf8ToWide(entered)) != entered) {
    std::fprintf(stderr, "The path of the game folder %s is not UTF-8 text: move or rename the folder.\n",
                 entered.c_str());
    return false;
  }
  if (HasGameScripts()) return true;
  std::fprintf(stderr, "The game folder %s has no scripts/main.lua: there is no game to start.%s\n",
               CurrentFolder().c_str(), options.folder.empty() ? " Name the game folder: game --folder DIR" : "");
  return false;
}

// Headless runs and recordings take their time from a clock that moves one frame period per
// frame and load their resources before the next frame, so that every run of a replay is the
// same; a recording in a window still waits for each frame's tick.
platform::ServiceChoice ChooseServices(const Options& options) {
  platform::ServiceChoice services;
  const bool headless = options.headless || options.check;
  services.window = !headless;
  services.steppedClock = headless || !options.record.empty();
  // No one listens to a headless run: it mixes into the real-time null output.
  services.audioDevice = !headless;
  services.keepFrames = options.headless || !options.screenshot.empty() || !options.replay.empty() ||
                        !options.record.empty();
  return services;
}

// How long, in game time, a replay run goes on after the replay's last event when the game
// does not end by itself: the frames its last input needs to show, then the run ends.
constexpr double kPlayAfterReplayMs = 500.0;

// What one run of the game is asked to do, and how it went.
struct RunState {
  const Options& options;
  game::CReplay* replay;
  game::CRecorder* recorder;
  long frames = 0;            // frames begun
  bool failed = false;        // a check of the run failed
  bool endedByRun = false;    // the run ended the game (--frames or the replay)
  bool stoppedEarly = false;  // the game was asked to stop before it was handed to the scripts
  double replayDoneAt = -1.0;  // the game time at which the replay had played its last event
};

// A replay run without --frames ends soon after the replay's last event, whatever the game
// does then (a session without a quit, or whose last click missed). True when it ends now.
bool ReplayOutlived(RunState& run) {
  if (!run.replay || run.options.frames > 0 || !run.replay->IsDone()) return false;
  const double now = platform::SteadyClock().Milliseconds();
  if (run.replayDoneAt < 0.0) run.replayDoneAt = now;
  if (now - run.replayDoneAt < kPlayAfterReplayMs) return false;
  std::fprintf(stderr,
               "The game had not ended %.0f ms after the replay's last event (frame %ld): the run ends at frame %ld.\n",
               kPlayAfterReplayMs, run.replay->GetLastFrame(), run.frames);
  return true;
}

// Each frame: the replay's shots and input, and the end that --frames sets.
void PlayFrame(RunState& run, game::CApp& application, platform::HWND window) {
  ++run.frames;
  if (application.IsQuitRequested()) {
    run.stoppedEarly = run.stoppedEarly || !application.IsGameRunning();
    return;
  }
  bool quit = false;
  if (run.replay) {
    std::vector<game::CReplay::Shot> shots;
    run.replay->Play(run.frames, window, shots, quit);
    for (const game::CReplay::Shot& shot : shots) run.failed = !game::TakeShot(shot.file, shot.reference) || run.failed;
  }
  if (run.options.frames > 0 && run.frames > run.options.frames) {
    if (!run.options.screenshot.empty()) run.failed = !game::SaveScreenshot(run.options.screenshot) || run.failed;
    quit = true;
  }
  if (!quit && ReplayOutlived(run)) quit = true;
  if (quit) {
    run.endedByRun = true;
    application.Shutdown();
  }
}

// The checks of a run that has ended; false when one fails, each with its message.
// `closedByWindow`: the message loop ended on a close of the window, the last picture still shown.
bool CheckEnd(RunState& run, bool closedByWindow) {
  const Options& options = run.options;
  if (options.frames > 0 && run.frames <= options.frames) {
    std::fprintf(stderr, "The game ended at frame %ld, before frame %ld%s.\n", run.frames, options.frames,
                 options.screenshot.empty() ? "" : ": no screenshot was taken");
    run.failed = true;
  } else if (run.stoppedEarly) {
    std::fprintf(stderr,
                 "The game in %s stopped before it started (TARN_LOG_STDERR=1 shows its log).\n",
                 CurrentFolder().c_str());
    run.failed = true;
  }
  if (options.frames <= 0 && !options.screenshot.empty()) {
    run.failed = !game::SaveScreenshot(options.screenshot) || run.failed;
  }
  if (run.replay && !run.replay->IsDone() && closedByWindow) {
    // A close among the next frame's input ended the game before that frame began: the shots
    // of that frame show the picture the last frame drew, which is still the one on screen.
    std::vector<game::CReplay::Shot> shots;
    bool quit = false;
    run.replay->TakeShots(run.frames + 1, shots, quit);
    for (const game::CReplay::Shot& shot : shots) run.failed = !game::TakeShot(shot.file, shot.reference) || run.failed;
  }
  if (run.replay && !run.replay->IsDone()) {
    std::fprintf(stderr, "The game ended at frame %ld, before the replay's last event (frame %ld).\n", run.frames,
                 run.replay->GetLastFrame());
    run.failed = true;
  }
  if (run.recorder) {
    // A program ended from outside (a signal, --frames, a replay) ends the recording's game too.
    const long quitFrame = platform::TerminationSignal() != 0 ? run.frames + 1 : run.endedByRun ? run.frames : 0;
    std::string error;
    if (!run.recorder->Close(quitFrame, error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      run.failed = true;
    }
  }
  return !run.failed;
}

// What every run sets up before the game's start-up: the engine's hooks, the script APIs of
// the host "main" (the engine's, then the game's, then the quest engine's) and the clock.
void PrepareGame(game::CApp& application, core::CStandaloneApplication& integration, const Options& options) {
  gui::ConnectToApplication();
  game::RegisterWindowEffects();
  game::CApp::AddScriptApi(&game::BindGameApi);
  game::CApp::AddScriptApi(&qe::BindQuestEngineApi);
  platform::CManualClock* steppedClock = platform::GetSteppedClock();
  if (steppedClock) core::CFpsLimiter::Instance().SetSteppedClock(steppedClock, !options.headless && !options.check);
  application.SetSynchronousLoading(steppedClock != nullptr);
  application.SetGuiManager(std::make_unique<gui::CGuiManager>());
  application.SetSystemIntegration(&integration);
  application.SetStartFolder(platform::Utf8ToWide(CurrentFolder()));
}

// The script errors of a run: a headless run is a test, and fails when there were any.
struct ScriptErrorTally {
  long count = 0;
  std::string first;
};

// Why the start-up failed, on standard error; false when it did not. `headless`: a run without a
// window, which a running game does nothing for.
bool ReportFailedStart(bool started, game::CApp& application, bool headless) {
  if (started) return false;
  const std::string product = platform::WideToUtf8(application.GetProduct());
  if (application.IsAnotherInstanceRunning() && headless) {
    std::fprintf(stderr,
                 "%s is already running under this XDG_RUNTIME_DIR; this run did nothing (give each run without "
                 "a window a folder of its own).\n",
                 product.c_str());
  } else if (application.IsAnotherInstanceRunning()) {
    std::fprintf(stderr, "%s is already running; this start only brought it to the front.\n", product.c_str());
  } else {
    std::fprintf(stderr, "The game in %s could not start (see the log above).\n", CurrentFolder().c_str());
  }
  return true;
}

// The game: its start-up, the loading window as the main window, then the main loop. A script
// error, at start-up too, is reported as every script error is, and the game goes on.
int RunGame(const Options& options, game::CReplay* replay, game::CRecorder* recorder) {
  game::CApp application;
  core::CStandaloneApplication integration(false, false);
  PrepareGame(application, integration, options);
  RunState run{options, replay, recorder};
  game::CApp::AddFrameStep([&] { PlayFrame(run, application, integration.GetWindowHandle()); });
  if (recorder) {
    game::CApp::SetMessageHook(
        [&](platform::HWND window, platform::UINT message, platform::WPARAM wParam, platform::LPARAM lParam) {
          // A message handled now reaches the game before the next frame's update.
          return recorder->OnMessage(run.frames + 1, window, message, wParam, lParam);
        });
  }
  ScriptErrorTally errors;
  lua::CLua::SetErrorObserver([&](const std::string& text) {
    if (errors.count++ == 0) errors.first = text.substr(0, text.find('\n'));
  });
  // The window is there before the start-up scripts run: their errors show their boxes too.
  platform::SetMessageBoxWindowShown(!options.headless);
  const bool started = application.Init();
  int result = EXIT_SUCCESS;
  if (ReportFailedStart(started, application, options.headless)) {
    // Bringing the running game to the front is all a start in a window asks for.
    result = application.IsAnotherInstanceRunning() && !options.headless ? EXIT_SUCCESS : EXIT_FAILURE;
  } else {
    const core::CSettingsGroup& settings = application.GetSettings();
    boost::intrusive_ptr<game::CLoadWindow> loading(new game::CLoadWindow());
    loading->Load(settings.GetChildByAttribute(L"window", L"id", L"loading", true), settings.GetChild(L"GUITemplates"));
    application.SetMainWindow(loading);
    if (replay) {
      // The input of the first frame reaches the game before its update.
      std::vector<game::CReplay::Shot> none;
      bool quit = false;
      replay->Play(0, integration.GetWindowHandle(), none, quit);
    }
    application.Run();
    if (!CheckEnd(run, !application.IsShutdown())) result = EXIT_FAILURE;
  }
  lua::FlushScriptErrorRepeats();
  lua::CLua::SetErrorObserver(nullptr);
  if (options.headless && errors.count > 0) {
    std::fprintf(stderr, "The game in %s reported %ld script error%s; the first: %s\n", CurrentFolder().c_str(),
                 errors.count, errors.count == 1 ? "" : "s", errors.first.c_str());
    result = EXIT_FAILURE;
  }
  game::CApp::SetMessageHook(nullptr);
  application.Deinit();
  return result;
}

// The game's start-up, then everything the game would load while it is played; lists each
// mistake once, or what was checked.
int CheckFolder(const Options& options) {
  game::CApp application;
  core::CStandaloneApplication integration(false, false);
  PrepareGame(application, integration, options);
  game::CFolderCheck check;
  int result = EXIT_FAILURE;
  if (!ReportFailedStart(application.Init(), application, true)) {
    check.LoadEverything(application);
    result = check.Report(stdout, CurrentFolder()) ? EXIT_SUCCESS : EXIT_FAILURE;
  }
  application.Deinit();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  platform::OpenMissingStandardStreams();
  std::setlocale(LC_CTYPE, "C.UTF-8");
  Options options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error)) {
    if (!error.empty()) std::fprintf(stderr, "%s\n", error.c_str());
    std::fprintf(stderr, kUsage, argv[0]);
    return EXIT_FAILURE;
  }
  game::CReplay replay;
  if (!options.replay.empty() && !replay.Load(options.replay, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return EXIT_FAILURE;
  }
  if (!EnterGameFolder(options, argv[0])) return EXIT_FAILURE;
  game::CRecorder recorder;
  if (!options.record.empty() && !recorder.Open(options.record, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return EXIT_FAILURE;
  }
  platform::InstallTerminationSignals();
  misc::CFileWatcher::SetWatchingDisabled(true);
  if (!platform::InstallServices(ChooseServices(options))) {
    std::fprintf(stderr,
                 "No display can be opened. Run without a display with --headless --frames N "
                 "--screenshot F.png\n");
    return EXIT_FAILURE;
  }
  const int result = options.check ? CheckFolder(options)
                                   : RunGame(options, options.replay.empty() ? nullptr : &replay,
                                             options.record.empty() ? nullptr : &recorder);
  platform::EndServices();
  return result;
}
