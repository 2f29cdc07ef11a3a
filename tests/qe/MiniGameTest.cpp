// The mini-game widget and its script table, with hooks written in Lua.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "bindings/EngineApi.h"
#include "core/SettingsGroup.h"
#include "lua/Lua.h"
#include "qe/minigames/MiniGameWidget.h"
#include "qe/minigames/MiniGamesApi.h"
#include "support/LogCapture.h"

extern "C" {
#include <lua.h>
}

namespace {

using tminigames::CMiniGameWidget;
using WidgetPtr = boost::intrusive_ptr<CMiniGameWidget>;

// Each test gets a new Lua host with the id qe_level, bound to the engine and mini-game APIs, and
// loaded with a table "game" of hooks and the globals child_down and OnLoad. Every hook adds an
// entry to the Lua list calls, so a test can check which hooks ran and in what order.
class MiniGameTest : public testing::Test {
 protected:
  void SetUp() override {
    // Any Lua error goes into errors, so a test can check that nothing failed.
    tarn::lua::CLua::SetErrorObserver([this](const std::string& text) { errors.push_back(text); });
    host = std::make_unique<tarn::lua::CLua>(L"qe_level", false);
    tarn::bindings::BindEngineApi(*host);
    tminigames::BindMiniGamesApi(*host);
    // Down returns the global handled, and Size returns the globals sx and sy, so a test can
    // change what the hooks answer by setting these from Lua.
    ASSERT_TRUE(host->Run(
        "calls = {}\n"
        "game = {}\n"
        "function game.Down(w, pos, button, mods, broadcast) table.insert(calls, 'down ' .. button) return handled end\n"
        "function game.Char(w, ch) table.insert(calls, 'char ' .. ch) return true end\n"
        "function game.Size(w) return tarn.misc.FloatVector(sx, sy) end\n"
        "function game.Action(w, action, sender) table.insert(calls, 'action ' .. tostring(action)) end\n"
        "function game.Update(w) table.insert(calls, 'update') end\n"
        "function child_down() table.insert(calls, 'child') return true end\n"
        "function OnLoad(w) table.insert(calls, 'load') end\n"));
  }
  // The host is destroyed first and the observer cleared last. The observer's lambda captures
  // this, so it must not be left set after the fixture is gone.
  void TearDown() override {
    host.reset();
    tarn::lua::CLua::SetErrorObserver(nullptr);
  }
  // Joins calls with ';' and empties the list, so each check sees only the calls made since the
  // last one.
  std::string Calls() {
    host->Run("__calls = table.concat(calls, ';') calls = {}");
    lua_State* L = host->GetLuaState();
    lua_getglobal(L, "__calls");
    std::string result = lua_tostring(L, -1);
    lua_pop(L, 1);
    return result;
  }
  // Wraps the expression in parentheses and tostring, so any value comes back as text. A run that
  // fails gives the literal "error".
  std::string Eval(const std::string& expression) {
    if (!host->Run("__result = tostring((" + expression + "))")) return "error";
    lua_State* L = host->GetLuaState();
    lua_getglobal(L, "__result");
    std::string result = lua_tostring(L, -1);
    lua_pop(L, 1);
    return result;
  }
  // The group name "game." is put in front of the hook names, so "Down" runs game.Down. Naming the
  // host with an empty load name binds it without running any load hook.
  WidgetPtr ScriptedGame() {
    WidgetPtr widget(new CMiniGameWidget(L"game"));
    widget->SetSize(100, 100);
    widget->SetGroupScriptName("game.");
    widget->SetOnLoadScriptName("", L"qe_level");
    return widget;
  }

  std::unique_ptr<tarn::lua::CLua> host;
  std::vector<std::string> errors;
};

// A press that game.Down handles (handled = true) is never passed on to the children. When Down
// declines, the press goes on to the child, whose handler returns true, so both presses report
// true. RightButton shows up as 1 and LeftButton as 0.
TEST_F(MiniGameTest, HandledPressNeverReachesTheChildren) {
  WidgetPtr game = ScriptedGame();
  WidgetPtr child(new CMiniGameWidget(L"child"));
  child->SetSize(100, 100);
  child->SetOnMouseDownScriptName("child_down");
  child->SetOnLoadScriptName("", L"qe_level");
  game->AddWidget(child);
  game->SetOnMouseDownScriptName("Down");

  host->Run("handled = true");
  EXPECT_TRUE(game->OnMouseDown({10, 10}, CMiniGameWidget::RightButton, 0, false));
  EXPECT_EQ(Calls(), "down 1");
  host->Run("handled = false");
  EXPECT_TRUE(game->OnMouseDown({10, 10}, CMiniGameWidget::LeftButton, 0, false));
  EXPECT_EQ(Calls(), "down 0;child");
}

// A hook does nothing until it has a name and the widget has a script host. Naming a host that
// does not exist turns hooks off again, both OnChar and DoUpdate, and raises no Lua error.
TEST_F(MiniGameTest, HooksAreOffWithoutHostOrName) {
  WidgetPtr game = ScriptedGame();
  EXPECT_FALSE(game->OnChar(L'a', 0, 0, false));  // no name yet
  game->SetOnCharScriptName("Char");
  EXPECT_TRUE(game->OnChar(L'a', 0, 0, false));
  game->SetOnLoadScriptName("", L"no_such_host");
  EXPECT_FALSE(game->OnChar(L'b', 0, 0, false));
  game->DoUpdate();
  EXPECT_EQ(Calls(), "char a");
  EXPECT_TRUE(errors.empty());
}

// The value under "lua" names the host; here the name misspells the existing qe_level, so the host
// stays null and the log says why.
TEST_F(MiniGameTest, LoadSaysWhenItsHostDoesNotExist) {
  tarn::core::CSettingsGroup node(L"minigame_widget"), templates(L"GUITemplates");
  node.AddValue(L"id", L"board");
  node.AddValue(L"lua", L"qe_levle");
  WidgetPtr game(new CMiniGameWidget(L""));
  const std::string log = tarn::graphics::test::CaptureLog([&] { game->Load(node, templates); });
  EXPECT_NE(log.find("\"board\" names the script host \"qe_levle\", which does not exist"), std::string::npos)
      << log;
  EXPECT_EQ(game->GetScriptHost(), nullptr);
}

// The load hook is looked up without the "game." group, so it runs the global OnLoad, and it runs
// once on each call that names it.
TEST_F(MiniGameTest, LoadHookRunsWithoutGroupOncePerCall) {
  WidgetPtr game = ScriptedGame();
  game->SetOnLoadScriptName("OnLoad", L"qe_level");
  EXPECT_EQ(Calls(), "load");
  game->SetOnLoadScriptName("OnLoad", L"qe_level");
  EXPECT_EQ(Calls(), "load");
  EXPECT_EQ(game->GetScriptHost(), host.get());
}

// Negative sizes from the script come out as 0, and positive sizes pass through as they are.
TEST_F(MiniGameTest, PreferredSizeIsAtLeastTheBase) {
  WidgetPtr game = ScriptedGame();
  game->SetOnPreferredSizeScriptName("Size");
  host->Run("sx, sy = -5, -7");
  EXPECT_EQ(game->GetPreferredSize().X, 0.0f);
  EXPECT_EQ(game->GetPreferredSize().Y, 0.0f);
  host->Run("sx, sy = 30, 40");
  EXPECT_EQ(game->GetPreferredSize().X, 30.0f);
  EXPECT_EQ(game->GetPreferredSize().Y, 40.0f);
}

// OnEndGame sends the action end_game to the parent's child-action hook; with no parent it does
// nothing.
TEST_F(MiniGameTest, EndGameReachesTheParentsActionHook) {
  WidgetPtr parent = ScriptedGame();
  parent->SetOnChildActionScriptName("Action");
  WidgetPtr game(new CMiniGameWidget(L"inner"));
  game->OnEndGame();  // no parent: nothing happens
  parent->AddWidget(game);
  game->OnEndGame();
  EXPECT_EQ(Calls(), "action end_game");
  parent->SetOnUpdateScriptName("Update");
  parent->DoUpdate();
  EXPECT_EQ(Calls(), "update");
}

// Each case runs through Eval and is compared as text. The last case names OnLoad, which explains
// the single "load" found afterwards.
TEST_F(MiniGameTest, ScriptTable) {
  ASSERT_TRUE(host->Run("w = tminigames.CMiniGameWidget('w') h = tminigames.CMiniGameWidgetPtrT(w)"));
  const struct {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"w.GetOnMouseUpScriptName()", ""},
      {"(function() w.SetOnMouseUpScriptName('Up') return w.GetOnMouseUpScriptName() end)()", "Up"},
      {"(function() w.SetGameResult(2.5) return w.GetGameResult() end)()", "2.5"},
      {"tminigames.g_MainLua.GetId()", "qe_level"},
      {"tostring(w.GetId())", "w"},
      {"(function() w.SetGroupScriptName('game.') w.SetOnLoadScriptName('OnLoad', 'qe_level') "
       "return w.GetOnLoadScriptName() end)()",
       "OnLoad"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
  EXPECT_EQ(Calls(), "load");
}

// A script that names a host that does not exist gets a widget whose hooks are all off: the call
// says so with its line, as a lookup of a scene does, and is no script error.
TEST_F(MiniGameTest, ScriptNamingNoHostIsTold) {
  const std::string log = tarn::graphics::test::CaptureLog([&] {
    ASSERT_TRUE(
        host->Run("w = tminigames.CMiniGameWidget('w')\nw.SetOnLoadScriptName('OnLoad', 'qe_levle')", "=board"));
    ASSERT_TRUE(host->Run("w.SetOnLoadScriptName('OnLoad', 'qe_level')"));
  });
  EXPECT_NE(log.find("board:2: SetOnLoadScriptName: there is no script host \"qe_levle\""), std::string::npos) << log;
  // The second call names a host that exists, so the log must say nothing about it.
  EXPECT_EQ(log.find("\"qe_level\""), std::string::npos) << log;
  EXPECT_EQ(Calls(), "load");
  EXPECT_TRUE(errors.empty());
}

// The id of this host is not qe_level, so g_MainLua is nil.
TEST(MiniGameApiTest, MainLuaIsNilWithoutTheLevelHost) {
  tarn::lua::CLua host(L"another", false);
  tarn::bindings::BindEngineApi(host);
  tminigames::BindMiniGamesApi(host);
  EXPECT_TRUE(host.Run("assert(tminigames.g_MainLua == nil)"));
}

}  // namespace
