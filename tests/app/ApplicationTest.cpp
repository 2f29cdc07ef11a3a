/*
 * Drives the application through start-up, shutdown, window messages, loading, screen mode changes
 * and drawing, with gtest. Each test's fixture works in a fresh temporary folder, points the
 * runtime and data directories into it and selects a dummy audio driver, so a test sees no game
 * files unless it writes them. TearDown deletes the application before it removes the window
 * system. CGatedResources holds every resource load on a condition variable until Open, which lets
 * a test act while the loader thread is stuck mid-load, and CTestApplication records activations
 * and counts frames.
 */
#include "app/Application.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/ResourceManager.h"
#include "app/StandaloneApplication.h"
#include "core/ScreenMode.h"
#include "graphics/Flash.h"
#include "graphics/Renderer.h"
#include "graphics/ScriptedFlashBackend.h"
#include "misc/Poly.h"
#include "platform/LogSink.h"
#include "platform/video/VideoSystem.h"
#include "platform/window/WindowSystem.h"
#include "sound/AudioManager.h"

namespace tarn::core {
namespace {

using namespace tarn::platform;
namespace fs = std::filesystem;

// A resource manager whose loads wait until the test lets them finish.
class CGatedResources : public CResourceManager {
 public:
  // Records the id and notifies waiters before blocking, so WaitForLoads sees the start while this
  // load still waits for Open.
  void LoadResource(const CSettingsGroup& group) override {
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Loaded.push_back(group.GetValue(L"id"));
    m_Changed.notify_all();
    // The predicate guards against spurious wake-ups; once m_Open is set, every later load passes
    // straight through.
    m_Changed.wait(lock, [&] { return m_Open; });
  }
  void Open() {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Open = true;
    m_Changed.notify_all();
  }
  // Waits until count loads have started.
  void WaitForLoads(std::size_t count) {
    std::unique_lock<std::mutex> lock(m_Lock);
    m_Changed.wait(lock, [&] { return m_Loaded.size() >= count; });
  }
  // Returns a copy taken under the lock, so the test can read it while the loader thread runs.
  std::vector<std::wstring> Loaded() {
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Loaded;
  }

 private:
  std::mutex m_Lock;
  std::condition_variable m_Changed;
  bool m_Open = false;
  std::vector<std::wstring> m_Loaded;
};

class CTestApplication : public CApplication {
 public:
  CTestApplication() = default;
  void OnActivate(bool running) override { activations.push_back(running); }
  bool Update() override {
    // Counting before the base Update makes onFrame see 1, 2, 3 and so on. Because onFrame runs
    // inside the frame, it can start nested loops.
    ++frames;
    if (onFrame) onFrame(frames);
    return CApplication::Update();
  }
  std::vector<bool> activations;
  int frames = 0;
  std::function<void(int)> onFrame;
};

class ApplicationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Previous = fs::current_path();
    // The process id in the folder name keeps test processes that run side by side apart.
    m_Folder = fs::temp_directory_path() / ("tarn-app-" + std::to_string(getpid()));
    fs::create_directories(m_Folder / "runtime");
    fs::create_directories(m_Folder / "data");
    setenv("XDG_RUNTIME_DIR", (m_Folder / "runtime").c_str(), 1);
    setenv("XDG_DATA_HOME", (m_Folder / "data").c_str(), 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    setenv("TARN_LOG_STDERR", "0", 1);  // the trace lines too
    // Relative names such as game.xml and resources.xml resolve inside the test folder.
    fs::current_path(m_Folder);
    // Each test gets a fresh window system and the default resource manager.
    SetWindowSystem(std::make_unique<CWindowSystem>());
    SetResourceManagerFactory(nullptr);
  }
  void TearDown() override {
    // The application goes first, while the window system it used still exists.
    app.reset();
    SetResourceManagerFactory(nullptr);
    SetWindowSystem(nullptr);
    fs::current_path(m_Previous);
    fs::remove_all(m_Folder);
  }

  void WriteFile(const std::string& name, const std::string& text) {
    // Every file gets an XML declaration ahead of the given text.
    std::ofstream(m_Folder / name) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" << text;
  }
  void WriteGameXml() {
    WriteFile("game.xml", "<settings debug=\"2\" company=\"Studio\" product=\"Game\" version=\"105\" />");
  }
  // A started application with its main window (windowed 1024x768).
  void Start() {
    app = std::make_unique<CTestApplication>();
    app->SetSystemIntegration(integration.get());
    // An ASSERT here leaves only this helper; the calling test goes on after a failure.
    ASSERT_TRUE(app->Init());
    ASSERT_TRUE(integration->CreateMainWindow(false, true, 1024, 768));
  }
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
    // Sent straight to the main window's procedure, and the result is returned.
    return GetWindowSystem().SendMessage(integration->GetWindowHandle(), message, wParam, lParam);
  }

  std::unique_ptr<CStandaloneApplication> integration = std::make_unique<CStandaloneApplication>(false, false);
  std::unique_ptr<CTestApplication> app;
  fs::path m_Folder;
  fs::path m_Previous;
};

// The lines of text in their order, as far as each appears after the previous one.
void ExpectInOrder(const std::string& text, const std::vector<std::string>& lines) {
  // Each search starts after the previous match. Example: in "b a b", the lines "a" then "b" pass,
  // because "b" is found again at position 4.
  std::size_t at = 0;
  for (const std::string& line : lines) {
    const std::size_t found = text.find(line, at);
    ASSERT_NE(found, std::string::npos) << "\"" << line << "\" missing or out of order in:\n" << text;
    at = found + line.size();
  }
}

TEST_F(ApplicationTest, StartsReadsItsSettingsAndShutsDownOnce) {
  WriteGameXml();
  // The captured stderr is checked for the start and stop lines at the end of the test.
  testing::internal::CaptureStderr();
  Start();
  EXPECT_EQ(app->GetWindowTitle(), L"Game 1.5");
  EXPECT_EQ(app->GetDebugLevel(), CApplication::DebugLight);
  EXPECT_NE(app->GetRenderer(), nullptr);
  ASSERT_NE(app->GetAudioManager(), nullptr);
  EXPECT_EQ(app->GetAudioManager()->GetDebugLevel(), CApplication::DebugLight);  // the statistics follow game.xml
  // A level set later must reach the audio manager as well.
  app->SetDebugLevel(CApplication::DebugHeavy);  // and a level a script sets later
  EXPECT_EQ(app->GetAudioManager()->GetDebugLevel(), CApplication::DebugHeavy);
  app->SetDebugLevel(CApplication::DebugLight);
  EXPECT_NE(app->GetTimeManager().GetTimer(L"AudioManager"), nullptr);
  EXPECT_TRUE(fs::is_directory(m_Folder / "data" / "Studio" / "Game"));
  // The data folders are made without write permission for others.
  EXPECT_EQ(fs::status(m_Folder / "data" / "Studio").permissions() & fs::perms::others_write, fs::perms::none);
  EXPECT_EQ(GetWindowSystem().GetWindowState(integration->GetWindowHandle())->title, L"Game 1.5");

  // Shutdown only asks; the next ProcessFrame carries it out.
  app->Shutdown();
  EXPECT_FALSE(app->IsShutdown());
  app->ProcessFrame();
  EXPECT_TRUE(app->IsShutdown());
  EXPECT_EQ(app->GetState(), CApplication::StateShuttingDown);
  EXPECT_EQ(integration->GetWindowHandle(), nullptr);
  EXPECT_TRUE(integration->IsQuitting());
  app->Deinit();
  app.reset();
  const std::string log = testing::internal::GetCapturedStderr();
  ExpectInOrder(log, {"Initing...", "Init finished...", "Shutting down...", "Shutdown complete"});
  // A first and last match at the same place means each line was logged exactly once.
  EXPECT_EQ(log.find("Shutting down..."), log.rfind("Shutting down..."));
  EXPECT_EQ(log.find("Shutdown complete"), log.rfind("Shutdown complete"));
}

// A data folder named in bytes that are no UTF-8 cannot be named inside the program: the saves
// go to a folder of another name, and the log says so.
TEST_F(ApplicationTest, ADataFolderThatIsNoUtf8IsSaid) {
  WriteGameXml();
  // The folder name holds a byte that is not valid UTF-8.
  const fs::path latin1 = m_Folder / "caf\xE9";
  fs::create_directories(latin1);
  setenv("XDG_DATA_HOME", latin1.c_str(), 1);
  testing::internal::CaptureStderr();
  Start();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("The data folder (XDG_DATA_HOME, else HOME) is not UTF-8 text: the saves go to"),
            std::string::npos) << log;
}

// The platform layer sits below the log channels: the application gives it the sink that
// hands each of its lines to the channel it names.
TEST_F(ApplicationTest, PlatformLinesReachTheirChannels) {
  // The application is only constructed, not started: the test expects platform lines to reach the
  // log channels from then on.
  app = std::make_unique<CTestApplication>();
  testing::internal::CaptureStderr();
  Log(LogChannel::Graphics, Critical, "drawn nowhere");
  Log(LogChannel::Core, Critical, "heard nothing");
  ExpectInOrder(testing::internal::GetCapturedStderr(), {"[graphics 40] drawn nowhere", "[core 40] heard nothing"});
}

// The loader thread, the mixer, the pacer and the rasteriser's workers may run on any
// processor the process was given.
TEST_F(ApplicationTest, LeavesTheProcessorsAsTheyWere) {
  cpu_set_t before, after;
  ASSERT_EQ(sched_getaffinity(0, sizeof before, &before), 0);
  testing::internal::CaptureStderr();
  Start();
  // The mask is read on a new thread, which inherits the creating thread's affinity, so a change
  // made for the process's threads shows up here.
  std::thread([&after] { sched_getaffinity(0, sizeof after, &after); }).join();
  testing::internal::GetCapturedStderr();
  EXPECT_TRUE(CPU_EQUAL(&before, &after));
}

TEST_F(ApplicationTest, WithoutSettingsTheTitleIsABlankAndZeroVersion) {
  testing::internal::CaptureStderr();
  Start();
  testing::internal::GetCapturedStderr();
  // Without game.xml the title joins an empty product and version 0.0 with a space.
  EXPECT_EQ(app->GetWindowTitle(), L" 0.0");
  EXPECT_EQ(app->GetProduct(), L"");
  EXPECT_EQ(app->GetNotifyMessage(), 0u);
  EXPECT_TRUE(fs::is_empty(m_Folder / "runtime"));
}

TEST_F(ApplicationTest, FailedPlatformLayerStopsStartUpAndShutdownSkipsWhatIsMissing) {
  // Taking the integration's window class before Init makes the platform layer's Init fail, as the
  // expected log line shows.
  GetWindowSystem().RegisterClass(CStandaloneApplication::kWindowClass, [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return 0; }, 0);
  testing::internal::CaptureStderr();
  app = std::make_unique<CTestApplication>();
  app->SetSystemIntegration(integration.get());
  EXPECT_FALSE(app->Init());
  EXPECT_EQ(app->GetRenderer(), nullptr);
  // Deinit still runs and logs both shutdown lines, even though no renderer was made.
  app->Deinit();
  ExpectInOrder(testing::internal::GetCapturedStderr(),
                {"Initing...", "An error occurs while m_SystemIntegration->Init()", "Shutting down...",
                 "Shutdown complete"});
}

TEST_F(ApplicationTest, SecondProcessIsRefusedAndBringsTheFirstForward) {
  WriteGameXml();
  // The second process is forked before the first application starts its threads (a fork
  // of a threaded process may inherit locks that no thread will ever release), and waits
  // until the first instance runs.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  // Flushing before the fork keeps buffered output from being written by both processes.
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(ready[1]);
    char go = 0;
    // The child waits for one byte on the pipe, and exits with 2 if the pipe closes first.
    if (read(ready[0], &go, 1) != 1) _exit(2);
    CStandaloneApplication secondIntegration(false, false);
    auto* second = new CTestApplication();
    second->SetSystemIntegration(&secondIntegration);
    // Exit 0 means the second Init refused to start; exit 1 means it started.
    _exit(second->Init() ? 1 : 0);
  }
  close(ready[0]);
  testing::internal::CaptureStderr();
  Start();
  const HWND window = integration->GetWindowHandle();
  // The window is minimised so the test can see the first instance being brought forward.
  GetWindowSystem().ShowWindow(window, SW_MINIMIZE);
  ASSERT_EQ(write(ready[1], "g", 1), 1);
  close(ready[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the second instance started";
  g_Application = app.get();

  MSG message;
  // The first queued message is the notification posted by the refused second process.
  ASSERT_TRUE(GetWindowSystem().PeekMessage(message));
  EXPECT_EQ(message.message, app->GetNotifyMessage());
  GetWindowSystem().DispatchMessage(message);
  const WindowState state = *GetWindowSystem().GetWindowState(window);
  EXPECT_FALSE(state.minimized);
  EXPECT_TRUE(state.foreground);
  testing::internal::GetCapturedStderr();
}

TEST_F(ApplicationTest, BaseWindowProcedure) {
  testing::internal::CaptureStderr();
  Start();
  testing::internal::GetCapturedStderr();
  // WM_PAINT is filtered out before it reaches the window procedure.
  EXPECT_TRUE(app->FilterMessage(nullptr, WM_PAINT, 0, 0));
  EXPECT_EQ(Send(WM_ERASEBKGND), 1);
  // Called directly with no window, WM_CLOSE returns 0 but quits nothing; only the real window's
  // close below quits.
  EXPECT_EQ(app->WndProc(nullptr, WM_CLOSE, 0, 0), 0);
  EXPECT_FALSE(integration->IsQuitting());
  EXPECT_EQ(Send(WM_CLOSE), 0);
  EXPECT_TRUE(integration->IsQuitting());
  // Ending the session shuts down at once, without waiting for a frame.
  Send(WM_ENDSESSION, 0);
  EXPECT_TRUE(app->IsShutdown());
}

TEST_F(ApplicationTest, MinimisingPausesSoundAndMoviesOnce) {
  graphics::CScriptedFlashBackend movies;
  graphics::SetFlashBackend(&movies);
  movies.AddMovie(L"intro.swf", graphics::ScriptedMovie{});
  testing::internal::CaptureStderr();
  app = std::make_unique<CTestApplication>();
  app->SetSystemIntegration(integration.get());
  ASSERT_TRUE(app->Init());
  app->GetRenderer()->SetSourceResolution(1024, 768);
  ASSERT_TRUE(app->ChangeScreenMode(false, true, 1024, 768));
  {
    graphics::CFlash movie(L"intro.swf", 16, 8, L"");
    ASSERT_EQ(movie.GetState(), graphics::CFlash::Playing);
    // Minimising twice must pause sound and the movie only once.
    Send(WM_SIZE, SIZE_MINIMIZED);
    Send(WM_SIZE, SIZE_MINIMIZED);
    EXPECT_TRUE(app->IsSoundPaused());
    EXPECT_FALSE(app->IsActive());
    EXPECT_EQ(movie.GetState(), graphics::CFlash::Paused);
    // Losing the foreground while minimised adds no second pause.
    Send(WM_ACTIVATEAPP, 0);
    // Restoring resumes at once, even while another program has the foreground; the movie
    // was paused once, so one resume lets it play.
    Send(WM_SIZE, SIZE_RESTORED);
    EXPECT_FALSE(app->IsSoundPaused());
    EXPECT_EQ(movie.GetState(), graphics::CFlash::Playing);
    // Regaining the foreground changes nothing, because the restore has already resumed.
    Send(WM_ACTIVATEAPP, 1);
    EXPECT_FALSE(app->IsSoundPaused());
    EXPECT_EQ(movie.GetState(), graphics::CFlash::Playing);
    Send(WM_ACTIVATEAPP, 0);
    EXPECT_EQ(movie.GetState(), graphics::CFlash::Paused);
    Send(WM_ACTIVATEAPP, 1);
    EXPECT_EQ(movie.GetState(), graphics::CFlash::Playing);
  }
  // Only the four WM_ACTIVATEAPP messages reach OnActivate; the minimise and restore messages do
  // not.
  EXPECT_EQ(app->activations, (std::vector<bool>{false, true, false, true}));
  graphics::SetFlashBackend(nullptr);
  testing::internal::GetCapturedStderr();
}

TEST_F(ApplicationTest, ActivityAndLoadingPause) {
  enum Step { Deactivate, Activate, Minimize, Restore };
  const struct {
    const char* name;
    bool fullscreen;
    std::vector<Step> steps;
    CApplication::State expected;
  } cases[] = {
      {"window keeps loading in the background", false, {Deactivate}, CApplication::StateLoading},
      {"full screen pauses the load", true, {Deactivate}, CApplication::StateLoadPaused},
      {"and resumes it", true, {Deactivate, Activate}, CApplication::StateLoading},
      {"minimised full screen pauses", true, {Minimize}, CApplication::StateLoadPaused},
      {"restored full screen resumes", true, {Minimize, Restore}, CApplication::StateLoading},
      {"still minimised stays paused", true, {Minimize, Deactivate, Activate}, CApplication::StateLoadPaused},
  };
  WriteFile("resources.xml", "<Resources><image id=\"a\"/><image id=\"b\"/></Resources>");
  // Each case builds a new integration and application, and a factory that hands back the gated
  // manager it makes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    CGatedResources* resources = nullptr;
    // The factory stores the manager's pointer when the application makes it, so the test can gate
    // that manager.
    SetResourceManagerFactory([&resources] {
      auto made = std::make_unique<CGatedResources>();
      resources = made.get();
      return made;
    });
    integration = std::make_unique<CStandaloneApplication>(false, false);
    Start();
    app->GetSettings().LoadXml(L"resources.xml");
    // The full-screen cases switch the renderer before loading starts.
    if (c.fullscreen) app->GetRenderer()->InitWindow(true, true, 1024, 768);
    ASSERT_EQ(app->GetRenderer()->IsFullscreen(), c.fullscreen);
    app->StartLoading();
    // Waiting until the loader blocks in the first load makes every step below act mid-load.
    resources->WaitForLoads(1);
    for (const Step step : c.steps) {
      switch (step) {
        case Deactivate: Send(WM_ACTIVATEAPP, 0); break;
        case Activate: Send(WM_ACTIVATEAPP, 1); break;
        case Minimize: Send(WM_SIZE, SIZE_MINIMIZED); break;
        case Restore: Send(WM_SIZE, SIZE_RESTORED); break;
      }
    }
    EXPECT_EQ(app->GetState(), c.expected);
    resources->Open();
    // A resumed load goes on to the second image and ends in StateLoaded.
    if (c.expected == CApplication::StateLoading) {
      resources->WaitForLoads(2);
      while (app->GetState() != CApplication::StateLoaded) std::this_thread::yield();
      // A late pause never turns a finished load back into loading.
      Send(WM_ACTIVATEAPP, 1);
      Send(WM_ACTIVATEAPP, 0);
      EXPECT_EQ(app->GetState(), CApplication::StateLoaded);
    } else {
      // 60 ms gives a paused loader time to start the second load; a single recorded load shows
      // that it did not.
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
      EXPECT_EQ(resources->Loaded().size(), 1u) << "a paused load goes on";
    }
    // Shutdown ends a paused load and joins the loader.
    app->Deinit();
    EXPECT_EQ(app->GetState(), CApplication::StateShuttingDown);
    app.reset();
    testing::internal::GetCapturedStderr();
  }
}

TEST_F(ApplicationTest, ShutdownDuringALoadKeepsTheShutdownState) {
  WriteFile("resources.xml", "<Resources><image id=\"a\"/><image id=\"b\"/></Resources>");
  CGatedResources* resources = nullptr;
  SetResourceManagerFactory([&resources] {
    auto made = std::make_unique<CGatedResources>();
    resources = made.get();
    return made;
  });
  testing::internal::CaptureStderr();
  Start();
  app->GetSettings().LoadXml(L"resources.xml");
  app->StartLoading();
  resources->WaitForLoads(1);
  // The gate opens only after Deinit has set the shutdown state, so the blocked load returns into
  // a shutdown.
  std::thread opener([&] {
    while (app->GetState() != CApplication::StateShuttingDown) std::this_thread::yield();
    resources->Open();
  });
  app->Deinit();
  opener.join();
  EXPECT_EQ(app->GetState(), CApplication::StateShuttingDown);
  // Only the first image was loaded: the second never started.
  EXPECT_EQ(resources->Loaded(), std::vector<std::wstring>{L"a"});
  ExpectInOrder(testing::internal::GetCapturedStderr(), {"Shutting down...", "... end load", "Shutdown complete"});
}

TEST_F(ApplicationTest, LoadGroupsVisitsSoundsResourcesFontsChildrenFirst) {
  WriteFile("a.xml", "<Fonts><font id=\"f\"/></Fonts>");
  WriteFile("b.xml", "<Resources><group id=\"g\"><image id=\"i\"/></group></Resources>");
  WriteFile("c.xml", "<Sounds><sound id=\"s\"/></Sounds>");
  CGatedResources* resources = nullptr;
  SetResourceManagerFactory([&resources] {
    auto made = std::make_unique<CGatedResources>();
    resources = made.get();
    return made;
  });
  testing::internal::CaptureStderr();
  Start();
  resources->Open();
  for (const wchar_t* file : {L"a.xml", L"b.xml", L"c.xml"}) app->GetSettings().LoadXml(file);
  app->Load();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(app->GetState(), CApplication::StateLoaded);
  // Sounds come first, then resources, then fonts; within a group the child i comes before its
  // group g.
  EXPECT_EQ(resources->Loaded(), (std::vector<std::wstring>{L"s", L"i", L"g", L"f"}));
}

TEST_F(ApplicationTest, MainWindowPlacementAndRestyling) {
  testing::internal::CaptureStderr();
  Start();
  testing::internal::GetCapturedStderr();
  CWindowSystem& windows = GetWindowSystem();
  const HWND window = integration->GetWindowHandle();
  // 1024x768 with the fixed frame (1030x797) centred in the 1920x1040 work area.
  WindowState state = *windows.GetWindowState(window);
  EXPECT_EQ(state.style, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX);
  // The frame adds 6 to the width and 29 to the height.
  EXPECT_EQ(state.width, 1030);
  EXPECT_EQ(state.height, 797);
  EXPECT_EQ(state.x, 960 - 515);
  // Both halves are integers: 1040/2 is 520 and 797/2 is 398.
  EXPECT_EQ(state.y, 520 - 398);
  EXPECT_FALSE(state.topmost);

  // Full screen restyles the same window rather than making a new one.
  ASSERT_TRUE(integration->CreateMainWindow(true, true, 1280, 1024));
  state = *windows.GetWindowState(window);
  EXPECT_EQ(integration->GetWindowHandle(), window);
  EXPECT_EQ(state.style, WS_POPUP | WS_VISIBLE);
  EXPECT_TRUE(state.topmost);
  EXPECT_EQ(state.x, 0);
  EXPECT_EQ(state.width, 1280);
  ASSERT_TRUE(integration->CreateMainWindow(false, true, 800, 600));
  EXPECT_FALSE(windows.GetWindowState(window)->topmost);
  // A zero size and an oversized width are both refused, and the window keeps the 800 + 6 width
  // from before.
  EXPECT_FALSE(integration->CreateMainWindow(false, true, 0, 600));
  EXPECT_FALSE(integration->CreateMainWindow(false, true, 4000000000u, 600));
  EXPECT_EQ(windows.GetWindowState(window)->width, 806);
  EXPECT_EQ(CStandaloneApplication(true, false).GetWindowStyle(false), 0x90CF0000u);
}

TEST_F(ApplicationTest, MessageLoopsEndOnQuitAndNestedLoopsOneByOne) {
  testing::internal::CaptureStderr();
  Start();
  testing::internal::GetCapturedStderr();
  std::vector<std::string> trace;
  // Frame 2 enters a nested loop, frame 4 ends it, and frame 6 posts the close, so 6 frames run in
  // all.
  app->onFrame = [&](int frame) {
    if (frame == 2) {
      trace.push_back("nested");
      integration->RunNestedLoop();
      trace.push_back("nested ended");
    } else if (frame == 4) {
      integration->EndNestedLoop();
    } else if (frame == 6) {
      // A closed window quits every loop; queued messages before it are still handled.
      GetWindowSystem().PostMessage(integration->GetWindowHandle(), WM_CLOSE, 0, 0);
    }
  };
  app->Run();
  EXPECT_EQ(trace, (std::vector<std::string>{"nested", "nested ended"}));
  EXPECT_EQ(app->frames, 6);
  // A close quits the loops but does not shut the application down.
  EXPECT_FALSE(app->IsShutdown());
}

TEST_F(ApplicationTest, CancelledScreenModeChangeCreatesNoWindowAndResumesTime) {
  // Refuses every mode change and records the size that was asked for.
  struct CRefusing : CTestApplication {
    bool CanChangeScreenMode(bool fullscreen, bool bpp32, unsigned width, unsigned height) override {
      requests.push_back({static_cast<int>(width), static_cast<int>(height), fullscreen});
      return false;
    }
    std::vector<ModeSize> requests;
  };
  testing::internal::CaptureStderr();
  auto* refusing = new CRefusing();
  app.reset(refusing);
  app->SetSystemIntegration(integration.get());
  ASSERT_TRUE(app->Init());
  app->GetRenderer()->SetSourceResolution(1024, 768);
  // An 800x600 work area makes the window shrink from the requested 1024x768.
  GetWindowSystem().SetWorkArea(RECT{0, 0, 800, 600});
  EXPECT_FALSE(app->ChangeScreenMode(false, true, 1024, 768));
  EXPECT_EQ(integration->GetWindowHandle(), nullptr);
  ASSERT_EQ(refusing->requests.size(), 1u);
  // Shrunk into 800x600 less the frame and margin; 779x556 is within 0.1 of 4:3, and the
  // aspect correction would make it taller than the work area allows.
  EXPECT_EQ(refusing->requests[0].Width, 779);
  EXPECT_EQ(refusing->requests[0].Height, 556);
  // A 20x20 work area leaves no room once the frame is taken off, so CanChangeScreenMode is never
  // called.
  GetWindowSystem().SetWorkArea(RECT{0, 0, 20, 20});
  EXPECT_FALSE(app->ChangeScreenMode(false, true, 1024, 768));
  EXPECT_EQ(refusing->requests.size(), 1u) << "a size of 0 or less abandons the change";
  // Time runs again after the attempt.
  CTimer* timer = app->GetTimeManager().AttachTimer(L"probe", nullptr);
  const float before = timer->GetTime();
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  app->GetTimeManager().Update();
  EXPECT_GT(timer->GetTime(), before);
  testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace tarn::core

namespace tarn::core {
namespace {

TEST_F(ApplicationTest, WiderWindowGetsBlackBarsBesideTheGameArea) {
  struct CPainting : CTestApplication {
    // Paints well past the game area, so only the bars can make the sides black.
    void Draw(graphics::CRenderer& renderer) override {
      renderer.RenderFilledPoly4(misc::Poly4FromRect(misc::Rect<float>(-600.0f, -600.0f, 2400.0f, 2000.0f)),
                                 graphics::Color(255, 255, 255, 255));
    }
  };
  testing::internal::CaptureStderr();
  app.reset(new CPainting());
  app->SetSystemIntegration(integration.get());
  ASSERT_TRUE(app->Init());
  app->GetRenderer()->SetSourceResolution(1024, 768);
  // A 1024x768 game in a 1280x768 window leaves bars of 128 pixels on each side.
  ASSERT_TRUE(app->ChangeScreenMode(false, true, 1280, 768));
  platform::video::KeepPresentedFrames(true);
  app->RenderFrame();
  testing::internal::GetCapturedStderr();
  const platform::video::Frame frame = platform::video::LastPresentedFrame();
  ASSERT_EQ(frame.width, 1280u);
  ASSERT_EQ(frame.height, 768u);
  // Only the low 24 bits of each pixel are compared.
  const auto pixel = [&](int x, int y) { return frame.pixels[static_cast<std::size_t>(y) * frame.width + x] & 0xFFFFFFu; };
  // The game area spans x 128 to 1151; pixels 127 and 1153 fall in the bars, and 129 and 1151 fall
  // inside the game area.
  EXPECT_EQ(pixel(5, 384), 0u);
  EXPECT_EQ(pixel(127, 10), 0u);
  EXPECT_EQ(pixel(129, 10), 0xFFFFFFu);
  EXPECT_EQ(pixel(640, 384), 0xFFFFFFu);
  EXPECT_EQ(pixel(1151, 700), 0xFFFFFFu);
  EXPECT_EQ(pixel(1153, 700), 0u);
  EXPECT_EQ(pixel(1279, 767), 0u);
}

}  // namespace
}  // namespace tarn::core

namespace tarn::core {
namespace {

struct CRecordingGui : IGuiManager {
  // Records the game area given in each viewport; the scale is ignored.
  void SetViewport(const misc::Rect<float>& active, const misc::Vector<float>& scale) override {
    viewports.push_back(active);
  }
  void ResizeMainWindow(float width, float height) override { sizes.push_back({width, height}); }
  void HandleMessage(HWND, UINT message, WPARAM, LPARAM) override { messages.push_back(message); }
  std::vector<misc::Rect<float>> viewports;
  std::vector<misc::Vector<float>> sizes;
  std::vector<UINT> messages;
};

struct CCountingCursor : ICursorManager {
  void Apply() override { ++applied; }
  int applied = 0;
};

TEST_F(ApplicationTest, ScreenModeChangesBetweenWindowAndFullScreen) {
  // The display offers 1024x768 only at 16 bits, plus 800x600 and 1280x1024 at 32 bits.
  platform::video::SetHeadlessDisplayModes({{1024, 768, 16, 60}, {800, 600, 32, 60}, {1280, 1024, 32, 60}});
  testing::internal::CaptureStderr();
  app = std::make_unique<CTestApplication>();
  app->SetSystemIntegration(integration.get());
  ASSERT_TRUE(app->Init());
  auto* gui = new CRecordingGui();
  app->SetGuiManager(std::unique_ptr<IGuiManager>(gui));
  graphics::CRenderer& renderer = *app->GetRenderer();
  renderer.SetSourceResolution(1024, 768);
  CWindowSystem& windows = GetWindowSystem();

  EXPECT_TRUE(app->ChangeScreenMode(false, true, 1024, 768));
  const HWND window = integration->GetWindowHandle();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(renderer.GetWidth(), 1024);
  // Applying the mode in effect succeeds (the options window re-applies what it shows).
  EXPECT_TRUE(app->ChangeScreenMode(false, true, 1024, 768)) << "the mode in effect";
  EXPECT_EQ(renderer.GetWidth(), 1024);

  const struct {
    unsigned width, height;
    bool bpp32;
    int expectedWidth, expectedHeight;
    bool expected32;
  } fullscreen[] = {
      {1024, 768, true, 1024, 768, false},     // only listed in 16 bits
      {1600, 1200, false, 1280, 1024, true},   // not listed: the last mode
      {800, 600, true, 800, 600, true},
      {0, 0, false, 1280, 1024, true},         // the desktop (1920x1080) is not listed either
  };
  for (const auto& c : fullscreen) {
    SCOPED_TRACE(c.width);
    // Every request succeeds, even when another mode from the list is used instead.
    EXPECT_TRUE(app->ChangeScreenMode(true, c.bpp32, c.width, c.height));
    EXPECT_TRUE(renderer.IsFullscreen());
    EXPECT_EQ(renderer.GetWidth(), c.expectedWidth);
    EXPECT_EQ(renderer.GetHeight(), c.expectedHeight);
    EXPECT_EQ(renderer.Is32BPP(), c.expected32);
    const WindowState state = *windows.GetWindowState(window);
    EXPECT_EQ(state.style, WS_POPUP | WS_VISIBLE);
    EXPECT_TRUE(state.topmost);
    EXPECT_EQ(state.width, c.expectedWidth);
  }
  EXPECT_TRUE(app->ChangeScreenMode(false, true, 1280, 768));
  EXPECT_FALSE(renderer.IsFullscreen());
  EXPECT_FALSE(windows.GetWindowState(window)->topmost);
  // The GUI learns the game area, here with bars of 128 pixels at the sides.
  ASSERT_FALSE(gui->viewports.empty());
  // The game area starts after the 128-pixel bar and keeps the game's size.
  EXPECT_EQ(gui->viewports.back(), misc::Rect<float>(128.0f, 0.0f, 1024.0f, 768.0f));
  // The list is cleared so later tests see no display modes set.
  platform::video::SetHeadlessDisplayModes({});
  testing::internal::GetCapturedStderr();
}

TEST_F(ApplicationTest, FullScreenWithoutAnyModeOpensAWindowOfTheGameSize) {
  // A display with portrait modes only: the renderer keeps none of them.
  platform::video::SetHeadlessDisplayModes({{600, 800, 32, 60}});
  testing::internal::CaptureStderr();
  app = std::make_unique<CTestApplication>();
  app->SetSystemIntegration(integration.get());
  ASSERT_TRUE(app->Init());
  graphics::CRenderer& renderer = *app->GetRenderer();
  renderer.SetSourceResolution(800, 600);
  // The first request (the saved full-screen option) still gives the player a window.
  EXPECT_FALSE(app->ChangeScreenMode(true, true, 0, 0));
  ASSERT_NE(integration->GetWindowHandle(), nullptr);
  EXPECT_FALSE(renderer.IsFullscreen());
  EXPECT_EQ(renderer.GetWidth(), 800);
  EXPECT_EQ(renderer.GetHeight(), 600);
  // With a window there, a refused request leaves it as it is.
  EXPECT_FALSE(app->ChangeScreenMode(true, true, 0, 0));
  EXPECT_FALSE(renderer.IsFullscreen());
  EXPECT_EQ(renderer.GetWidth(), 800);
  platform::video::SetHeadlessDisplayModes({});
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("the game opens in a window of 800x600"), std::string::npos) << log;

  // On a portrait screen the window is made smaller than the game to fit, and the log names the
  // size it got.
  platform::video::SetHeadlessDisplayModes({{600, 800, 32, 60}});
  GetWindowSystem().SetWorkArea(RECT{0, 0, 600, 800});
  testing::internal::CaptureStderr();
  app = std::make_unique<CTestApplication>();
  integration = std::make_unique<CStandaloneApplication>(false, false);
  app->SetSystemIntegration(integration.get());
  ASSERT_TRUE(app->Init());
  app->GetRenderer()->SetSourceResolution(1024, 768);
  EXPECT_FALSE(app->ChangeScreenMode(true, true, 0, 0));
  const std::string fitted = std::to_string(app->GetRenderer()->GetWidth()) + "x" +
                             std::to_string(app->GetRenderer()->GetHeight());
  EXPECT_LT(app->GetRenderer()->GetWidth(), 600);
  platform::video::SetHeadlessDisplayModes({});
  log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("the game opens in a window of " + fitted), std::string::npos) << log;
  // The log never names the requested 1024x768.
  EXPECT_EQ(log.find("1024x768"), std::string::npos) << log;
}

TEST_F(ApplicationTest, CursorIsClippedToTheGameAreaAndAppliedOverTheClientArea) {
  testing::internal::CaptureStderr();
  app = std::make_unique<CTestApplication>();
  app->SetSystemIntegration(integration.get());
  ASSERT_TRUE(app->Init());
  auto* cursor = new CCountingCursor();
  SetCursorManager(std::unique_ptr<ICursorManager>(cursor));
  app->GetRenderer()->SetSourceResolution(1024, 768);
  ASSERT_TRUE(app->ChangeScreenMode(false, true, 1280, 768));
  CWindowSystem& windows = GetWindowSystem();
  const HWND window = integration->GetWindowHandle();

  // The game's rectangle is moved by the 128-pixel bar before it is turned into screen
  // coordinates.
  app->SetCursorClip(true, misc::Rect<int>(0, 0, 1024, 768));
  POINT topLeft{128, 0};
  POINT bottomRight{1152, 768};
  windows.ClientToScreen(window, topLeft);
  windows.ClientToScreen(window, bottomRight);
  ASSERT_TRUE(windows.GetCursorClip());
  EXPECT_EQ(windows.GetCursorClip()->left, topLeft.x);
  EXPECT_EQ(windows.GetCursorClip()->top, topLeft.y);
  EXPECT_EQ(windows.GetCursorClip()->right, bottomRight.x);
  EXPECT_EQ(windows.GetCursorClip()->bottom, bottomRight.y);
  // Losing the foreground releases the clip; coming back applies it again.
  Send(WM_ACTIVATEAPP, 0);
  EXPECT_FALSE(windows.GetCursorClip());
  Send(WM_ACTIVATEAPP, 1);
  EXPECT_TRUE(windows.GetCursorClip());
  app->SetCursorClip(false, misc::Rect<int>());
  EXPECT_FALSE(windows.GetCursorClip());

  // With the cursor over the client area, the frame applies the cursor once.
  windows.SetCursorPos(topLeft.x + 10, topLeft.y + 10);
  app->ProcessFrame();
  EXPECT_EQ(cursor->applied, 1);
  // With the cursor outside the window, the next frame does not apply it again, so the count stays
  // 1.
  windows.SetCursorPos(bottomRight.x + 200, bottomRight.y);
  app->ProcessFrame();
  EXPECT_EQ(cursor->applied, 1);
  SetCursorManager(nullptr);
  testing::internal::GetCapturedStderr();
}

TEST_F(ApplicationTest, InactiveLoadedProgramDoesNotUpdateAndOnlyButtonReleasesReachTheGui) {
  testing::internal::CaptureStderr();
  Start();
  auto* gui = new CRecordingGui();
  app->SetGuiManager(std::unique_ptr<IGuiManager>(gui));
  app->ProcessFrame();
  EXPECT_EQ(app->frames, 1);
  Send(WM_MOUSEMOVE);
  Send(WM_LBUTTONDOWN);
  // Before deactivation the move and the button press reach the GUI.
  Send(WM_ACTIVATEAPP, 0);
  // A button held while the focus went elsewhere is let go there: its release ends the drag.
  for (const UINT message : {WM_MOUSEMOVE, WM_KEYDOWN, WM_CHAR, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONUP,
                             WM_MBUTTONUP, WM_MOUSEWHEEL, WM_KEYUP}) {
    Send(message);
  }
  // An inactive application skips Update, so the frame count stays 1.
  app->ProcessFrame();
  EXPECT_EQ(app->frames, 1);
  // After deactivation only the three button releases get through.
  EXPECT_EQ(gui->messages, (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP}));
  testing::internal::GetCapturedStderr();
}

TEST_F(ApplicationTest, ResizableWindowFollowsItsFrameWithoutBars) {
  integration = std::make_unique<CStandaloneApplication>(true, false);
  testing::internal::CaptureStderr();
  app = std::make_unique<CTestApplication>();
  app->SetSystemIntegration(integration.get());
  ASSERT_TRUE(app->Init());
  auto* gui = new CRecordingGui();
  app->SetGuiManager(std::unique_ptr<IGuiManager>(gui));
  graphics::CRenderer& renderer = *app->GetRenderer();
  renderer.SetSourceResolution(1024, 768);
  ASSERT_TRUE(app->ChangeScreenMode(false, true, 1024, 768));
  const HWND window = integration->GetWindowHandle();
  // The outer size is the one that gives a 900x500 client area with the resizable style.
  const RECT outer = CWindowSystem::AdjustWindowRect(RECT{0, 0, 900, 500}, integration->GetWindowStyle(false));
  GetWindowSystem().SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                                 SWP_NOMOVE);
  EXPECT_EQ(Send(WM_SIZE, SIZE_RESTORED, MakeLParam(900, 500)), 0);
  EXPECT_EQ(renderer.GetWidth(), 900);
  // The game area follows the window exactly, with offset 0 and so no bars.
  EXPECT_EQ(renderer.GetSourceResolution(), misc::Vector<int>(900, 500));
  EXPECT_EQ(renderer.GetOffset(), misc::Vector<float>(0.0f, 0.0f));
  ASSERT_EQ(gui->sizes.size(), 1u);
  EXPECT_EQ(gui->sizes[0], misc::Vector<float>(900.0f, 500.0f));
  // A fixed layout leaves size changes alone.
  CStandaloneApplication fixed(true, true);
  // A fixed-layout integration returns 0 for WM_SIZE, and the GUI gets no new size.
  EXPECT_EQ(fixed.WindowProc(window, WM_SIZE, 0, 0), 0);
  EXPECT_EQ(gui->sizes.size(), 1u);
  testing::internal::GetCapturedStderr();
}

}  // namespace
}  // namespace tarn::core
