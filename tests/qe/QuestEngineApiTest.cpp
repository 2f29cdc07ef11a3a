// The "qe" script table and the level start, driven by real Lua scripts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "bindings/EngineApi.h"
#include "lua/Lua.h"
#include "qe/Level.h"
#include "qe/LuaThreadManager.h"
#include "qe/QuestEngineApi.h"
#include "support/LogCapture.h"

extern "C" {
#include <lua.h>
}

namespace {

// Each test runs in a private temp folder that is also the current directory, so the relative path
// scripts/game_engine/quest.lua resolves inside it. Hosts are owned here and errors reported by
// CLua are collected in order for the test to inspect.
class QuestApiTest : public testing::Test {
 protected:
  void SetUp() override {
    // The observer captures this, so TearDown must remove it before the fixture is destroyed;
    // tests clear and then read errors to see whether a single run reported anything.
    tarn::lua::CLua::SetErrorObserver([this](const std::string& text) { errors.push_back(text); });
    // The process id keeps the folders of concurrently running test processes apart; within one
    // process, each test removes its own folder in TearDown.
    folder = std::filesystem::temp_directory_path() / ("qe_api_" + std::to_string(getpid()));
    std::filesystem::create_directories(folder / "scripts" / "game_engine");
    // The earlier working directory is kept so TearDown can return to it before deleting the
    // folder.
    previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
  }
  void TearDown() override {
    // Hosts are destroyed first, while the observer and the working folder still exist, so
    // anything a closing Lua state reports still lands in errors.
    hosts.clear();
    tarn::lua::CLua::SetErrorObserver(nullptr);
    // The working directory is restored before remove_all, so the folder being deleted is no
    // longer the current one.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
  }
  // Each host lives behind a unique_ptr, so the returned reference stays valid even when the
  // vector reallocates as later hosts are added.
  tarn::lua::CLua& MakeHost(const std::wstring& id) {
    hosts.push_back(std::make_unique<tarn::lua::CLua>(id, false));
    return *hosts.back();
  }
  // Host "main" with the engine and the quest engine published.
  tarn::lua::CLua& MakeBoundHost() {
    // The id "main" is the one TextFunctions looks up again through tarn.lua.CLua.GetLua('main').
    tarn::lua::CLua& host = MakeHost(L"main");
    tarn::bindings::BindEngineApi(host);
    qe::BindQuestEngineApi(host);
    return host;
  }
  // The file is truncated on every call, so a later write replaces the earlier script instead of
  // appending to it.
  void WriteQuestScript(const std::string& text) {
    std::ofstream(folder / "scripts" / "game_engine" / "quest.lua") << text;
  }
  // Evaluates an expression by storing tostring of it in a global and reading that global back.
  // The extra parentheses keep only the first value of a multi-value call. For example,
  // qe.GetClipTime(nil) runs as __result = tostring((qe.GetClipTime(nil))) and gives "0". Any
  // failed run gives the string "error".
  static std::string Eval(tarn::lua::CLua& host, const std::string& expression) {
    if (!host.Run("__result = tostring((" + expression + "))")) return "error";
    lua_State* L = host.GetLuaState();
    lua_getglobal(L, "__result");
    std::string result = lua_tostring(L, -1);
    // Pops the global read above, leaving the Lua stack as it was.
    lua_pop(L, 1);
    return result;
  }
  // Passes the fixture's level, the fixed strings "first", "second" and "third", the flag true,
  // and null for the other two pointers. The test at 147 shows these arriving in quest.StartLevel
  // as a, b, c and flag, with nil window and settings.
  int StartLevel(tarn::lua::CLua& host, const std::string& initScript) {
    return qe::StartLevel(host, nullptr, level.get(), L"first", nullptr, initScript, L"second", L"third", true);
  }

  std::filesystem::path folder;
  std::filesystem::path previous;
  std::vector<std::unique_ptr<tarn::lua::CLua>> hosts;
  std::vector<std::string> errors;
  // Script values hold references on the level, as on every counted object.
  boost::intrusive_ptr<qe::CLevel> level{new qe::CLevel()};
};

// One bound host evaluates each expression and compares the text it gives. The 2000-character
// argument shows that StringFormat cuts its result to 1022 characters. type(tminigames) is nil
// here because only BindEngineApi and BindQuestEngineApi ran; StartLevel is what publishes that
// table.
TEST_F(QuestApiTest, TextFunctions) {
  tarn::lua::CLua& host = MakeBoundHost();
  const struct {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"qe.ReplaceDollarByS('$1 $')", "S1 S"},
      {"qe.ReplaceDollarByS('')", ""},
      {"qe.ReplaceDollarByS('plain text')", "plain text"},
      {"qe.StringFormat('%d of %d', 3, 7)", "3 of 7"},
      {"qe.StringFormat('[%s]', 'word')", "[word]"},
      {"string.len(tostring(qe.StringFormat('%s', string.rep('x', 2000))))", "1022"},
      {"qe.GetClipTime(nil)", "0"},
      {"qe.Clip_GetObjectById(nil, 'a')", "nil"},
      {"type(tminigames)", "nil"},
      {"qe.CLevel.ScriptStart", "1"},
      {"qe.CScene.FlagSceneInNewWindow", "2"},
      {"(function() qe.g_LuaThreadManager.Instance().SetLua(tarn.lua.CLua.GetLua('main')) "
       "return qe.g_LuaThreadManager.Instance().GetElapsedTime() end)()", "0"},
      {"(function() qe.g_EffectsList.Instance().Clear() return 'ok' end)()", "ok"},
  };
  // The streamed expression names the failing case in the report.
  for (const auto& c : cases) EXPECT_EQ(Eval(host, c.expression), c.expected) << c.expression;
}

// The thread manager only watches its timer: a script may destroy it, and the threads'
// time is then 0 instead of a read of freed memory.
TEST_F(QuestApiTest, ThreadTimeOutlivesATimerTheScriptDestroys) {
  // Points both directories at the temp folder before CApplication is constructed, so the
  // application resolves them there.
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  setenv("XDG_DATA_HOME", folder.c_str(), 1);
  auto app = std::make_unique<tarn::core::CApplication>();
  tarn::lua::CLua& host = MakeBoundHost();
  // Each pass destroys the watched timer a different way: directly, through the manager, or by
  // removing its parent. It then attaches a fresh timer set to 75. Elapsed time must read 0, not
  // 75 and not 250. Every pass ends by removing the parent, so the next pass starts from an empty
  // manager.
  for (const char* destroy : {"timer.Destroy()", "manager.RemoveTimer(timer)", "manager.RemoveTimer(parent)"}) {
    EXPECT_TRUE(host.Run(std::string(R"(
      manager = tarn.core.g_Application.GetTimeManager()
      parent = manager.AttachTimer('threads parent', nil)
      timer = parent.AttachTimer('threads')
      threads = qe.g_LuaThreadManager.Instance()
      threads.SetTimer(timer)
      timer.SetTime(250)
      assert(threads.GetElapsedTime() == 250)
      )") + destroy + R"(
      manager.AttachTimer('reuses the memory', nil).SetTime(75)
      assert(threads.GetElapsedTime() == 0, 'the threads see their timer go')
      manager.RemoveTimer(manager.GetTimer('reuses the memory'))
      manager.RemoveTimer(parent)
    )")) << destroy << ": " << (errors.empty() ? "" : errors.back());
  }
  // After all three passes the manager must have dropped its pointer to the timer.
  EXPECT_EQ(g_LuaThreadManager.GetTimer(), nullptr);
  // Watches the application's root timer, so the application's own teardown is the event the
  // manager has to notice.
  g_LuaThreadManager.SetTimer(app->GetTimeManager().GetRootTimer());
  app.reset();
  EXPECT_EQ(g_LuaThreadManager.GetElapsedTime(), 0.0f) << "the application took its timers along";
  // Clears the global manager so its state does not reach later tests.
  g_LuaThreadManager.Clear();
}

// A clip created empty by a script reports -1 rather than 0, unlike the nil clip in TextFunctions.
TEST_F(QuestApiTest, ClipTimeIsTheLongestPlayOnceObject) {
  tarn::lua::CLua& host = MakeBoundHost();
  ASSERT_TRUE(host.Run("clip = tarn.misc.anim.CClip()"));
  EXPECT_EQ(Eval(host, "qe.GetClipTime(clip)"), "-1");
}

TEST_F(QuestApiTest, StartLevelPreparesTheHostAndReturnsTheScriptsResult) {
  WriteQuestScript(
      "quest = {}\n"
      "function quest.StartLevel(window, level, a, settings, b, c, flag)\n"
      "  got = table.concat({tostring(window), tostring(level.GetId()), tostring(a), tostring(settings), tostring(b),\n"
      "                      tostring(c), tostring(flag)}, ',')\n"
      "  return 7.9\n"
      "end\n");
  level->SetId(L"L1");
  tarn::lua::CLua& host = MakeHost(L"qe_level");
  EXPECT_EQ(StartLevel(host, "init_ran = true"), 7);
  EXPECT_EQ(Eval(host, "got"), "nil,L1,first,nil,second,third,true");
  EXPECT_EQ(Eval(host, "type(tarn) .. type(qe) .. type(tminigames)"), "tabletabletable");
  EXPECT_EQ(Eval(host, "tminigames.g_MainLua.GetId()"), "qe_level");
  EXPECT_EQ(Eval(host, "init_ran"), "nil");
  ASSERT_TRUE(host.Run("__g_InitScript()"));
  EXPECT_EQ(Eval(host, "init_ran"), "true");
  EXPECT_TRUE(errors.empty());
}

// Starting the same host twice must not publish the bindings twice. The FloatVector constructor
// call would otherwise face duplicate overloads, and errors would not stay empty.
TEST_F(QuestApiTest, ALevelHostStartedAgainKeepsOneOverloadOfEachFunction) {
  WriteQuestScript(
      "quest = {}\n"
      "function quest.StartLevel() return qe.g_LuaThreadManager.Instance() and 1 or 0 end\n");
  tarn::lua::CLua& host = MakeHost(L"qe_level");
  EXPECT_EQ(StartLevel(host, ""), 1);
  EXPECT_EQ(StartLevel(host, ""), 1);
  EXPECT_EQ(Eval(host, "tostring(tarn.misc.FloatVector(1, 2).X)"), "1");
  EXPECT_TRUE(errors.empty()) << errors.front();
}

// With no quest script, StartLevel reports an error and gives 0. It still defines __g_InitScript
// but leaves g_MainLua unset.
TEST_F(QuestApiTest, StartLevelGoesOnAfterFailuresAndGivesZero) {
  tarn::lua::CLua& host = MakeHost(L"other_level");
  EXPECT_EQ(StartLevel(host, ""), 0);  // no quest script: quest.StartLevel is missing
  EXPECT_FALSE(errors.empty());
  EXPECT_EQ(Eval(host, "type(__g_InitScript)"), "function");
  EXPECT_EQ(Eval(host, "tminigames.g_MainLua"), "nil");

  WriteQuestScript("quest = {StartLevel = function() return true end}");
  // A return of true counts as 1. The broken init script does not matter here, because it is
  // stored and not run.
  EXPECT_EQ(StartLevel(MakeHost(L"third"), "syntax error here"), 1);
  WriteQuestScript("quest = {StartLevel = function() return 'text' end}");
  // A string result gives 0.
  EXPECT_EQ(StartLevel(MakeHost(L"fourth"), ""), 0);
}

// The level's click, pointer, level and scene scripts run in the host "qe_level" finds; a level
// started in another host is said to be one whose scripts never run.
TEST_F(QuestApiTest, StartLevelSaysWhenItsHostIsNotTheLevelHost) {
  WriteQuestScript("quest = {StartLevel = function() return 1 end}");
  const char* warning = "is not the level host \"qe_level\"";
  tarn::lua::CLua& level = MakeHost(L"qe_level");
  EXPECT_EQ(tarn::graphics::test::CaptureLog([&] { StartLevel(level, ""); }).find(warning), std::string::npos);
  const std::string other = tarn::graphics::test::CaptureLog([&] { EXPECT_EQ(StartLevel(MakeHost(L"level"), ""), 1); });
  EXPECT_NE(other.find("StartLevel: the host \"level\" " + std::string(warning)), std::string::npos) << other;
  // A second host of that id is not the one the id finds.
  const std::string second = tarn::graphics::test::CaptureLog([&] { StartLevel(MakeHost(L"qe_level"), ""); });
  EXPECT_NE(second.find(warning), std::string::npos) << second;
}

// The level's id is set after it is inserted into the quest, yet GetLevelById('L') still finds it,
// so the lookup uses the current id. GetFlags gives 1 after FlagMainScene is raised on a fresh
// scene.
TEST_F(QuestApiTest, LevelHoldsScenesThatScriptsBuild) {
  tarn::lua::CLua& host = MakeBoundHost();
  ASSERT_TRUE(host.Run("level = qe.CLevel() scene = qe.CScene() scene.SetId('s1') "
                       "scene.RaiseFlag(qe.CScene.FlagMainScene) level.InsertScene(qe.CScenePtrT(scene), nil) "
                       "quest = qe.CQuest() quest.InsertLevel(qe.CLevelPtrT(level), nil) level.SetId('L')"));
  EXPECT_EQ(Eval(host, "level.EnumScenes()"), "1");
  EXPECT_EQ(Eval(host, "tostring(quest.GetLevelById('L').GetSceneById('s1').GetId())"), "s1");
  EXPECT_EQ(Eval(host, "scene.GetFlags()"), "1");
  EXPECT_EQ(Eval(host, "quest.GetLevelById('none')"), "nil");
}

// The walks of a const level and a const scene, and the const overload of Get, give const
// holders: a script cannot change the scenes and objects it reaches through them.
TEST_F(QuestApiTest, WalksOfAConstModelGiveConstElements) {
  // __cast and __const turn the level and the scene into const views. Every walk through such a
  // view is checked below, and the plain level and scene are kept to show that non-const walks
  // still allow changes.
  tarn::lua::CLua& host = MakeBoundHost();
  ASSERT_TRUE(host.Run("level = qe.CLevel() scene = qe.CScene() scene.SetId('s1') "
                       "level.InsertScene(qe.CScenePtrT(scene), nil) object = qe.CImageObject() object.SetId('o1') "
                       "scene.InsertObject(qe.CBaseSceneObjectPtrT(object), nil) "
                       "constLevel = __const(__cast(level, qe.CLevel)) constScene = __const(__cast(scene, qe.CScene))"));
  const struct {
    const char* element;
    const char* type;
  } kConst[] = {
      {"constLevel.GetScenes().Get()", "qe.CScenePtrT const owned"},
      {"__const(level.GetScenes()).Get()", "qe.CScenePtrT const owned"},
      {"constScene.GetObjects().Get()", "qe.CBaseSceneObjectPtrT const owned"},
      {"constScene.GetChilds().Get()", "qe.CBaseSceneObjectPtrT const owned"},
  };
  // GetChilds walks the total child list, which is filled only by UpdateTotalChildList, so this
  // call must come before the walks are checked.
  ASSERT_TRUE(host.Run("scene.UpdateTotalChildList()"));
  for (const auto& reach : kConst) {
    EXPECT_EQ(Eval(host, std::string("__get_typeex(") + reach.element + ")"), reach.type) << reach.element;
    // Errors are cleared before each attempted change, so a report from one element cannot satisfy
    // the check for another.
    errors.clear();
    host.Run(std::string(reach.element) + ".SetId('changed')");
    EXPECT_FALSE(errors.empty()) << reach.element;
  }
  // The rejected SetId calls left both ids unchanged.
  EXPECT_EQ(Eval(host, "tostring(scene.GetId()) .. ' ' .. tostring(object.GetId())"), "s1 o1");
  EXPECT_EQ(Eval(host, "__get_typeex(level.GetScenes().Get())"), "qe.CScenePtrT owned");
  ASSERT_TRUE(host.Run("level.GetScenes().Get().SetId('s2') scene.GetObjects().Get().SetId('o2')"));
  EXPECT_EQ(Eval(host, "tostring(scene.GetId()) .. ' ' .. tostring(object.GetId())"), "s2 o2");
}

// A script may point a scene at a level that does not hold it; once that level is
// collected the scene reads no parent instead of a freed one.
TEST_F(QuestApiTest, ASceneSeesItsParentLevelGo) {
  // The scene points at a level that does not hold it, so only the script's variable other keeps
  // that level alive.
  tarn::lua::CLua& host = MakeBoundHost();
  ASSERT_TRUE(host.Run("scene = qe.CScene() other = qe.CLevel() other.SetId('other') scene.SetParentLevel(other)"));
  EXPECT_EQ(Eval(host, "tostring(scene.GetParentLevel().GetId())"), "other");
  // Two full collections run before the parent is read back, as in the other lifetime tests here.
  ASSERT_TRUE(host.Run("other = nil collectgarbage() collectgarbage()"));
  EXPECT_EQ(Eval(host, "scene.GetParentLevel()"), "nil");
}

// A script may point an object at a group that does not hold it; the group lives while a
// scene holds it, and once it is collected the object reads no parent group.
TEST_F(QuestApiTest, AnObjectSeesItsParentGroupGo) {
  // Once group = nil runs and a collection follows, only the scene's list still holds the group.
  tarn::lua::CLua& host = MakeBoundHost();
  ASSERT_TRUE(host.Run("scene = qe.CScene() group = qe.CSceneGroup() group.SetId('g') "
                       "scene.InsertObject(qe.CBaseSceneObjectPtrT(group), nil) "
                       "picture = qe.CImageObject() picture.SetParentGroup(group) group = nil collectgarbage()"));
  EXPECT_EQ(Eval(host, "tostring(picture.GetParentGroup().GetId())"), "g");
  // kept is now the only holder of the group once the scene is dropped.
  ASSERT_TRUE(host.Run("kept = picture.GetParentGroup() scene = nil collectgarbage() collectgarbage()"));
  EXPECT_EQ(Eval(host, "tostring(picture.GetParentGroup().GetId())"), "g") << "a script handle keeps it";
  ASSERT_TRUE(host.Run("kept = nil collectgarbage() collectgarbage()"));
  EXPECT_EQ(Eval(host, "picture.GetParentGroup()"), "nil");
  // With no parent group, the object reports its parent group as visible.
  EXPECT_EQ(Eval(host, "picture.IsParentGroupVisible()"), "true");
  // A clone does not copy the parent group pointer.
  EXPECT_EQ(Eval(host, "picture.Clone().GetParentGroup()"), "nil");
}

// OnClose gives false when the host has no quest.OnClose, and gives what that function returns
// once it exists. The clone section then drops the original and its clone in turn and collects
// both; it passes if that run succeeds.
TEST_F(QuestApiTest, OnCloseAndLevelCloneOwnership) {
  tarn::lua::CLua& host = MakeBoundHost();
  EXPECT_FALSE(qe::OnClose(host));
  ASSERT_TRUE(host.Run("quest = {OnClose = function() return true end}"));
  EXPECT_TRUE(qe::OnClose(host));
  ASSERT_TRUE(host.Run("l = qe.CLevel() l.SetId('a') c = l.Clone() c.SetId('b') l = nil c = nil "
                       "collectgarbage() collectgarbage()"));
}

// A level built by a script from every kind of scene object, walked and changed through
// the published classes, holders, iterators and scopes.
constexpr const char* kScriptLevel = R"lua(
  V = tarn.misc.FloatVector
  level = qe.CLevel() level.SetId('L')
  scene = qe.CScene() scene.SetId('s') level.InsertScene(qe.CScenePtrT(scene), nil)
  group = qe.CSceneGroup() group.SetId('g')
  picture = qe.CImageObject() picture.SetId('p') picture.SetParentGroup(group)
  group.InsertChild(qe.CBaseSceneObjectPtrT(picture), nil)
  clip = qe.CClipObject() clip.SetId('c') clip.SetPos(V(5, 6)) clip.SetHint('a clip')
  scene.InsertObject(qe.CBaseSceneObjectPtrT(group), nil)
  scene.InsertObject(qe.CBaseSceneObjectPtrT(clip), nil)
  area = qe.CArea() area.SetId('a')
  for _, p in ipairs({V(0, 0), V(40, 0), V(40, 40)}) do area.InsertPoint(qe.CAreaPointPtrT(qe.CAreaPoint(p)), nil) end
  scene.InsertArea(qe.CBaseSceneObjectPtrT(area), nil)
  scene.UpdateTotalChildList()
  box = qe.CObjectsBoxPtrT(qe.CObjectsBox())
  box.InsertObject(qe.CBaseSceneObjectPtrT(clip), nil)
  function ids(it) local t = {} while not it.IsEnd() do t[#t + 1] = tostring(it.Get().GetId()) it.Next() end return table.concat(t, ',') end
)lua";

// Runs kScriptLevel and then checks each expression against its expected text. GetObjects lists
// the top-level g and c, while GetChilds lists the leaves p and c. On the triangle (0,0), (40,0),
// (40,40), GetNearestPoint gives first false at the corner (0,0) and true at (20,0), halfway along
// the first edge. GetObject(3) is nil because the box holds only one object. The Clear case shows
// that an item fetched earlier keeps its object readable, and an empty holder inserted into the
// box leaves its count at 1.
TEST_F(QuestApiTest, ScriptsBuildWalkAndChangeAWholeLevel) {
  tarn::lua::CLua& host = MakeBoundHost();
  ASSERT_TRUE(host.Run(kScriptLevel)) << (errors.empty() ? "" : errors.back());
  const struct {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"ids(scene.GetObjects())", "g,c"},
      {"ids(scene.GetChilds())", "p,c"},
      {"ids(scene.GetAreas())", "a"},
      {"ids(group.GetChilds())", "p"},
      {"ids(level.GetScenes())", "s"},
      {"picture.GetParentGroup().GetId()", "g"},
      {"scene.FindObjectById('p', true, false).GetId()", "p"},
      {"__cast(scene.FindObjectById('g', false, false), qe.CSceneGroup).EnumChilds()", "1"},
      {"scene.FindObjectById('g', false, false).GetType() == qe.CBaseSceneObject.GroupType", "true"},
      {"level.FindObjectById('c', false, false).GetPos().Y", "6"},
      {"clip.Clone().GetHint()", "a clip"},
      {"qe.FindObjectInventCondition(group).GetId()", "p"},
      {"box.EnumObjects()", "1"},
      {"box.GetObject(0).Item.GetId()", "c"},
      {"box.GetObject(3)", "nil"},
      {"(function() local item = box.GetObject(0) box.Clear() local id = item.Item.GetId() "
       "box.InsertObject(qe.CBaseSceneObjectPtrT(clip), nil) return id end)()", "c"},
      {"(function() local it = box.GetObjects() return it.Get().Item.GetId() end)()", "c"},
      {"area.EnumPoints()", "3"},
      {"area.GetNearestPoint(V(0, 0)).first", "false"},
      {"area.GetNearestPoint(V(0, 0)).second.GetPos().X", "0"},
      {"area.GetNearestPoint(V(20, 0)).first", "true"},
      {"(function() qe.g_Cursor.Instance().SetCursorObject(clip) "
       "local id = qe.g_Cursor.Instance().GetCursorObject().GetId() qe.g_Cursor.Instance().ClearCursor(true) "
       "return id end)()", "c"},
      {"(function() qe.g_EffectsList.Instance().AddEffect(qe.CAlphaEffectPtrT("
       "qe.CAlphaEffect(qe.CBaseSceneObjectPtrT(clip), true, false, 100, nil))) "
       "qe.g_EffectsList.Instance().Clear() return 'ok' end)()", "ok"},
      {"(function() local w = qe.CSceneWidgetPtrT(qe.CSceneWidget()) w.SetScene(scene) "
       "return tostring(w.GetSceneId()) .. tostring(w.GetScene().GetId()) .. tostring(w.IsDead()) end)()",
       "ssfalse"},
      {"(function() local w = qe.CObjectsBoxWidget() w.SetObjectsBox(box) return w.GetOverObject() end)()", "nil"},
      {"(function() local h = qe.CLevelHints(level, box, nil) local out = qe.CLevelHints.ObjectsActionsT() "
       "h.GetObjectActions(out) local take = qe.CLevelHints.ObjectsT() h.GetPossibleTakeObjects(take) "
       "return tostring(h.GetHintObject()) .. out.size() .. take.size() end)()", "50"},
      {"(function() qe.CSceneWidget.ClearScriptCache() return 'ok' end)()", "ok"},
      {"(function() box.InsertObject(qe.CBaseSceneObjectPtrT(), nil) return box.EnumObjects() end)()", "1"},
      {"(function() local e = tarn.core.CSettingsGroup('object') e.AddValue('type', 'clip') e.AddValue('id', 'new') "
       "local made = qe.LoadSceneChild_(e, false) local other = qe.LoadSceneChild_(tarn.core.CSettingsGroup('x'), "
       "false) return tostring(made.GetId()) .. tostring(other) end)()", "newnil"},
  };
  // Each case runs in the same host, so a case that changes state, such as the box Clear case,
  // restores it for the cases after it.
  for (const auto& c : cases) EXPECT_EQ(Eval(host, c.expression), c.expected) << c.expression;
  // Passing nil where an object holder is needed must be reported through the error observer; a
  // silent nil result would not satisfy the check.
  for (const char* call : {"scene.RemoveObject(nil)", "group.RemoveChild(nil)", "level.RemoveScene(nil)"}) {
    errors.clear();
    Eval(host, call);
    EXPECT_FALSE(errors.empty()) << call << ": nil where an object is required is reported";
  }
  // Reported as every binding error is; the script goes on without a generator. Without a scene
  // widget nothing would be clicked, and the level called one that cannot be completed.
  for (const char* make : {"qe.CLevelHintsGenerator(nil, nil, nil, nil)",
                           "qe.CLevelHintsGenerator(level, qe.g_Cursor.Instance(), box, nil)"}) {
    // Each construction is checked on its own error list. The second call passes every argument
    // except the scene widget, and must still be refused with the same message.
    errors.clear();
    EXPECT_EQ(Eval(host, make), "nil") << make;
    ASSERT_FALSE(errors.empty()) << make;
    EXPECT_NE(errors.back().find("a level, a cursor, a box and a scene widget are required"), std::string::npos)
        << errors.back();
  }
  // Drops every global that holds model objects and collects them while the host still exists.
  ASSERT_TRUE(host.Run("level = nil scene = nil group = nil picture = nil clip = nil area = nil box = nil "
                       "collectgarbage() collectgarbage()"));
}

// The search runs a click script in every state it reaches: a scene id it cannot find is said
// once, with the level, the id and the script line that names it.
TEST_F(QuestApiTest, AnUnknownSceneOpenedIsSaidOnceWithItsLine) {
  // A generator now exists because a scene widget is passed as its fourth argument.
  tarn::lua::CLua& host = MakeBoundHost();
  ASSERT_TRUE(host.Run(kScriptLevel)) << (errors.empty() ? "" : errors.back());
  ASSERT_TRUE(host.Run("generator = qe.CLevelHintsGenerator(level, qe.g_Cursor.Instance(), box, qe.CSceneWidget())"));
  const std::string logged = tarn::graphics::test::CaptureLog(
      [&] { ASSERT_TRUE(host.Run("for i = 1, 3 do\n generator.SceneOpened('hall')\n end", "levelscript")); });
  const std::string said = ":2: SceneOpened: the level \"L\" has no scene \"hall\"";
  const std::size_t first = logged.find(said);
  ASSERT_NE(first, std::string::npos) << logged;
  // The search resumes just past the first match, so any second copy of the message would be
  // found.
  EXPECT_EQ(logged.find(said, first + 1), std::string::npos) << logged;
  EXPECT_EQ(Eval(host, "generator.IsSceneOpened('hall')"), "false");
  ASSERT_TRUE(host.Run("generator = nil level = nil scene = nil group = nil picture = nil clip = nil area = nil "
                       "box = nil collectgarbage() collectgarbage()"));
}

// A hint file the reader cannot take (here a folder in its place) leaves the level without
// hints; the script that asked sees no error.
TEST_F(QuestApiTest, AHintFileThatCannotBeReadIsNoScriptError) {
  // The level id is L, so a directory at hints/L takes the place where a hint file would be
  // expected.
  tarn::lua::CLua& host = MakeBoundHost();
  ASSERT_TRUE(host.Run(kScriptLevel)) << (errors.empty() ? "" : errors.back());
  std::filesystem::create_directories(folder / "hints" / "L");
  EXPECT_EQ(Eval(host, "qe.CLevelHints(level, box, nil).GetHintObject()"), "");
  // errors.front() is streamed only when the check fails, that is, when errors is not empty.
  EXPECT_TRUE(errors.empty()) << errors.front();
  ASSERT_TRUE(host.Run("level = nil scene = nil group = nil picture = nil clip = nil area = nil box = nil "
                       "collectgarbage() collectgarbage()"));
}

// An action pair reads its objects as objects: "none" is nil, not an empty holder, and what a
// pair gives keeps its object alive.
TEST_F(QuestApiTest, AnActionPairReadsNoneAsNil) {
  // A default pair, and a pair built with an empty second holder, are both created so the two ways
  // of getting nil can be compared.
  tarn::lua::CLua& host = MakeBoundHost();
  ASSERT_TRUE(host.Run("pair = qe.CLevelHints.ObjectPairT() "
                       "door = qe.CImageObject() door.SetId('door') "
                       "made = qe.CLevelHints.ObjectPairT(qe.CBaseSceneObjectPtrT(door), qe.CBaseSceneObjectPtrT())"))
      << errors.front();
  EXPECT_EQ(Eval(host, "pair.first == nil and pair.second == nil"), "true");
  EXPECT_EQ(Eval(host, "made.second == nil and tostring(made.first.GetId()) == 'door'"), "true");
  // Assigns first to both slots, then nil back to second. Then made and door are released, so kept
  // and pair.first are the only holders of the door left.
  ASSERT_TRUE(host.Run("pair.first = made.first pair.second = made.first pair.second = nil "
                       "kept = made.first made = nil door = nil collectgarbage() collectgarbage()"));
  EXPECT_EQ(Eval(host, "pair.second == nil and tostring(pair.first.GetId()) .. tostring(kept.GetId())"), "doordoor");
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
