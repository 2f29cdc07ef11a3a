/*
 * Tests the quest scene model: flags on scene objects, scenes holding objects and areas, groups of
 * alternative states, fade effects in the global effects list, levels with their Lua scripts and
 * focus handling, the Lua thread pump, and quests as ordered lists of levels. MakeImage, MakeGroup
 * and MakeClip build objects by id, and Ids flattens a list to its ids for comparison. GroupTest
 * drives fades with a manual clock by stepping it and then calling g_EffectsList.Update().
 * LevelLuaTest sets up a Lua state whose functions append to the string "calls" and installs a
 * script runner that records runs. Its TearDown restores both.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "QuestTestUtil.h"
#include "core/Settings.h"
#include "core/TimeManager.h"
#include "lua/Lua.h"
#include "misc/StringTable.h"
#include "platform/Clock.h"
#include "qe/AlphaEffect.h"
#include "qe/Area.h"
#include "qe/ClipObject.h"
#include "qe/Cursor.h"
#include "qe/EffectsList.h"
#include "qe/ImageObject.h"
#include "qe/Level.h"
#include "qe/LevelHooks.h"
#include "qe/LuaThreadManager.h"
#include "qe/Quest.h"
#include "qe/QuestXml.h"
#include "qe/SceneGroup.h"
#include "support/ClipFiles.h"

namespace qe {
namespace {

using Ptr = boost::intrusive_ptr<CBaseSceneObject>;
using tarn::misc::FloatVector;

Ptr MakeImage(const std::wstring& id, int flags = 0) {
  Ptr object(new CImageObject());
  object->SetId(id);
  object->SetObjectFlags(flags);
  return object;
}

boost::intrusive_ptr<CSceneGroup> MakeGroup(const std::wstring& id, std::initializer_list<Ptr> childs) {
  boost::intrusive_ptr<CSceneGroup> group(new CSceneGroup());
  group->SetId(id);
  for (const Ptr& child : childs) {
    group->InsertChild(child, nullptr);
    // Each child is linked back to its group. The tests below read that link for group hints,
    // cursor ids and sound muting.
    child->SetParentGroup(group.get());
  }
  return group;
}

std::vector<std::wstring> Ids(const std::vector<Ptr>& list) {
  std::vector<std::wstring> ids;
  for (const Ptr& object : list) ids.push_back(object->GetIdRef());
  return ids;
}

TEST(SceneObject, FlagMasksRaiseOnlyWhenNoBitIsSetAndClearWhenOneIs) {
  CImageObject object;
  object.SetObjectFlags(CBaseSceneObject::ObjectFlagDisable);
  object.RaiseObjectFlag(3);
  EXPECT_EQ(object.GetObjectFlags(), CBaseSceneObject::ObjectFlagDisable);
  object.SetObjectFlags(3);
  object.ClearObjectFlag(3);
  EXPECT_EQ(object.GetObjectFlags(), 0);
  object.SetSelected(true);
  EXPECT_TRUE(object.IsSelected());
  // Script slot 4 is out of range for a scene object. Setting it is ignored, and reading it, like
  // reading -1, gives an empty script.
  object.SetLuaScript("x", 4);
  EXPECT_EQ(object.GetLuaScript(4), "");
  EXPECT_EQ(object.GetLuaScript(-1), "");
}

TEST(Scene, InsertAfterAGivenObjectOrAppend) {
  CScene scene;
  const Ptr a = MakeImage(L"a"), b = MakeImage(L"b"), c = MakeImage(L"c"), d = MakeImage(L"d");
  scene.InsertObject(a, nullptr);
  scene.InsertObject(b, nullptr);
  // c is inserted right after a.
  scene.InsertObject(c, a.get());
  // An anchor that is not in the scene makes the insert append, so d goes last.
  scene.InsertObject(d, MakeImage(L"stranger").get());
  EXPECT_EQ(Ids(scene.GetObjectList()), (std::vector<std::wstring>{L"a", L"c", L"b", L"d"}));
  // a is now listed twice, and RemoveObject takes out both entries.
  scene.InsertObject(a, d.get());
  scene.RemoveObject(*a);
  EXPECT_EQ(Ids(scene.GetObjectList()), (std::vector<std::wstring>{L"c", L"b", L"d"})) << "every entry goes";
  EXPECT_EQ(scene.EnumChilds(), 0u) << "inserting does not rebuild the total child list";
}

TEST(Scene, FindsObjectsByIdWithTheRulesForGroupsAndRemovedOnes) {
  CScene scene;
  const Ptr first = MakeImage(L"twin"), second = MakeImage(L"twin");
  const Ptr removed = MakeImage(L"gone", CBaseSceneObject::ObjectFlagRemoved);
  const Ptr removedChild = MakeImage(L"inner", CBaseSceneObject::ObjectFlagRemoved);
  const auto group = MakeGroup(L"box", {removedChild, MakeImage(L"other")});
  for (const Ptr& object : {first, second, removed, Ptr(group)}) scene.InsertObject(object, nullptr);
  Ptr area(new CArea());
  area->SetId(L"twin");
  scene.InsertArea(area, nullptr);
  Ptr exit(new CArea());
  exit->SetId(L"exit");
  scene.InsertArea(exit, nullptr);

  EXPECT_EQ(scene.FindObjectById(L"twin", false, false), first.get()) << "objects before areas";
  // IsContentObject returns the later "twin", while FindObjectById returns the earlier one.
  EXPECT_EQ(scene.IsContentObject(L"twin"), second.get());
  EXPECT_EQ(scene.FindObjectById(L"gone", false, false), nullptr);
  // The third argument lets removed top-level objects be found.
  EXPECT_EQ(scene.FindObjectById(L"gone", false, true), removed.get());
  EXPECT_EQ(scene.FindObjectById(L"inner", false, false), nullptr);
  // The second argument searches inside groups, and there the removed child is found even with the
  // third argument false.
  EXPECT_EQ(scene.FindObjectById(L"inner", true, false), removedChild.get());
  EXPECT_EQ(scene.FindObjectById(L"exit", false, false), exit.get());
  EXPECT_EQ(scene.IsContentObject(L"inner"), nullptr) << "groups are not entered";
  EXPECT_EQ(scene.IsContentArea(L"exit"), exit.get());

  scene.UpdateTotalChildList();
  // The flat list keeps top-level order and puts each group's children where the group was. The
  // group itself is not listed, and neither are the areas.
  EXPECT_EQ(Ids(scene.GetChildList()), (std::vector<std::wstring>{L"twin", L"twin", L"gone", L"inner", L"other"}));

  // The clone is deep. Child 3 is a new object whose parent group is the clone's own group at
  // index 3, and the areas are new objects too.
  std::unique_ptr<CScene> copy(scene.Clone());
  ASSERT_EQ(copy->EnumChilds(), 5u);
  EXPECT_NE(copy->GetChildList()[3], removedChild);
  EXPECT_EQ(copy->GetChildList()[3]->GetParentGroup(), copy->GetObjectList()[3].get());
  EXPECT_NE(copy->GetAreaList()[0], area);
}

Ptr MakeClip(const std::wstring& id, FloatVector pos, int flags = 0) {
  Ptr object(new CClipObject());  // without use_alpha: hit anywhere in its rectangle
  object->SetId(id);
  object->SetPos(pos);
  object->SetSize(FloatVector(10.0f, 10.0f));
  object->SetObjectFlags(flags);
  return object;
}

TEST(Scene, HitTestPassesOverHiddenDisabledAndRemovedObjectsAndGroups) {
  constexpr int kHidden = CBaseSceneObject::ObjectFlagHidden;
  CScene scene;
  scene.InsertObject(MakeClip(L"hidden top", FloatVector(0, 0), kHidden), nullptr);
  scene.InsertObject(MakeClip(L"removed", FloatVector(0, 0), CBaseSceneObject::ObjectFlagRemoved), nullptr);
  scene.InsertObject(MakeClip(L"visible", FloatVector(0, 0)), nullptr);
  const auto disabledGroup = MakeGroup(L"g", {MakeClip(L"in disabled group", FloatVector(20, 0))});
  disabledGroup->SetObjectFlags(CBaseSceneObject::ObjectFlagDisable);
  scene.InsertObject(disabledGroup, nullptr);
  scene.InsertObject(MakeGroup(L"open", {MakeClip(L"in group", FloatVector(40, 0))}), nullptr);
  boost::intrusive_ptr<CArea> hiddenArea(new CArea()), disabledArea(new CArea());
  // Both areas cover the square from (15, -5) to (25, 5), which contains (20, 0). The disabled
  // area is inserted first.
  for (const auto& area : {disabledArea, hiddenArea}) {
    for (const FloatVector& p : {FloatVector(15, -5), FloatVector(25, -5), FloatVector(25, 5), FloatVector(15, 5)})
      area->InsertPoint(new CAreaPoint(p), nullptr);
    scene.InsertArea(area, nullptr);
  }
  disabledArea->SetObjectFlags(CBaseSceneObject::ObjectFlagDisable);
  hiddenArea->SetObjectFlags(kHidden);
  // The flat child list is rebuilt after the last insert, because inserting does not rebuild it.
  scene.UpdateTotalChildList();

  // At (0, 0) the hidden clip and the removed clip are passed over in favour of the visible one.
  EXPECT_EQ(scene.HitTest(FloatVector(0, 0))->GetIdRef(), L"visible");
  // At (20, 0) the child of the disabled group and the disabled area are passed over before the
  // hidden area is returned.
  EXPECT_EQ(scene.HitTest(FloatVector(20, 0)), hiddenArea.get()) << "areas are skipped only when disabled";
  EXPECT_EQ(scene.HitTest(FloatVector(40, 0))->GetIdRef(), L"in group");
  EXPECT_EQ(scene.HitTest(FloatVector(100, 0)), nullptr);
}

TEST(ClipObject, SoundsAreMutedWhileItOrItsGroupIsHiddenOrItsOwnFlagIsSet) {
  boost::intrusive_ptr<CClipObject> clip(new CClipObject());
  const auto group = MakeGroup(L"g", {clip});
  group->SetObjectFlags(CBaseSceneObject::ObjectFlagHidden);
  // The muting is expected to change only when Update runs after the group's flags change.
  clip->Update();
  EXPECT_TRUE(clip->GetClip().IsSoundsDisabled());
  group->SetObjectFlags(0);
  clip->Update();
  EXPECT_FALSE(clip->GetClip().IsSoundsDisabled());
  // DisableSounds mutes straight away, and a later Update keeps the clip muted while the clip's
  // own flag is set.
  clip->DisableSounds(true);
  EXPECT_TRUE(clip->GetClip().IsSoundsDisabled()) << "at once";
  clip->Update();
  EXPECT_TRUE(clip->GetClip().IsSoundsDisabled());
}

class ClipObjectFiles : public tarn::misc::anim::test::ClipFiles {};

TEST_F(ClipObjectFiles, ACloneShowsItsClipAgainWhenTheDefinitionsAreReloaded) {
  Write("clips/door.xml", Declared(R"(<Clip id="door" w="10" h="10"><image id="leaf" vis="true"/></Clip>)"));
  Manager().LoadClips();
  CClipObject source;
  source.SetClipId(L"door");
  const boost::intrusive_ptr<CBaseSceneObject> copy(source.Clone());
  // This reference is read again after the reload, so it checks the clone's own clip object in
  // place.
  const tarn::misc::anim::CClip& clip = static_cast<const CClipObject&>(*copy).GetClip();
  ASSERT_EQ(clip.GetObjectList().size(), 1u);
  // After the definitions are reloaded, neither the clone nor the source may be left with an empty
  // clip.
  Manager().ReloadAll();
  EXPECT_EQ(clip.GetObjectList().size(), 1u);
  EXPECT_EQ(source.GetClip().GetObjectList().size(), 1u);
}

class GroupTest : public testing::Test {
 protected:
  void SetUp() override {
    // Alpha effects take their time from this manager, which the manual clock drives. The manager
    // link and the global effects list are reset after each test, so no fade carries over.
    CAlphaEffect::SetTimeManager(&time);
    g_EffectsList.Clear();
  }
  void TearDown() override {
    g_EffectsList.Clear();
    CAlphaEffect::SetTimeManager(nullptr);
  }
  // Time moves only when the clock is advanced and the manager is updated. Effects see the new
  // time at their next Update.
  void Step(double milliseconds) {
    clock.Advance(milliseconds);
    time.Update();
  }

  tarn::platform::CManualClock clock{0.0};
  tarn::core::CTimeManager time{clock};
};

TEST_F(GroupTest, PositionIsTheMeanOfVisibleChildsOrOfAll) {
  const Ptr a = MakeImage(L"a", CBaseSceneObject::ObjectFlagHidden), b = MakeImage(L"b", CBaseSceneObject::ObjectFlagHidden);
  a->SetPos(FloatVector(0.0f, 0.0f));
  b->SetPos(FloatVector(10.0f, 4.0f));
  const auto group = MakeGroup(L"g", {a, b});
  // While both children are hidden, the position is the mean of all of them: ((0 + 10) / 2, (0 +
  // 4) / 2) = (5, 2). Once b shows, only b counts.
  EXPECT_EQ(group->GetPos(), FloatVector(5.0f, 2.0f));
  b->ClearObjectFlag(CBaseSceneObject::ObjectFlagHidden);
  EXPECT_EQ(group->GetPos(), FloatVector(10.0f, 4.0f));
  // An empty group sits at (0, 0).
  EXPECT_EQ(MakeGroup(L"empty", {})->GetPos(), FloatVector(0.0f, 0.0f));
}

TEST_F(GroupTest, SetCurrentByNumberShowsOneChild) {
  const auto group = MakeGroup(L"g", {MakeImage(L"1"), MakeImage(L"2"), MakeImage(L"3")});
  // Numbers count from 1, so 2 shows the child "2". Number 0 matches no child and leaves none
  // visible.
  group->SetCurrentByNumber(2);
  EXPECT_EQ(group->GetFirstVisibleState(), L"2");
  EXPECT_TRUE(group->IsCurrent(L"2"));
  EXPECT_FALSE(group->IsCurrent(L"1"));
  group->SetCurrentByNumber(0);
  EXPECT_EQ(group->GetFirstVisibleState(), L"");
}

TEST_F(GroupTest, SetCurrentCrossFadesAndOnlyTheFirstEffectIsInstant) {
  const Ptr first = MakeImage(L"first"), second = MakeImage(L"second", CBaseSceneObject::ObjectFlagHidden);
  const auto group = MakeGroup(L"g", {first, second});
  group->SetCurrent(L"first", false, 500.0f, nullptr);
  EXPECT_EQ(g_EffectsList.EnumEffects(), 0u) << "already current: nothing to fade";

  // With true, the fade-in is the instant one. Two effects start, one fading out and one fading
  // in, and the hidden flags switch at once.
  group->SetCurrent(L"second", true, 500.0f, nullptr);
  EXPECT_EQ(g_EffectsList.EnumEffects(), 2u);
  EXPECT_TRUE(first->ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden));
  EXPECT_FALSE(second->ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden));
  Step(250.0);
  g_EffectsList.Update();
  EXPECT_FLOAT_EQ(second->GetAlpha(), 1.0f) << "the instant fade-in shows fully at once";
  // At 250 ms of a 500 ms fade, the outgoing state is at 1 - 250 / 500 = 0.5.
  EXPECT_FLOAT_EQ(first->GetAlpha(), 0.5f);
  // At 501 ms both fades have ended, and both alphas are back to -1, as when no fade is running.
  Step(251.0);
  g_EffectsList.Update();
  EXPECT_EQ(g_EffectsList.EnumEffects(), 0u);
  EXPECT_EQ(first->GetAlpha(), -1.0f);
  EXPECT_EQ(second->GetAlpha(), -1.0f);

  group->SetCurrent(L"first", false, 0.01f, nullptr);
  EXPECT_EQ(g_EffectsList.EnumEffects(), 0u) << "no fade at 0.01 ms";
  EXPECT_TRUE(group->IsCurrent(L"first"));
  // An id that no child has leaves every state hidden.
  group->SetCurrent(L"nobody", false, 0.0f, nullptr);
  EXPECT_EQ(group->GetFirstVisibleState(), L"");
}

TEST_F(GroupTest, EffectsListDropsEndedEffectsAndClearKeepsTheLastAlpha) {
  const Ptr object = MakeImage(L"x");
  g_EffectsList.AddEffect(new CBaseEffect());
  g_EffectsList.AddEffect(new CAlphaEffect(object, true, false, 500.0f, nullptr));
  g_EffectsList.Update();
  EXPECT_EQ(g_EffectsList.EnumEffects(), 1u) << "a base effect ends at its first update";
  Step(100.0);
  g_EffectsList.Update();
  // At 100 ms of a 500 ms fade-in, the alpha is 100 / 500 = 0.2.
  EXPECT_FLOAT_EQ(object->GetAlpha(), 0.2f);
  // Clear drops the effect but does not reset the object's alpha.
  g_EffectsList.Clear();
  EXPECT_FLOAT_EQ(object->GetAlpha(), 0.2f);
}

TEST_F(GroupTest, DestroyingALevelEndsTheEffectsOnItsOwnObjectsOnly) {
  // A level played once and a fresh copy of it started after it: the first goes (Lua collects
  // it) while a state of the second cross-fades.
  const auto chest = [](CLevel& level) {
    boost::intrusive_ptr<CScene> scene(new CScene());
    const auto group = MakeGroup(L"chest", {MakeImage(L"closed"), MakeImage(L"open", CBaseSceneObject::ObjectFlagHidden)});
    scene->InsertObject(group, nullptr);
    level.InsertScene(scene, nullptr);
    return group;
  };
  boost::intrusive_ptr<CLevel> played(new CLevel()), fresh(new CLevel());
  const auto old = chest(*played), current = chest(*fresh);
  old->SetCurrent(L"open", false, 500.0f, nullptr);
  current->SetCurrent(L"open", false, 500.0f, nullptr);
  g_EffectsList.AddEffect(new CBaseEffect());  // on no object: ends with any level, as before
  // Each cross-fade adds two effects, so 2 + 2 + 1 base effect = 5.
  EXPECT_EQ(g_EffectsList.EnumEffects(), 5u);
  // Releasing the played level ends its two fades and the base effect, leaving the fresh level's
  // 2.
  played = nullptr;
  EXPECT_EQ(g_EffectsList.EnumEffects(), 2u) << "the fresh level's cross-fade goes on";
  // Two 300 ms steps take the fresh fade past its 500 ms length.
  for (int frame = 0; frame < 2; ++frame) {
    Step(300.0);
    g_EffectsList.Update();
  }
  EXPECT_EQ(g_EffectsList.EnumEffects(), 0u);
  EXPECT_EQ(current->GetStateById(L"closed")->GetAlpha(), -1.0f) << "the hidden state is no longer drawn";
  EXPECT_EQ(current->GetStateById(L"open")->GetAlpha(), -1.0f);
  fresh = nullptr;
}

TEST_F(GroupTest, DestroyingACopyThatSharesTheScenesLeavesTheirFadesRunning) {
  boost::intrusive_ptr<CLevel> level(new CLevel());
  boost::intrusive_ptr<CScene> scene(new CScene());
  const auto chest = MakeGroup(L"chest", {MakeImage(L"closed"), MakeImage(L"open", CBaseSceneObject::ObjectFlagHidden)});
  scene->InsertObject(chest, nullptr);
  level->InsertScene(scene, nullptr);
  chest->SetCurrent(L"open", false, 500.0f, nullptr);
  Step(100.0);
  g_EffectsList.Update();
  // The copy is made 100 ms into the fade. Releasing the copy must not end the original's effects.
  boost::intrusive_ptr<CLevel> copy(new CLevel(*level));  // as qe.CLevel(level) makes it
  copy = nullptr;
  EXPECT_EQ(g_EffectsList.EnumEffects(), 2u) << "the played level's cross-fade goes on";
  // A further 401 ms brings the total to 501 ms, past the 500 ms fade.
  Step(401.0);
  g_EffectsList.Update();
  EXPECT_EQ(chest->GetStateById(L"open")->GetAlpha(), -1.0f) << "not stuck half faded in";
  EXPECT_EQ(chest->GetStateById(L"closed")->GetAlpha(), -1.0f) << "the hidden state is no longer drawn";
  // The scene still names the original level as its parent after the copy is gone.
  EXPECT_EQ(scene->GetParentLevel(), level.get());
}

// A level whose scripts and cursor calls land in the Lua global "calls".
class LevelLuaTest : public testing::Test {
 protected:
  void SetUp() override {
    // The cursor_lua_widget table's functions append "set:id;" or "drop;" to calls, so cursor
    // changes can be read back as one string.
    ASSERT_TRUE(lua.Run(
        "calls = ''\n"
        "quest = {}\n"
        "cursor_lua_widget = {SetGameCursor = function(id) calls = calls .. 'set:' .. id .. ';' end,\n"
        "                     DropGameCursor = function() calls = calls .. 'drop;' end}\n"));
    // Object scripts do not run in Lua here. The runner records "id:script" in runs instead.
    SetObjectScriptRunner([this](CBaseSceneObject& object, int script) {
      runs.push_back(object.GetIdRef() + L":" + std::to_wstring(script));
    });
    // A stale hint shows whether focus changes replace the hint.
    g_Cursor.SetHintText(L"stale");
  }
  void TearDown() override {
    SetObjectScriptRunner(nullptr);
    // Clearing the cursor keeps this test's hint and cursor from reaching the next test.
    g_Cursor.ClearCursor(true);
  }
  std::string Calls() {
    lua_getglobal(lua.GetState(), "calls");
    // The string is copied before the pop, since popping may let Lua free it.
    std::string text = lua_tostring(lua.GetState(), -1);
    lua_pop(lua.GetState(), 1);
    return text;
  }

  tarn::lua::CLua lua{L"qe_level", false};
  std::vector<std::wstring> runs;
  std::vector<std::wstring> hints;
};

TEST_F(LevelLuaTest, FocusChangesRunScriptsCallTheCursorAndShowHints) {
  CLevel level;
  const Ptr a = MakeImage(L"a"), b = MakeImage(L"b");
  a->SetHint(L"hint a");
  const auto group = MakeGroup(L"box", {b});
  group->SetHint(L"hint box");

  // a runs script 1 and sets cursor a. Focusing a again does nothing. Moving to b runs a's script
  // 2 and b's script 1, and takes the cursor id and hint from b's group "box". Null runs b's
  // script 2, drops the cursor and clears the hint.
  for (CBaseSceneObject* focus : {a.get(), a.get(), b.get(), static_cast<CBaseSceneObject*>(nullptr)}) {
    level.UpdateFocusedObject(focus);
    hints.push_back(g_Cursor.GetHintText());
  }
  EXPECT_EQ(runs, (std::vector<std::wstring>{L"a:1", L"a:2", L"b:1", L"b:2"}));
  EXPECT_EQ(Calls(), "set:a;set:box;drop;");
  EXPECT_EQ(hints, (std::vector<std::wstring>{L"hint a", L"hint a", L"hint box", L""}));
}

// A game plays a copy of the quest's level: a hint that names no string is reported with the
// quest file the level came from, on the copy as on the level itself.
TEST_F(LevelLuaTest, AHintMistakeNamesTheQuestFileOnACopyOfTheLevel) {
  const std::string xml = "<?xml version=\"1.0\"?>\n<Quest><level id=\"one\"><scene id=\"study\"><objects>"
                          "<object id=\"lamp\" type=\"image\" hint=\"$7199\"/>"
                          "</objects></scene></level></Quest>";
  tarn::core::CSettings tree;
  ASSERT_TRUE(tree.ParseXml(xml.data(), xml.size()));
  boost::intrusive_ptr<CLevel> level(new CLevel());
  {
    // The level is loaded inside the scope, so the file name is recorded. The test then expects
    // the clone to report that name.
    const CQuestFileScope file(L"properties/quest.xml");
    level->Load(tree.GetChildRef(L"level", true), false);
  }
  boost::intrusive_ptr<CLevel> copy(level->Clone());
  tarn::misc::CStringTable& strings = tarn::misc::CStringTable::Instance();
  strings.SetFileName(L"properties/strings.xml");  // none here: every "$n" names no string
  // Focusing the clone's lamp looks up its hint, and the failed lookup is logged.
  const std::string log = test::CaptureLog([&] { copy->UpdateFocusedObject(copy->FindObjectById(L"lamp", false, false)); });
  // The string table file is reset so later tests are not affected.
  strings.SetFileName(L"");
  EXPECT_NE(log.find("properties/quest.xml: object \"lamp\" hint: \"$7199\" names no string"), std::string::npos)
      << log;
}

TEST_F(LevelLuaTest, LevelScriptsRedefineOnBoxTakeAndEmptyOnesRunNothing) {
  CLevel level;
  // With no script set, running the level script changes nothing.
  level.RunLevelScript();
  EXPECT_EQ(Calls(), "");
  level.SetLuaScript("calls = calls .. 'level;'", CLevel::ScriptLevel);
  level.SetLuaScript("calls = calls .. 'start;'", CLevel::ScriptStart);
  level.RunLevelScript();
  level.RunStartLevelScript();
  EXPECT_EQ(Calls(), "level;start;");
  // ScriptCount is one past the last slot, so setting it is ignored.
  level.SetLuaScript("ignored", CLevel::ScriptCount);
  EXPECT_EQ(level.GetLuaScript(CLevel::ScriptCount), "");
}

TEST_F(LevelLuaTest, AScriptThatDoesNotCompileRunsNoOtherInItsPlace) {
  CLevel level;
  level.SetLuaScript("calls = calls .. 'start;'", CLevel::ScriptStart);
  level.SetLuaScript("this is not lua", CLevel::ScriptLevel);
  level.RunStartLevelScript();
  // The compile error is logged, captured here to keep the test output quiet, and calls stays at
  // "start;".
  test::CaptureLog([&] { level.RunLevelScript(); });
  EXPECT_EQ(Calls(), "start;");
  CScene shown, broken;
  shown.SetScript("calls = calls .. 'shown;'");
  broken.SetScript("this is not lua");
  shown.RunSceneScript();
  test::CaptureLog([&] { broken.RunSceneScript(); });
  EXPECT_EQ(Calls(), "start;shown;");
}

TEST_F(LevelLuaTest, SceneScriptGetsTheScene) {
  CScene scene;
  scene.RunSceneScript();
  EXPECT_EQ(Calls(), "");
  scene.SetScript("calls = calls .. 'shown:' .. tostring(_current_scene ~= nil) .. ';'");
  scene.RunSceneScript();
  // Only the prefix is checked, so the test does not depend on how the boolean is written.
  EXPECT_EQ(Calls().rfind("shown:", 0), 0u);
}

// A thing that slips away when the pointer comes: its enter script takes it out of the scene,
// which held it last. The level finishes focusing it all the same.
TEST_F(LevelLuaTest, AnEnterScriptMayRemoveItsOwnObject) {
  boost::intrusive_ptr<CLevel> level(new CLevel());
  boost::intrusive_ptr<CScene> scene(new CScene());
  level->InsertScene(scene, nullptr);
  CBaseSceneObject* lamp = nullptr;
  {
    // The local reference ends with this block, so the scene holds the only reference and lamp is
    // a plain pointer.
    const Ptr made = MakeImage(L"lamp");
    made->SetHint(L"lamp hint");
    scene->InsertObject(made, nullptr);
    lamp = made.get();
  }
  scene->UpdateTotalChildList();
  // The runner removes the object when its mouse-enter script would run, which happens in the
  // middle of UpdateFocusedObject.
  SetObjectScriptRunner([&level](CBaseSceneObject& object, int script) {
    if (script == CBaseSceneObject::ScriptMouseEnter) level->RemoveObject(object.GetIdRef());
  });

  level->UpdateFocusedObject(lamp);
  EXPECT_EQ(scene->EnumObjects(), 0u);
  // The cursor and the hint still come from the removed lamp, and the later null focus drops the
  // cursor once.
  EXPECT_EQ(Calls(), "set:lamp;");
  EXPECT_EQ(g_Cursor.GetHintText(), L"lamp hint");
  level->UpdateFocusedObject(nullptr);
  EXPECT_EQ(Calls(), "set:lamp;drop;");
}

TEST_F(LevelLuaTest, RemoveObjectDropsTheFocusOfItsGroupChild) {
  boost::intrusive_ptr<CLevel> level(new CLevel());
  boost::intrusive_ptr<CScene> scene(new CScene());
  level->InsertScene(scene, nullptr);
  EXPECT_EQ(scene->GetParentLevel(), level.get());
  const Ptr child = MakeImage(L"inner");
  scene->InsertObject(MakeGroup(L"box", {child}), nullptr);
  scene->UpdateTotalChildList();
  child->SetHint(L"inner hint");
  level->UpdateFocusedObject(child.get());
  runs.clear();

  level->RemoveObject(L"inner");
  EXPECT_EQ(level->GetFocusedObject(), child.get()) << "only top-level objects are removed by id";
  EXPECT_EQ(g_Cursor.GetHintText(), L"inner hint");
  // Removing the group drops the focus on its child and empties both lists. runs was cleared
  // above, so any script run by the removal would show.
  level->RemoveObject(L"box");
  EXPECT_EQ(level->GetFocusedObject(), nullptr);
  EXPECT_EQ(scene->EnumObjects(), 0u);
  EXPECT_EQ(scene->EnumChilds(), 0u);
  EXPECT_TRUE(runs.empty()) << "no leave script";
  EXPECT_EQ(g_Cursor.GetHintText(), L"");
}

TEST_F(LevelLuaTest, ThreadPumpCallsManageThreadsOnlyWhileItsHostLives) {
  // With no Lua state set, Update calls nothing and the elapsed time stays 0.
  g_LuaThreadManager.Update();
  EXPECT_EQ(g_LuaThreadManager.GetElapsedTime(), 0.0f);
  {
    tarn::lua::CLua threads(L"threads", false);
    ASSERT_TRUE(threads.Run("pumped = 0\nfunction ManageThreads() pumped = pumped + 1 end"));
    g_LuaThreadManager.SetLua(threads);
    // ManageThreads runs once per Update, so two updates leave pumped at 2.
    g_LuaThreadManager.Update();
    g_LuaThreadManager.Update();
    lua_getglobal(threads.GetState(), "pumped");
    EXPECT_EQ(lua_tointeger(threads.GetState(), -1), 2);
    lua_pop(threads.GetState(), 1);
  }
  // Destroying the CLua clears the manager's link to it.
  EXPECT_EQ(g_LuaThreadManager.GetLua(), nullptr);
  g_LuaThreadManager.Update();  // the host is gone: nothing to call
  // Clear resets the manager for the tests that follow.
  g_LuaThreadManager.Clear();
}

// The threads' errors go where every script error goes: one report, once on standard error.
TEST(LuaThreadManager, ErrorsAreReportedAsScriptErrorsAre) {
  std::vector<std::string> reported;
  tarn::lua::CLua::SetErrorObserver([&](const std::string& text) { reported.push_back(text); });
  // Standard error is captured to count the message: it must appear exactly once.
  testing::internal::CaptureStderr();
  g_LuaThreadManager.Error("thread 'walk' failed: level.lua:7: no door");
  const std::string err = testing::internal::GetCapturedStderr();
  tarn::lua::CLua::SetErrorObserver(nullptr);
  // The observer receives the text exactly as given.
  EXPECT_EQ(reported, std::vector<std::string>{"thread 'walk' failed: level.lua:7: no door"});
  const std::size_t first = err.find("no door");
  ASSERT_NE(first, std::string::npos) << err;
  EXPECT_EQ(err.find("no door", first + 1), std::string::npos) << err;
}

TEST(Level, CloneIsDeepAndQuestInsertsAfterOrAppends) {
  boost::intrusive_ptr<CLevel> level(new CLevel());
  level->SetId(L"l");
  level->SetShowChildSceneAreas(false);
  boost::intrusive_ptr<CScene> scene(new CScene());
  scene->InsertObject(MakeImage(L"a"), nullptr);
  level->InsertScene(scene, nullptr);
  boost::intrusive_ptr<CLevel> copy(level->Clone());
  EXPECT_EQ(copy->GetId(), L"l");
  EXPECT_FALSE(copy->GetShowChildSceneAreas());
  ASSERT_EQ(copy->EnumScenes(), 1u);
  // The clone's scene and objects are new, and the new scene points at the new level.
  EXPECT_NE(copy->GetSceneList()[0], scene);
  EXPECT_EQ(copy->GetSceneList()[0]->GetParentLevel(), copy.get());
  EXPECT_NE(copy->FindObjectById(L"a", false, false), level->FindObjectById(L"a", false, false));

  CQuest quest;
  boost::intrusive_ptr<CLevel> third(new CLevel());
  quest.InsertLevel(level, nullptr);
  // third is inserted after copy, which is not in the quest yet, so third is appended. copy then
  // goes after level, giving level, copy, third.
  quest.InsertLevel(third, copy.get());
  quest.InsertLevel(copy, level.get());
  ASSERT_EQ(quest.EnumLevels(), 3u);
  EXPECT_EQ(quest.GetLevelList()[1], copy);
  EXPECT_EQ(quest.GetLevelList()[2], third);
  quest.RemoveLevel(*copy);
  EXPECT_EQ(quest.EnumLevels(), 2u);
}

// A scene taken out of its level still belongs to it (a widget may still show it and focus
// its objects), until the level goes.
TEST(Level, ARemovedSceneKeepsItsLevelWhileTheLevelLives) {
  boost::intrusive_ptr<CLevel> level(new CLevel());
  boost::intrusive_ptr<CScene> scene(new CScene());
  level->InsertScene(scene, nullptr);
  level->RemoveScene(*scene);
  EXPECT_EQ(level->EnumScenes(), 0u);
  EXPECT_EQ(scene->GetParentLevel(), level.get());
  level.reset();
  EXPECT_EQ(scene->GetParentLevel(), nullptr);
}

TEST(SceneGroupTest, AGroupNeverHoldsItselfOrAGroupHoldingIt) {
  boost::intrusive_ptr<CSceneGroup> outer(new CSceneGroup), inner(new CSceneGroup);
  outer->InsertChild(inner, nullptr);
  // Inserting outer into itself, or into inner which it already holds, is refused. Outer keeps one
  // child and inner keeps none.
  outer->InsertChild(outer, nullptr);
  inner->InsertChild(outer, nullptr);
  EXPECT_EQ(outer->GetChildList().size(), 1u);
  EXPECT_TRUE(inner->GetChildList().empty());
  EXPECT_TRUE(outer->Contains(*inner));
}

}  // namespace
}  // namespace qe
