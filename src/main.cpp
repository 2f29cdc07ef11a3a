// The game program: sets up the engine and runs the game, or the engine's sample where the
// folder holds no game scripts.
//   game                                      in a window
//   game --headless [--frames N] [--screenshot F.png]
#include <clocale>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include <unistd.h>

#include <SDL.h>

#include "core/Application.h"
#include "core/SettingsGroup.h"
#include "core/StandaloneApplication.h"
#include "game/App.h"
#include "game/GameApi.h"
#include "game/LoadWindow.h"
#include "game/WindowEffects.h"
#include "graphics/Renderer.h"
#include "gui/EngineConnection.h"
#include "gui/GuiManager.h"
#include "misc/FileWatcher.h"
#include "misc/Poly.h"
#include "misc/StringTable.h"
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

struct Options {
  bool headless = false;
  long frames = 0;  // 0: until the window is closed
  std::string screenshot;  // absolute path
};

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
      options.screenshot = argv[++i];
      // Relative to the folder the program was started in, not to the one it moves to.
      if (!options.screenshot.empty() && options.screenshot.front() != '/') {
        char* folder = getcwd(nullptr, 0);
        if (folder != nullptr) options.screenshot = std::string(folder) + "/" + options.screenshot;
        std::free(folder);
      }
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

constexpr std::uint32_t kGameAreaColor = 0xFF203048u;

// The engine application of the sample game until the game layer has its own.
class CSampleApplication : public core::CApplication {
 public:
  explicit CSampleApplication(const Options& options) : m_Options(options) {}

  // The game area in a colour of its own, so that it stands out from the black bars until the
  // game draws its own scenes.
  void Draw(graphics::CRenderer& renderer) override {
    const misc::Vector<int> source = renderer.GetSourceResolution();
    renderer.RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(0.0f, 0.0f, static_cast<float>(source.X),
                                                                     static_cast<float>(source.Y))),
                               graphics::Color(kGameAreaColor));
    CApplication::Draw(renderer);
  }

  bool Update() override {
    const bool result = CApplication::Update();
    if (m_Options.frames > 0 && ++m_Frames > m_Options.frames && !IsQuitRequested()) {
      TakeScreenshot();
      Shutdown();
    }
    return result;
  }

  // Once, when a screenshot was asked for.
  void TakeScreenshot() {
    if (m_Options.screenshot.empty() || m_ScreenshotTaken) return;
    m_ScreenshotTaken = true;
    if (!SaveScreenshot(m_Options.screenshot)) m_Failed = true;
  }

  bool Failed() const { return m_Failed; }

 private:
  const Options& m_Options;
  long m_Frames = 0;
  bool m_ScreenshotTaken = false;
  bool m_Failed = false;
};

// A folder with the game's scripts runs the game; one without runs the engine's sample.
bool HasGameScripts() {
  std::error_code error;
  return std::filesystem::exists(platform::ToOsPath(L"scripts/main.lua"), error);
}

// The game: its start-up, the loading window as the main window, then the main loop.
int RunQuestGame(const Options& options) {
  gui::ConnectToApplication();
  game::RegisterWindowEffects();
  // The host "main" gets the engine's API, then the game's, then the quest engine's.
  game::CApp::AddScriptApi(&game::BindGameApi);
  game::CApp::AddScriptApi(&qe::BindQuestEngineApi);
  game::CApp application;
  application.SetGuiManager(std::make_unique<gui::CGuiManager>());
  core::CStandaloneApplication integration(false, false);
  application.SetSystemIntegration(&integration);
  std::error_code error;
  application.SetStartFolder(platform::Utf8ToWide(std::filesystem::current_path(error).string()));
  long frames = 0;
  bool screenshotFailed = false;
  game::CApp::AddFrameStep([&] {
    if (options.frames <= 0 || ++frames <= options.frames || application.IsQuitRequested()) return;
    if (!options.screenshot.empty() && !SaveScreenshot(options.screenshot)) screenshotFailed = true;
    application.Shutdown();
  });
  const bool ok = application.Init();
  if (ok) {
    platform::SetMessageBoxWindowShown(!options.headless);
    const core::CSettingsGroup& settings = application.GetSettings();
    boost::intrusive_ptr<game::CLoadWindow> loading(new game::CLoadWindow());
    loading->Load(settings.GetChildByAttribute(L"window", L"id", L"loading", true), settings.GetChild(L"GUITemplates"));
    application.SetMainWindow(loading);
    application.Run();
    if (options.frames <= 0 && !options.screenshot.empty() && !SaveScreenshot(options.screenshot)) {
      screenshotFailed = true;
    }
  }
  application.Deinit();
  return ok && !screenshotFailed ? EXIT_SUCCESS : EXIT_FAILURE;
}

int RunGame(const Options& options) {
  if (HasGameScripts()) return RunQuestGame(options);  // the game reads its own string table
  misc::CStringTable::Instance().SetFileName(L"properties/strings.xml");
  gui::ConnectToApplication();
  auto application = std::make_unique<CSampleApplication>(options);
  application->SetGuiManager(std::make_unique<gui::CGuiManager>());
  core::CStandaloneApplication integration(false, false);
  application->SetSystemIntegration(&integration);
  application->LimitFPS(60);
  bool ok = application->Init();
  if (ok) {
    application->GetRenderer()->SetSourceResolution(1024, 768);
    ok = application->ChangeScreenMode(false, true, 1024, 768);
    if (!ok) core::GetLog().LogString(core::Error, L"The first screen mode could not be set");
  }
  if (ok) {
    platform::SetMessageBoxWindowShown(!options.headless);
    application->StartLoading();
    application->Run();
    // A window closed before the frame count was reached still leaves its last picture.
    application->TakeScreenshot();
  }
  application->Deinit();
  ok = ok && !application->Failed();
  application.reset();
  return ok ? EXIT_SUCCESS : EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv) {
  std::setlocale(LC_CTYPE, "C.UTF-8");
  Options options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr, "usage: %s [--headless] [--frames N] [--screenshot F.png]\n", argv[0]);
    return EXIT_FAILURE;
  }
  if (!EnterProgramFolder()) {
    std::fprintf(stderr, "The program's folder cannot be entered.\n");
    return EXIT_FAILURE;
  }
  platform::InstallTerminationSignals();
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
  const int result = RunGame(options);
  platform::SetWindowSystem(nullptr);
  // Ends what SDL keeps for the whole process (its connections to the desktop's services).
  SDL_Quit();
  return result;
}
