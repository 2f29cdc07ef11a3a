// The sample game's screens keep the places their authors gave them when they are laid out:
// after a resize of a window whose layout follows its frame (the same layout a tab panel shown
// or a script's UpdateLayout runs), every control of every window of properties/gui.xml, and
// of the achievement toast, stands at its x and y and keeps its size. The game itself runs in
// a fixed-size window, which keeps its layout when resized; authors who copy the sample may not.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/StandaloneApplication.h"
#include "game/App.h"
#include "game/GameApi.h"
#include "game/WindowEffects.h"
#include "gui/EngineConnection.h"
#include "gui/GuiManager.h"
#include "gui/Widget.h"
#include "gui/Window.h"
#include "lua/Lua.h"
#include "misc/FileWatcher.h"
#include "platform/Switches.h"
#include "platform/Text.h"
#include "platform/window/WindowSystem.h"
#include "qe/QuestEngineApi.h"

namespace {

namespace fs = std::filesystem;
using namespace tarn;

bool IsLayoutElement(const core::CSettingsGroup& node) {
  const std::wstring& name = node.GetId();
  return name == L"named_object" || name == L"insets" || name == L"vbox" || name == L"hbox" || name == L"spacer";
}

// The controls a node lists, in the order of the file.
std::vector<const core::CSettingsGroup*> Controls(const core::CSettingsGroup& node) {
  std::vector<const core::CSettingsGroup*> controls;
  for (const core::CSettingsGroup* child = node.GetFirstChildRef(); child; child = child->GetNextSiblingRef())
    if (!IsLayoutElement(*child)) controls.push_back(child);
  return controls;
}

// The controls in a widget in the order they were added (of equal layers the newest comes
// first), without a window's background, which follows the window's size.
std::vector<gui::CWidget*> Children(gui::CBaseWidget& widget) {
  const auto* window = dynamic_cast<gui::CWindow*>(&widget);
  std::vector<gui::CWidget*> children;
  for (auto it = widget.GetWidgets(); !it.IsEnd(); it.Next()) {
    if (!window || it.Get() != window->GetBackground()) children.insert(children.begin(), it.Get().get());
  }
  return children;
}

struct Place {
  misc::FloatVector offset, size;
};

// Every control below the widget, depth first.
void Places(gui::CBaseWidget& widget, std::vector<Place>& places) {
  for (gui::CWidget* child : Children(widget)) {
    places.push_back({child->GetOffset(), child->GetSize()});
    Places(*child, places);
  }
}

// The controls of the node stand where its x and y put them (for the nested ones of a node that lists controls).
void ExpectAuthored(gui::CBaseWidget& widget, const core::CSettingsGroup& node, const std::string& where) {
  const auto controls = Controls(node);
  if (controls.empty()) return;
  const auto children = Children(widget);
  ASSERT_EQ(children.size(), controls.size()) << where;
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const std::string what = where + " > " + platform::WideToUtf8(controls[i]->GetId()) + " " + std::to_string(i);
    const misc::FloatVector authored(controls[i]->GetFloat(L"x"), controls[i]->GetFloat(L"y"));
    EXPECT_EQ(children[i]->GetOffset(), authored) << what;
    ExpectAuthored(*children[i], *controls[i], what);
  }
}

class SampleScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const fs::path folder = fs::read_symlink("/proc/self/exe").parent_path() / "sample-game";
    if (!fs::exists(folder / "scripts" / "main.lua")) GTEST_SKIP() << "the sample game folder is not built: " << folder;
    const char* root = tarn::platform::ReadSwitch(tarn::platform::Switch::TestRoot);
    m_Home = (root ? fs::path(root) : fs::temp_directory_path()) / ("screens-" + std::to_string(getpid()));
    fs::create_directories(m_Home / "runtime");
    setenv("XDG_DATA_HOME", m_Home.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (m_Home / "runtime").c_str(), 1);
    setenv("TARN_AUDIO_OUTPUT", "null", 1);
    m_Previous = fs::current_path();
    fs::current_path(folder);
    misc::CFileWatcher::SetWatchingDisabled(true);
    gui::ConnectToApplication();
    game::RegisterWindowEffects();
    game::CApp::AddScriptApi(&game::BindGameApi);
    game::CApp::AddScriptApi(&qe::BindQuestEngineApi);
    m_App = std::make_unique<game::CApp>();
    m_App->SetSynchronousLoading(true);
    auto manager = std::make_unique<gui::CGuiManager>();
    m_Gui = manager.get();
    m_App->SetGuiManager(std::move(manager));
    m_App->SetSystemIntegration(&m_Integration);
    ASSERT_TRUE(m_App->Init());
    m_App->Load();
    m_App->RunGame();
    m_Main = lua::CLua::GetLua(L"main");
    ASSERT_NE(m_Main, nullptr);
    ASSERT_TRUE(m_Main->Run("Game.Profiles().CreateProfile('Mira', true)"));
  }
  void TearDown() override {
    if (m_App) m_App->Deinit();
    m_App.reset();
    if (!m_Previous.empty()) fs::current_path(m_Previous);
    if (!m_Home.empty()) fs::remove_all(m_Home);
  }

  // What the player does to the window's frame: the client area becomes width x height.
  void Resize(int width, int height) {
    using namespace platform;
    const HWND window = m_Integration.GetWindowHandle();
    const RECT outer = CWindowSystem::AdjustWindowRect(RECT{0, 0, width, height}, m_Integration.GetWindowStyle(false));
    GetWindowSystem().SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                                   SWP_NOMOVE);
    GetWindowSystem().SendMessage(window, WM_SIZE, SIZE_RESTORED, MakeLParam(width, height));
  }

  // Runs a script of the host "main"; the screen it shows is the main window from the next update.
  void Run(const std::string& script) {
    ASSERT_TRUE(m_Main->Run(script)) << script;
    m_Gui->Update();
  }
  gui::CBaseWidget& Screen() { return *m_Gui->GetMainWindow(); }
  const core::CSettingsGroup& Gui() { return m_App->GetSettings().GetChild(L"GUI"); }

  // Resizes the window; every control of the screen keeps its place and size.
  void ExpectKeptByAResize(const std::string& where) {
    std::vector<Place> before, after;
    Places(Screen(), before);
    m_Wide = !m_Wide;
    Resize(m_Wide ? 1280 : 800, m_Wide ? 960 : 600);
    ASSERT_EQ(Screen().GetSize().X, m_Wide ? 1280 : 800) << "the layout does not follow the frame";
    Places(Screen(), after);
    ASSERT_EQ(after.size(), before.size()) << where;
    for (std::size_t i = 0; i < after.size(); ++i) {
      EXPECT_EQ(after[i].offset, before[i].offset) << where << ": control " << i << " moved";
      EXPECT_EQ(after[i].size, before[i].size) << where << ": control " << i << " changed its size";
    }
  }

  // A window whose layout follows its frame.
  core::CStandaloneApplication m_Integration{true, false};
  std::unique_ptr<game::CApp> m_App;
  gui::CGuiManager* m_Gui = nullptr;
  lua::CLua* m_Main = nullptr;
  fs::path m_Home, m_Previous;
  bool m_Wide = false;
};

TEST_F(SampleScreensTest, AResizeKeepsEveryScreenAsAuthored) {
  // Every window, each shown as the screen in turn.
  for (const core::CSettingsGroup* window = Gui().GetFirstChildRef(); window; window = window->GetNextSiblingRef()) {
    if (window->GetId() != L"window") continue;
    const std::string id = platform::WideToUtf8(window->GetString(L"id"));
    Run("Game.ShowScreen(Game.LoadWindow('" + id + "'))");
    ExpectAuthored(Screen(), *window, id);
    ExpectKeptByAResize(id);
    ExpectAuthored(Screen(), *window, id);
  }
  // The level screen as Play shows it, with an achievement just earned over it.
  Run("Level.Start('study', false)");
  Run("Toast.Show(game.g_Achievements.Instance().GetAchievementSettings('first_night'))");
  const core::CSettingsGroup& toast = Gui().GetChildByAttribute(L"image_widget", L"id", L"toast");
  gui::CWidget* shown = Screen().GetWidget(L"toast", false).get();
  ASSERT_NE(shown, nullptr);
  ExpectAuthored(*shown, toast, "toast");
  ExpectKeptByAResize("level with the toast");
  ExpectAuthored(*shown, toast, "toast");
}

}  // namespace
