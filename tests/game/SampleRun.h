#pragma once
// The sample game played in the test's own process, as `game --headless --replay` plays it: the
// services of a headless run (time moves one frame period a frame, resources load between
// frames), the loading window first, then the replay's input at its frames. Before each frame
// the test may look at the game through its script hosts, which a separate program would hide.
// One run at a time; the game's singletons stay for the process, as they do in the program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/StandaloneApplication.h"
#include "core/FpsLimiter.h"
#include "core/SettingsGroup.h"
#include "game/App.h"
#include "game/GameApi.h"
#include "game/LoadWindow.h"
#include "game/Replay.h"
#include "game/WindowEffects.h"
#include "gui/EngineConnection.h"
#include "gui/GuiManager.h"
#include "lua/Lua.h"
#include "misc/FileWatcher.h"
#include "platform/Services.h"
#include "platform/Switches.h"
#include "qe/QuestEngineApi.h"

namespace game::test {

namespace fs = std::filesystem;

class CSampleRun {
 public:
  // The sample game folder beside the test program; empty when it is not built.
  static fs::path Folder() {
    const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path() / "sample-game";
    return fs::exists(folder / "scripts" / "main.lua") ? folder : fs::path();
  }

  // The player's data folder (the data home of the run) is home.
  explicit CSampleRun(fs::path home) : m_Home(std::move(home)) {
    fs::create_directories(m_Home / "runtime");
    setenv("XDG_DATA_HOME", m_Home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (m_Home / "runtime").c_str(), 1);
    setenv("TARN_AUDIO_OUTPUT", "null", 1);
  }

  // The game's saves folder and the folder of its hint files.
  fs::path Saves() const { return m_Home / "Tarn Sample Studio" / "Tarn Sample Game" / "saves"; }
  fs::path Hints() const { return Saves().parent_path() / "hints"; }

  // Plays the replay text from the game's start until its `quit` (or until the game quits);
  // onFrame(frame) runs as each frame begins, before that frame's input and update.
  void Play(const std::string& replay, const std::function<void(long frame)>& onFrame) {
    std::string error;
    ASSERT_TRUE(m_Replay.Parse(replay, fs::current_path().string(), error)) << error;
    const fs::path previous = fs::current_path();
    fs::current_path(Folder());
    tarn::misc::CFileWatcher::SetWatchingDisabled(true);
    tarn::platform::ServiceChoice services = tarn::platform::ServiceChoice::Headless();
    services.keepFrames = false;
    ASSERT_TRUE(tarn::platform::InstallServices(services));
    tarn::core::CFpsLimiter::Instance().SetSteppedClock(tarn::platform::GetSteppedClock(), false);
    PrepareProcess();
    s_Current = this;
    m_OnFrame = onFrame;
    {
      CApp application;
      application.SetSynchronousLoading(true);
      application.SetGuiManager(std::make_unique<tarn::gui::CGuiManager>());
      tarn::core::CStandaloneApplication integration(false, false);
      application.SetSystemIntegration(&integration);
      m_App = &application;
      m_Window = nullptr;
      if (application.Init()) {
        const tarn::core::CSettingsGroup& settings = application.GetSettings();
        boost::intrusive_ptr<CLoadWindow> loading(new CLoadWindow());
        loading->Load(settings.GetChildByAttribute(L"window", L"id", L"loading", true),
                      settings.GetChild(L"GUITemplates"));
        application.SetMainWindow(loading);
        m_Window = integration.GetWindowHandle();
        std::vector<CReplay::Shot> shots;
        bool quit = false;
        m_Replay.Play(0, m_Window, shots, quit);
        application.Run();
      }
      application.Deinit();
      m_App = nullptr;
    }
    s_Current = nullptr;
    tarn::platform::EndServices();
    fs::current_path(previous);
  }

  // The value of a Lua expression in a host as text; empty when the host is missing.
  static std::string Ask(const wchar_t* host, const std::string& expression) {
    tarn::lua::CLua* lua = tarn::lua::CLua::GetLua(host);
    if (!lua || !lua->Run("function __TestAsk() return tostring(" + expression + ") end")) return std::string();
    return lua->CallLuaFunction<std::string>("__TestAsk");
  }
  static bool Run(const wchar_t* host, const std::string& chunk) {
    tarn::lua::CLua* lua = tarn::lua::CLua::GetLua(host);
    return lua && lua->Run(chunk);
  }

  long Frame() const { return m_Frame; }

 private:
  // What the program sets up once before its application: the GUI's hold on the engine, the
  // window effects, the script APIs of the host "main" and the step that plays the replay.
  static void PrepareProcess() {
    static const bool prepared = [] {
      tarn::gui::ConnectToApplication();
      RegisterWindowEffects();
      CApp::AddScriptApi(&BindGameApi);
      CApp::AddScriptApi(&qe::BindQuestEngineApi);
      CApp::AddFrameStep([] {
        if (s_Current) s_Current->Step();
      });
      return true;
    }();
    (void)prepared;
  }

  void Step() {
    ++m_Frame;
    if (m_App->IsQuitRequested()) return;
    if (m_OnFrame) m_OnFrame(m_Frame);
    std::vector<CReplay::Shot> shots;
    bool quit = false;
    m_Replay.Play(m_Frame, m_Window, shots, quit);
    if (quit) m_App->Shutdown();
  }

  static inline CSampleRun* s_Current = nullptr;
  fs::path m_Home;
  CReplay m_Replay;
  std::function<void(long)> m_OnFrame;
  CApp* m_App = nullptr;
  tarn::platform::HWND m_Window = nullptr;
  long m_Frame = 0;
};

// A level's hint file: per state the scenes open, whether the level is complete there, one byte
// per object (its flags, and 128 when it lies in the objects box) and the states its clicks lead
// to (little-endian: state size, node count; per node its scene mask, the complete flag, the
// state bytes and its edges of 9 bytes, the target at bytes 5-6).
struct HintGraph {
  struct Node {
    std::uint8_t scenes = 0;
    bool complete = false;
    std::string bytes;
    std::vector<int> targets;
  };
  std::vector<Node> nodes;
};

inline bool ReadHintGraph(const fs::path& path, HintGraph& graph) {
  std::ifstream file(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::size_t at = 0;
  const auto take = [&](int size) {
    unsigned value = 0;
    for (int i = 0; i < size && at < bytes.size(); ++i)
      value |= static_cast<unsigned>(static_cast<unsigned char>(bytes[at++])) << (8 * i);
    return value;
  };
  const unsigned stateSize = take(4), count = take(4);
  for (unsigned index = 0; index < count && at < bytes.size(); ++index) {
    HintGraph::Node& node = graph.nodes.emplace_back();
    node.scenes = static_cast<std::uint8_t>(take(1));
    node.complete = take(1) != 0;
    node.bytes = bytes.substr(at, stateSize);
    at += stateSize;
    for (unsigned edge = take(2); edge > 0; --edge) {
      at += 5;  // type, object, with
      node.targets.push_back(static_cast<int>(take(2)));
      at += 2;  // taken
    }
  }
  return !bytes.empty() && at == bytes.size() && graph.nodes.size() == count;
}

}  // namespace game::test
