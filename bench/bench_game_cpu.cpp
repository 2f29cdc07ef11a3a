// The processor time the sample game takes per frame, all threads together, while it runs
// headless at 60 frames a second as in a window: in its menu, on a still scene (the study),
// and on that scene while the pointer (one small sprite) moves. Each is measured with the
// default render workers and with none, taking turns, and the two are compared. Game time
// moves one frame period per frame, as in a recorded run, so every run shows the same
// pictures; the frames are paced in real time, so that what the threads do between frames
// counts too. Needs the sample game folder beside the benchmark (target sample_game).
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/StandaloneApplication.h"
#include "core/FpsLimiter.h"
#include "core/SettingsGroup.h"
#include "game/App.h"
#include "game/GameApi.h"
#include "game/LoadWindow.h"
#include "game/Replay.h"
#include "game/WindowEffects.h"
#include "graphics/Renderer.h"
#include "gui/EngineConnection.h"
#include "gui/GuiManager.h"
#include "misc/FileWatcher.h"
#include "platform/Processors.h"
#include "platform/Services.h"
#include "platform/video/RenderPool.h"
#include "platform/video/VideoSystem.h"
#include "qe/QuestEngineApi.h"

using namespace tarn;
namespace fs = std::filesystem;

namespace {

constexpr double kFramePeriodMs = 1000.0 / 60.0;
constexpr long kSettle = 15;   // frames after the device is made again before timing
constexpr long kTimed = 75;    // frames timed in one turn
constexpr int kTurns = 2;      // turns of each worker setting per scene
constexpr long kTurnFrames = kSettle + kTimed;
constexpr long kSceneFrames = 2 * kTurns * kTurnFrames;

// The first start: make the player "Mira" in the dialog over the menu, as the recorded
// play-through does; the menu stands alone from frame 240.
constexpr const char* kToMenu =
    "200 move 512 336\n201 down 512 336\n202 up 512 336\n205 text Mira\n"
    "212 move 400 399\n213 down 400 399\n214 up 400 399\n222 move 624 459\n223 down 624 459\n224 up 624 459\n";
constexpr long kMenuStart = 260;
constexpr long kStudyClick = kMenuStart + kSceneFrames;
constexpr long kStillStart = kStudyClick + 60;
constexpr long kMovingStart = kStillStart + kSceneFrames;
constexpr long kEnd = kMovingStart + kSceneFrames;

double CpuMs() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The events of the whole run: to the menu, into the study, and the pointer going round a
// small circle on the bare wall while the last scene is timed.
std::string Script() {
  std::ostringstream text;
  text << kToMenu;
  text << kStudyClick << " move 512 252\n" << kStudyClick + 1 << " down 512 252\n";
  text << kStudyClick + 2 << " up 512 252\n";
  text << kStillStart - 5 << " move 520 300\n";
  for (long frame = kMovingStart; frame < kEnd; ++frame) {
    const double angle = 0.15 * static_cast<double>(frame - kMovingStart);
    text << frame << " move " << std::lround(520 + 40 * std::cos(angle)) << ' '
         << std::lround(300 + 40 * std::sin(angle)) << '\n';
  }
  return text.str();
}

// Processor time per frame of the turns of one scene, and tiles drawn, by worker setting.
struct Scene {
  const char* name;
  long start;
  std::vector<double> perFrame[2];  // [0] default workers, [1] none
  std::uint64_t tiles[2] = {};
};

class Runner {
 public:
  Runner(game::CApp& app, core::CStandaloneApplication& integration) : app_(app), integration_(integration) {}

  bool Load(std::string& error) { return replay_.Parse(Script(), fs::current_path().string(), error); }

  // Runs every frame: input, the worker settings and the timing of the scenes, then a wait
  // for the next 1/60 s.
  void Step() {
    ++frame_;
    std::vector<game::CReplay::Shot> shots;
    bool quit = false;
    replay_.Play(frame_, integration_.GetWindowHandle(), shots, quit);
    for (Scene& scene : scenes_) Time(scene);
    if (frame_ >= kEnd) app_.Shutdown();
    Pace();
  }

  void Report() const {
    unsetenv("TARN_RENDER_THREADS");
    std::printf("sample game at 60 frames a second, %d usable processors, %d render workers by default, %ld frames "
                "timed per scene and setting\n",
                platform::UsableProcessors(), platform::video::RenderThreads(), kTurns * kTimed);
    for (const Scene& scene : scenes_) {
      const double byDefault = Mean(scene.perFrame[0]), none = Mean(scene.perFrame[1]);
      const double tiles = static_cast<double>(scene.tiles[0] + scene.tiles[1]) / (2.0 * kTurns * (kTimed - 1));
      std::printf("%s: %.3f ms per frame with the default workers, %.3f ms with none (%.1f %% and %.1f %% of a core); "
                  "%.1f tiles drawn per frame\n",
                  scene.name, byDefault, none, 100 * byDefault / kFramePeriodMs, 100 * none / kFramePeriodMs, tiles);
      std::printf("figure game_cpu_%s_default_workers %.3f ms\n", scene.name, byDefault);
      std::printf("figure game_cpu_%s_no_workers %.3f ms\n", scene.name, none);
      std::printf("ratio game_cpu_%s_default_to_none %.3f\n", scene.name, byDefault / none);
    }
  }

 private:
  static double Mean(const std::vector<double>& values) {
    double sum = 0;
    for (double v : values) sum += v;
    return values.empty() ? 0 : sum / static_cast<double>(values.size());
  }

  // Turns of default workers and none take turns; each begins on a device made anew.
  void Time(Scene& scene) {
    const long into = frame_ - scene.start;
    if (into < 0 || into >= kSceneFrames) return;
    const long turn = into / kTurnFrames, at = into % kTurnFrames;
    const int setting = static_cast<int>(turn % 2);
    if (at == 0) {
      if (setting == 0) {
        unsetenv("TARN_RENDER_THREADS");
      } else {
        setenv("TARN_RENDER_THREADS", "0", 1);
      }
      app_.GetRenderer()->InitDDraw(true);
    } else if (at == kSettle) {
      started_ = CpuMs();
      tilesBefore_ = platform::video::Counters().tilesDrawn;
    } else if (at == kTurnFrames - 1) {
      // The frames from the timed one to this: kTimed - 1 whole passes of the loop.
      scene.perFrame[setting].push_back((CpuMs() - started_) / static_cast<double>(kTimed - 1));
      scene.tiles[setting] += platform::video::Counters().tilesDrawn - tilesBefore_;
    }
  }

  void Pace() {
    using Clock = std::chrono::steady_clock;
    const auto period =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(kFramePeriodMs));
    next_ += period;
    const auto now = Clock::now();
    if (next_ < now) next_ = now;
    std::this_thread::sleep_until(next_);
  }

  game::CApp& app_;
  core::CStandaloneApplication& integration_;
  game::CReplay replay_;
  long frame_ = 0;
  double started_ = 0;
  std::uint64_t tilesBefore_ = 0;
  std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now();
  Scene scenes_[3] = {{"menu", kMenuStart, {}}, {"still_scene", kStillStart, {}}, {"moving_sprite", kMovingStart, {}}};
};

}  // namespace

int main() {
  const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path() / "sample-game";
  if (!fs::exists(folder / "scripts" / "main.lua")) {
    std::printf("no sample game folder at %s: build the target sample_game first\n", folder.c_str());
    return 1;
  }
  const fs::path home = fs::temp_directory_path() / ("bench-game-cpu-" + std::to_string(getpid()));
  fs::create_directories(home / "runtime");
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (home / "runtime").c_str(), 1);
  unsetenv("TARN_RENDER_THREADS");
  if (chdir(folder.c_str()) != 0) return 1;
  misc::CFileWatcher::SetWatchingDisabled(true);

  platform::ServiceChoice services = platform::ServiceChoice::Headless();
  services.keepFrames = false;
  platform::InstallServices(services);
  core::CFpsLimiter::Instance().SetSteppedClock(platform::GetSteppedClock());
  gui::ConnectToApplication();
  game::RegisterWindowEffects();
  game::CApp::AddScriptApi(&game::BindGameApi);
  game::CApp::AddScriptApi(&qe::BindQuestEngineApi);
  int result = 0;
  {
    game::CApp application;
    application.SetSynchronousLoading(true);
    application.SetGuiManager(std::make_unique<gui::CGuiManager>());
    core::CStandaloneApplication integration(false, false);
    application.SetSystemIntegration(&integration);
    Runner runner(application, integration);
    std::string error;
    game::CApp::AddFrameStep([&runner] { runner.Step(); });
    if (!runner.Load(error)) {
      std::printf("%s\n", error.c_str());
      result = 1;
    } else if (!application.Init()) {
      std::printf("the sample game did not start\n");
      result = 1;
    } else {
      const core::CSettingsGroup& settings = application.GetSettings();
      boost::intrusive_ptr<game::CLoadWindow> loading(new game::CLoadWindow());
      loading->Load(settings.GetChildByAttribute(L"window", L"id", L"loading", true),
                    settings.GetChild(L"GUITemplates"));
      application.SetMainWindow(loading);
      application.Run();
      runner.Report();
    }
    application.Deinit();
  }
  fs::remove_all(home);
  return result;
}
