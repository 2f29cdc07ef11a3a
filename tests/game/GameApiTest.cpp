// The table "game" as scripts see it: the host "main" and a host prepared by "__QEBindGame".
#include "game/GameApi.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Fixture.h"
#include "bindings/EngineApi.h"
#include "game/Achievements.h"
#include "game/GameOptions.h"
#include "game/GameQuest.h"
#include "game/ProfileManager.h"
#include "game/RecordTable.h"
#include "corvane/Types.h"
#include "gui/Widget.h"
#include "lua/Lua.h"

extern "C" {
#include <lua.h>
}

namespace game {
namespace {

// Each test gets a private saves folder, a "main" Lua host with the game API bound, and a log of
// what options ask of the engine. Errors that Lua reports are collected so a run can count as
// failed even when the host itself returns success.
class GameApiTest : public test::SavesFolderTest {
 protected:
  void SetUp() override {
    SavesFolderTest::SetUp();
    tarn::lua::CLua::SetErrorObserver([this](const std::string& text) { m_Errors.push_back(text); });
    // Options, profiles and records are process-wide singletons, so each is pointed at this test's
    // folder and a target logging into this fixture.
    g_GameOptions::Instance().SetTarget(std::make_unique<test::FakeOptionsTarget>(m_Applied));
    g_GameOptions::Instance().SetSavesFolder(Saves());
    g_ProfileManager::Instance().SetSavesFolder(Saves());
    g_RecordTable::Instance().SetSavesFolder(Saves());
    m_Main = MakeHost(L"main");
    BindGameApi(*m_Main);
  }
  // Hosts go before the error observer is cleared, and the options get a lasting target before
  // this fixture's log is freed.
  void TearDown() override {
    m_Level.reset();
    m_Main.reset();
    tarn::lua::CLua::SetErrorObserver(nullptr);
    test::DetachOptionsTarget();
    SavesFolderTest::TearDown();
  }
  // Binds only the engine API; the game table is added later by BindGameApi or, for a level host,
  // by the main host's script.
  static std::unique_ptr<tarn::lua::CLua> MakeHost(const wchar_t* id) {
    auto host = std::make_unique<tarn::lua::CLua>(id, false);
    tarn::bindings::BindEngineApi(*host);
    return host;
  }
  // A level-like host that the main host's script prepares with "__QEBindGame".
  tarn::lua::CLua& PreparedLevel() {
    m_Level = MakeHost(L"level");
    // The main host's script reaches the level host by its id and binds the level part of the game
    // table into it.
    EXPECT_TRUE(Run(*m_Main, "__QEBindGame(tarn.lua.CLua.GetLua('level'))"));
    return *m_Level;
  }
  bool Run(tarn::lua::CLua& host, const std::string& code) {
    m_Errors.clear();
    // A run counts as good only when the host succeeds and no error was reported through the
    // observer during it.
    return host.Run(code) && m_Errors.empty();
  }
  // The value of an expression as Lua's tostring gives it, or "error" when it fails.
  std::string Eval(tarn::lua::CLua& host, const std::string& expression) {
    // The extra parentheses keep just the first value of a call that returns several, so a failing
    // expression yields the text "error".
    if (!Run(host, "__result = tostring((" + expression + "))")) return "error";
    lua_State* L = host.GetLuaState();
    lua_getglobal(L, "__result");
    std::string result = lua_tostring(L, -1);
    lua_pop(L, 1);
    return result;
  }

  test::FakeOptionsTarget::Log m_Applied;
  std::vector<std::string> m_Errors;
  std::unique_ptr<tarn::lua::CLua> m_Main;
  std::unique_ptr<tarn::lua::CLua> m_Level;
};

// Each case shows what the main host sees and what a prepared level host sees; "error" marks an
// expression that fails there.
TEST_F(GameApiTest, MainHostHoldsEverythingAndLevelHostOnlyItsPart) {
  tarn::lua::CLua& level = PreparedLevel();
  struct Case {
    const char* expression;
    const char* main;
    const char* level;
  };
  const Case cases[] = {
      {"type(game.g_RecordTable.Instance())", "userdata", "error"},
      {"type(game.CRecordTable)", "table", "nil"},
      {"type(game.CharToInt)", "function", "nil"},
      {"type(game.misc.CreateGUIDString)", "function", "nil"},
      {"type(game.misc.RenderFlashlightEffect)", "nil", "function"},
      {"type(game.CProfile)", "table", "table"},
      {"type(game.g_ProfileManager.Instance())", "userdata", "userdata"},
      {"type(game.g_Achievements.Instance())", "userdata", "userdata"},
      {"game.CGameOptions.DificultyLevelHard", "1", "1"},
      {"game.CGameOptions.DificultyLevelNoirmal", "0", "0"},
      {"type(game.g_GameOptions)", "table", "nil"},
      {"type(game.GetSoundVolume)", "nil", "function"},
      {"game.CProfile.LevelStateTypeFinished", "2", "2"},
      {"game.CProfile.GameStepTypeComics", "1", "1"},
      {"type(__QEBindGame)", "function", "nil"},
      {"type(game.CAchievements.ConstSettingsIteratorT)", "table", "table"},
      {"type(game.CFontViewerWindowPtrT)", "table", "nil"},
  };
  // The same expression goes to both hosts, and the message names it when either differs.
  for (const Case& c : cases) {
    EXPECT_EQ(Eval(*m_Main, c.expression), c.main) << c.expression;
    EXPECT_EQ(Eval(level, c.expression), c.level) << c.expression;
  }
}

// The Lua escape '\200' is decimal byte 200, which read as a signed byte becomes 200 - 256 = -56.
TEST_F(GameApiTest, CharToIntGivesSignedBytes) {
  EXPECT_EQ(Eval(*m_Main, "game.CharToInt('A')"), "65");
  EXPECT_EQ(Eval(*m_Main, "game.CharToInt('\\200')"), "-56");
  // Only checks that a GUID string comes back non-empty.
  EXPECT_EQ(Eval(*m_Main, "#tostring(game.misc.CreateGUIDString()) > 0"), "true");
}

TEST_F(GameApiTest, ProfilesAreCreatedAndSavedFromAScript) {
  ASSERT_TRUE(Run(*m_Main,
                  "local m = game.g_ProfileManager.Instance()\n"
                  "local p = m.CreateProfile('Ann', true)\n"
                  "p.SetPointsCount(42)\n"
                  "p.SetVariableValue('coins', -3)\n"
                  "p.SetLevelStepAvailable('L1')\n"
                  "p.GetAchievementsStats().GameTime = 7\n"
                  "p.GetAchievementsStats().AddEasyLevel('L1')\n"
                  "m.CreateProfile('Bob', false)\n"
                  "m.Save()"));
  EXPECT_EQ(Eval(*m_Main, "game.g_ProfileManager.Instance().EnumProfiles()"), "2");
  EXPECT_EQ(Eval(*m_Main, "game.g_ProfileManager.Instance().GetCurrentProfile().GetName()"), "Ann");
  EXPECT_EQ(Eval(*m_Main, "game.g_ProfileManager.Instance().GetProfile('Ann').GetVariableValue('coins')"), "-3");
  // Profiles are indexed from 0, so index 1 is Bob, the second created.
  EXPECT_EQ(Eval(*m_Main, "game.g_ProfileManager.Instance().GetProfile(1).GetName()"), "Bob");
  EXPECT_EQ(Eval(*m_Main, "game.g_ProfileManager.Instance().GetCurrentProfile().GetAchievementsStats().GameTime"),
            "7");
  // A profile reached as const cannot be changed.
  EXPECT_EQ(Eval(*m_Main, "game.g_ProfileManager.Instance().GetProfile('Ann').SetPointsCount(1)"), "error");
  EXPECT_EQ(Eval(*m_Main, "game.IsValidProfileName('')"), "false");

  // A separate manager loads the same folder, which shows the values reached the disk and not only
  // memory.
  CProfileManager reloaded;
  reloaded.SetSavesFolder(Saves());
  reloaded.Load();
  ASSERT_EQ(reloaded.EnumProfiles(), 2u);
  const CProfile* ann = reloaded.GetProfile(L"Ann");
  ASSERT_NE(ann, nullptr);
  EXPECT_EQ(ann->GetPointsCount(), 42);
  EXPECT_TRUE(ann->IsLevelStepAvailable("L1"));
}

// A path from a profile or the manager must work with Lua's io.open, and the API's own path check
// must accept it too.
TEST_F(GameApiTest, SavePathsOpenWithLuasOwnFileFunctionsAndOurs) {
  ASSERT_TRUE(Run(*m_Main,
                  "local m = game.g_ProfileManager.Instance()\n"
                  "local p = m.CreateProfile('Ann', true)\n"
                  "local file = assert(io.open(tostring(p.GetSaveFileName()), 'w'))\n"
                  "file:write('by io.open')\n"
                  "file:close()\n"
                  "file = assert(io.open(tostring(m.GetSavesFolder()) .. '/extra.txt', 'w'))\n"
                  "file:write('extra')\n"
                  "file:close()\n"
                  "__found = tarn.misc.CheckExistPath(p.GetSaveFileName())"));
  const std::wstring guid = g_ProfileManager::Instance().GetCurrentProfile()->GetGUID();
  // The save file is named after the current profile's GUID with a .sav extension.
  EXPECT_EQ(Read(tarn::platform::WideToUtf8(guid) + ".sav"), "by io.open");
  EXPECT_EQ(Read("extra.txt"), "extra");
  EXPECT_EQ(Eval(*m_Main, "__found"), "true");
}

// The main host reads values as stored, while the level helpers return them cut to whole numbers:
// 99.99 gives 99 and 62.9 gives 62.
TEST_F(GameApiTest, OptionsAreReadAndLevelHelpersTruncateVolumes) {
  tarn::lua::CLua& level = PreparedLevel();
  ASSERT_TRUE(Run(*m_Main,
                  "local o = game.g_GameOptions.Instance()\n"
                  "o.SetSoundVolume(99.99)\n"
                  "o.SetMusicVolume(62.9)\n"
                  "o.SetDificultyLevel(game.CGameOptions.DificultyLevelHard)"));
  EXPECT_EQ(Eval(*m_Main, "string.format('%.2f', game.g_GameOptions.Instance().GetSoundVolume())"), "99.99");
  EXPECT_EQ(Eval(level, "game.GetSoundVolume()"), "99");
  EXPECT_EQ(Eval(level, "game.GetMusicVolume()"), "62");
  EXPECT_EQ(Eval(level, "game.GetDificultyLevel()"), "1");
  // Setting through the level helper changes the same singleton the main host reads.
  ASSERT_TRUE(Run(level, "game.SetDificultyLevel(0)"));
  EXPECT_EQ(g_GameOptions::Instance().GetDificultyLevel(), 0);
  EXPECT_EQ(Eval(*m_Main, "game.g_GameOptions.Instance().IsCustomCursors()"), "true");
  // A null widget gets nothing attached and raises nothing.
  EXPECT_TRUE(Run(level, "game.AddRemoveEffectToWidget(nil, 1)\n"
                         "game.AddEffectToWidget(nil, 1, tarn.misc.FloatVector(0, 0), "
                         "tarn.misc.FloatVector(1, 1), tarn.misc.FloatVector(2, 2))"));
}

// A script takes the current mode record, edits its fields and hands it back, so the record must
// round-trip through Lua as a value.
TEST_F(GameApiTest, ScreenModeGoesFromGetScreenModeToSetScreenMode) {
  ASSERT_TRUE(Run(*m_Main,
                  "local o = game.g_GameOptions.Instance()\n"
                  "local mode = o.GetScreenMode()\n"
                  "before = mode.Width .. 'x' .. mode.Height\n"
                  "mode.Width, mode.Height, mode.Bpp32, mode.FullScreen = 800, 600, true, true\n"
                  "ok = o.SetScreenMode(mode)"))
      << (m_Errors.empty() ? "" : m_Errors.back());
  // 1024x768 is the mode the options hold before this script changes them.
  EXPECT_EQ(Eval(*m_Main, "before"), "1024x768");
  EXPECT_EQ(Eval(*m_Main, "ok"), "true");
  const ScreenModeInfo mode = g_GameOptions::Instance().GetScreenMode();
  EXPECT_EQ(mode.Width, 800);
  EXPECT_EQ(mode.Height, 600);
  EXPECT_TRUE(mode.Bpp32);
  EXPECT_TRUE(mode.FullScreen);
  EXPECT_EQ(Eval(*m_Main, "game.g_GameOptions.Instance().GetFullScreenMode()"), "true");
  // The record is seen only as a value: no table of its own, nothing for scripts to construct.
  EXPECT_EQ(Eval(*m_Main, "game.ScreenModeInfo"), "nil");
  // Reading a field the record lacks is an error rather than nil.
  EXPECT_EQ(Eval(*m_Main, "game.g_GameOptions.Instance().GetScreenMode().Depth"), "error");
  // Puts a default mode back into the singleton so later tests in the process start from it.
  g_GameOptions::Instance().SetScreenMode(ScreenModeInfo());
}

// A level script attaches one effect with each helper, once through a smart pointer and once
// through the raw widget.
TEST_F(GameApiTest, LevelHelpersAttachEffectsToAWidget) {
  tarn::lua::CLua& level = PreparedLevel();
  ASSERT_TRUE(Run(level,
                  "held = tarn.gui.CWidgetPtrT(tarn.gui.CWidget('w', 0, 0))\n"
                  "game.AddRemoveEffectToWidget(held, 5)\n"
                  "game.AddEffectToWidget(held.get(), 1, tarn.misc.FloatVector(0, 0), tarn.misc.FloatVector(1, 1), "
                  "tarn.misc.FloatVector(2, 2))"));
  lua_State* L = level.GetLuaState();
  lua_getglobal(L, "held");
  // The userdata is read as the binding's object holder, and its magic value is checked before the
  // held pointer is trusted.
  const auto* holder = static_cast<const corvane::impl::ObjectHolder*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  ASSERT_TRUE(holder && holder->magic == corvane::impl::kHolderMagic);
  const auto& widget = *static_cast<const tarn::gui::WidgetPtrT*>(holder->object);
  int effects = 0;
  for (auto it = widget->GetEffects(); !it.IsEnd(); it.Next()) ++effects;
  // Two effects: one from each helper call.
  EXPECT_EQ(effects, 2);
}

// Adds two records from a script, walks them with the table's iterator and saves the table to
// records.xml in the saves folder.
TEST_F(GameApiTest, RecordsAreAddedAndWalked) {
  ASSERT_TRUE(Run(*m_Main,
                  "local t = game.g_RecordTable.Instance()\n"
                  "t.Clear()\n"
                  "local p = game.CProfile()\n"
                  "p.SetName('Ann')\n"
                  "p.SetGameGUID('g1')\n"
                  "pos = t.AddRecord(p, 500)\n"
                  "local q = game.CProfile()\n"
                  "q.SetName('Bob')\n"
                  "q.SetGameGUID('g2')\n"
                  "t.AddRecord(q, 900)\n"
                  "names = ''\n"
                  "local it = t.GetRecords()\n"
                  "while not it.IsEnd() do names = names .. it.Get().Name .. it.Get().Score .. ';' it.Next() end\n"
                  "t.Save()"));
  // Positions count from 1; Bob's higher score went in above Ann.
  EXPECT_EQ(Eval(*m_Main, "pos"), "1");
  EXPECT_EQ(Eval(*m_Main, "game.g_RecordTable.Instance().GetLastRecordPos()"), "1");
  // The walk yields Bob before Ann, so rows run from the highest score down.
  EXPECT_NE(Eval(*m_Main, "names").find("Bob900;Ann500;"), std::string::npos);
  EXPECT_NE(Read("records.xml").find("Bob"), std::string::npos);
}

// Handles a script keeps of rows and profiles read as gone once the table or the
// manager dropped them; using them is an error report naming the class and method.
TEST_F(GameApiTest, KeptRowsAndProfilesAreReportedOnceGone) {
  // Keeps handles to rows and profile data, then clears the table and deletes the profile so every
  // kept handle outlives its object.
  ASSERT_TRUE(Run(*m_Main,
                  "local t = game.g_RecordTable.Instance()\n"
                  "t.Clear()\n"
                  "row = t.GetRecords().Get()\n"
                  "local p = game.CProfile() p.SetName('Ann') p.SetGameGUID('g1')\n"
                  "t.AddRecord(p, 500)\n"
                  "afterAdd = t.GetRecords().Get()\n"
                  "t.Clear()\n"
                  "local m = game.g_ProfileManager.Instance()\n"
                  "current = m.CreateProfile('Zed', true)\n"
                  "stats = current.GetAchievementsStats()\n"
                  "m.DeleteProfile('Zed')\n"));
  struct Row {
    const char* use;
    const char* error;
  };
  // Each row pairs a use of a kept handle with the class and member its error message must name.
  const Row rows[] = {
      {"row.Score", "game.RecordInfo.Score: the object was destroyed."},
      {"afterAdd.Name", "game.RecordInfo.Name: the object was destroyed."},
      {"current.GetName()", "game.CProfile.GetName: the object was destroyed."},
      {"stats.GameTime", "game.CProfileAchievementsStats.GameTime: the object was destroyed."},
  };
  for (const Row& row : rows) {
    // The use must fail and report exactly one error.
    EXPECT_FALSE(Run(*m_Main, std::string("local _ = ") + row.use)) << row.use;
    ASSERT_EQ(m_Errors.size(), 1u) << row.use;
    EXPECT_NE(m_Errors[0].find(row.error), std::string::npos) << row.use << ": " << m_Errors[0];
  }
  // A row fetched anew from the cleared table reads a score of 0 instead of failing like the kept
  // handles.
  EXPECT_EQ(Eval(*m_Main, "game.g_RecordTable.Instance().GetRecords().Get().Score"), "0");
}

// With a maximum of 3, progress 2 leaves the achievement open; adding 5 more stops at 3, completes
// it and counts its score of 30.
TEST_F(GameApiTest, AchievementProgressFromAScript) {
  const std::string path = m_Dir / "achievements.xml";
  std::ofstream(path, std::ios::binary) << test::kDeclaration
                                        << "<Achievements><ach id=\"three\" max_progress=\"3\" score=\"30\" "
                                           "image=\"i3\" title=\"t\" description=\"d\"/></Achievements>";
  g_Achievements::Instance().LoadSettings(tarn::platform::Utf8ToWide(path));
  ASSERT_TRUE(Run(*m_Main,
                  "local p = game.g_ProfileManager.Instance().CreateProfile('Ann', true)\n"
                  "local a = game.g_Achievements.Instance().GetProfileAchievements(p)\n"
                  "a.AddProgress('three', 2)\n"
                  "before = a.IsCompleted('three')\n"
                  "a.AddProgress('three', 5)\n"
                  "progress, done, score = a.GetProgress('three'), a.IsCompleted('three'), a.GetScore()\n"
                  "local it = game.g_Achievements.Instance().GetAchievementSettingsIterator()\n"
                  "entry = it\n"
                  "game.g_Achievements.Instance().SaveProfilesAchievements()"));
  EXPECT_EQ(Eval(*m_Main, "before"), "0");
  EXPECT_EQ(Eval(*m_Main, "progress"), "3");
  EXPECT_NE(Eval(*m_Main, "done"), "0");
  EXPECT_EQ(Eval(*m_Main, "score"), "30");
  // Walking the settings yields pairs of an id and the settings record for that achievement.
  EXPECT_EQ(Eval(*m_Main, "entry.Get().first"), "three");
  EXPECT_EQ(Eval(*m_Main, "type(entry.Get().second)"), "userdata");
  EXPECT_EQ(Eval(*m_Main, "entry.Get().second.MaxProgress"), "3");
  EXPECT_EQ(Eval(*m_Main, "entry.Get().second.Image"), "i3");
  EXPECT_EQ(Eval(*m_Main, "game.g_Achievements.Instance().GetAchievementSettings('three').Score"), "30");
}

// Every saver tells the script whether its file was written, so the game can tell the player.
TEST_F(GameApiTest, SaversReturnWhetherTheFileWasWritten) {
  const std::string achievements = m_Dir / "achievements.xml";
  std::ofstream(achievements, std::ios::binary) << test::kDeclaration << "<Achievements/>";
  g_Achievements::Instance().LoadSettings(tarn::platform::Utf8ToWide(achievements));
  ASSERT_TRUE(Run(*m_Main,
                  "local p = game.g_ProfileManager.Instance().CreateProfile('Ann', true)\n"
                  "game.g_Achievements.Instance().GetProfileAchievements(p)\n"
                  "game.g_RecordTable.Instance().AddRecord(p, 10)"));
  const char* savers[] = {"game.g_ProfileManager.Instance().Save()", "game.g_GameOptions.Instance().Save()",
                          "game.g_RecordTable.Instance().Save()",
                          "game.g_Achievements.Instance().SaveProfilesAchievements()"};
  for (const char* saver : savers) EXPECT_EQ(Eval(*m_Main, saver), "true") << saver;
  // The saves folder gone and a file in its place: nothing can be written there.
  std::filesystem::remove_all(m_Dir / "saves");
  std::ofstream(m_Dir / "saves") << "in the way";
  for (const char* saver : savers) EXPECT_EQ(Eval(*m_Main, saver), "false") << saver;
}

TEST_F(GameApiTest, RunReceivesTheGameQuest) {
  CGameQuest quest;
  ASSERT_TRUE(Run(*m_Main,
                  "function Run(quest)\n"
                  "  received = quest\n"
                  "  missing = quest.GetLevelById('nowhere')\n"
                  "end"));
  // The quest is passed in from C++ as a pointer; the script keeps it and calls a lookup on it.
  m_Main->CallLuaFunction<void>("Run", &quest);
  EXPECT_TRUE(m_Errors.empty());
  EXPECT_EQ(Eval(*m_Main, "type(received.Load)"), "function");
  // Looking up an unknown level id gives nil rather than an error.
  EXPECT_EQ(Eval(*m_Main, "missing"), "nil");
  EXPECT_EQ(Eval(*m_Main, "type(game.CGameQuest())"), "userdata");
}

}  // namespace
}  // namespace game
