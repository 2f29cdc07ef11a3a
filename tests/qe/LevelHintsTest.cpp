#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "QuestTestUtil.h"
#include "qe/AlphaEffect.h"
#include "qe/Cursor.h"
#include "qe/EffectsList.h"
#include "qe/HintFiles.h"
#include "qe/HintStateIndex.h"
#include "qe/HintsSceneView.h"
#include "qe/ImageObject.h"
#include "qe/Level.h"
#include "qe/LevelHints.h"
#include "qe/LevelHintsGenerator.h"
#include "qe/ObjectsBox.h"
#include "qe/SceneGroup.h"

namespace qe {
namespace {

using Ptr = boost::intrusive_ptr<CBaseSceneObject>;
constexpr int kRemoved = CBaseSceneObject::ObjectFlagRemoved;

// Plays the part of the scene widget: clicks run the handler registered for the object id.
class FakeView : public IHintsSceneView {
 public:
  std::wstring GetSceneId() const override { return Scene; }
  std::vector<ChildScene> GetChildScenes() const override { return Childs; }
  void SetScene(CScene* scene) override { Scene = scene ? scene->GetId() : std::wstring(); }
  void RunMouseCickScript(CBaseSceneObject* object, const tarn::misc::FloatVector&) override {
    const auto found = Clicks.find(object->GetId());
    if (found != Clicks.end()) found->second();
  }

  std::wstring Scene = L"main";
  std::vector<ChildScene> Childs;
  std::map<std::wstring, std::function<void()>> Clicks;
};

// A level built by hand in a fresh working folder (hint files are relative to it).
class HintsTest : public testing::Test {
 protected:
  HintsTest() : m_OldDir(std::filesystem::current_path()) {
    std::filesystem::current_path(m_Folder / "");
    std::filesystem::create_directory("hints");
    level.SetId(L"level1");
    AddScene(L"main", 0);
  }
  ~HintsTest() override {
    g_Cursor.ClearCursor(true);
    SetPlayerHintsFolder(std::wstring());
    std::filesystem::current_path(m_OldDir);
  }

  CScene& AddScene(const std::wstring& id, int flags) {
    boost::intrusive_ptr<CScene> scene(new CScene());
    scene->SetId(id);
    scene->SetFlags(flags);
    level.InsertScene(scene, nullptr);
    return *scene;
  }
  Ptr AddObject(const std::wstring& id, const std::wstring& sceneId = L"main", int flags = 0) {
    Ptr object(new CImageObject());
    object->SetId(id);
    object->SetObjectFlags(flags);
    object->SetLuaScript("click()", CBaseSceneObject::ScriptMouseClick);
    level.GetSceneById(sceneId)->InsertObject(object, nullptr);
    return object;
  }
  bool Carries(const Ptr& object) const { return g_Cursor.GetCursorObject() == object.get(); }
  std::string HintFile() const { return test::ReadFile(m_Folder / "hints" / "level1"); }
  bool HintFileExists() const { return std::filesystem::exists(m_Folder / "hints" / "level1"); }

  test::TempFolder m_Folder;
  std::filesystem::path m_OldDir;
  CLevel level;
  CObjectsBox box;
  FakeView view;
};

// key taken into the box, then used on the chest completes; the decoy is a detour.
class KeyAndChest : public HintsTest {
 protected:
  KeyAndChest() {
    key = AddObject(L"key");
    chest = AddObject(L"chest");
    decoy = AddObject(L"decoy");
    generator = std::make_unique<CLevelHintsGenerator>(&level, &g_Cursor, &box, &view);
    view.Clicks[L"key"] = [this] {
      if (g_Cursor.GetCursorObject()) return;
      key->SetObjectFlags(kRemoved);
      box.InsertObject(key, nullptr);
      generator->ObjectTaken(L"key");
    };
    view.Clicks[L"chest"] = [this] {
      if (!Carries(key)) return;
      chest->SetObjectFlags(CBaseSceneObject::ObjectFlagDisable);
      box.RemoveObject(L"key");
      generator->LevelComplete();
    };
    view.Clicks[L"decoy"] = [this] {
      if (!g_Cursor.GetCursorObject()) decoy->SetObjectFlags(CBaseSceneObject::ObjectFlagHidden);
    };
  }
  void TakeKey() {
    key->SetObjectFlags(kRemoved);
    box.InsertObject(key, nullptr);
  }

  Ptr key, chest, decoy;
  std::unique_ptr<CLevelHintsGenerator> generator;
};

TEST_F(HintsTest, OnlyClickCompletesTheLevelWritesTwoNodesAndOneMarkedEdge) {
  const Ptr door = AddObject(L"door");
  CLevelHintsGenerator generator(&level, &g_Cursor, &box, &view);
  view.Clicks[L"door"] = [&] {
    door->SetObjectFlags(kRemoved);
    generator.LevelComplete();
  };
  ASSERT_TRUE(generator.Generate());
  EXPECT_EQ(generator.GetStatesCount(), 2u);
  EXPECT_EQ(door->GetObjectFlags(), 0) << "the start state is restored";
  const std::string expected("\x01\0\0\0\x02\0\0\0"                        // state size, node count
                             "\x01\0\0\x01\0"                              // node 0: mask, open, state, 1 edge
                             "\x01\0\0\xFF\xFF\x01\0\xFF\xFF"              // marked click on door to node 1
                             "\x01\x01\x04\0\0",                           // node 1: complete, door removed
                             8 + 5 + 9 + 5);
  EXPECT_EQ(HintFile(), expected);
  EXPECT_EQ(test::ReadFile(m_Folder / "hints" / "hints.log"), "-in\n-out\n");
}

// Opening the chest fades it open, as a group's SetCurrent does. The level is back in its start
// state after the search, with no fade of the search left to show the chest opening; a fade
// that ran before the search goes on.
TEST_F(KeyAndChest, TheSearchLeavesNoFadeOfItsClicksBehind) {
  g_EffectsList.Clear();
  g_EffectsList.AddEffect(new CAlphaEffect(decoy, true, false, 1000.0f, nullptr));
  const std::function<void()> open = view.Clicks[L"chest"];
  view.Clicks[L"chest"] = [this, open] {
    if (Carries(key)) g_EffectsList.AddEffect(new CAlphaEffect(chest, true, false, 1000.0f, nullptr));
    open();
  };
  ASSERT_TRUE(generator->Generate());
  EXPECT_EQ(g_EffectsList.EnumEffects(), 1u);
  g_EffectsList.Clear();
}

TEST_F(KeyAndChest, AHintFileThatCannotBeWrittenIsAFailure) {
  std::filesystem::remove_all(m_Folder / "hints");
  test::WriteFile(m_Folder / "hints", "a file where the folder should be");
  std::string log = test::CaptureLog([&] { EXPECT_FALSE(generator->Generate()); });
  EXPECT_NE(log.find("cannot be written"), std::string::npos) << log;
  EXPECT_EQ(key->GetObjectFlags(), 0) << "the start state is restored all the same";
}

// A game installed where it cannot write: the generated file goes to the player's folder, and
// a reader takes the newer of the player's file and the game's own, or the other one when it
// refuses the newer.
TEST_F(KeyAndChest, HintFilesGoToThePlayersFolderAndTheNewerOneIsRead) {
  const auto player = m_Folder / "player" / "hints";
  SetPlayerHintsFolder(player.wstring());
  std::filesystem::remove_all(m_Folder / "hints");
  test::WriteFile(m_Folder / "hints", "a file where the folder should be");
  ASSERT_TRUE(generator->Generate());
  const std::string generated = test::ReadFile(player / "level1");
  EXPECT_FALSE(generated.empty());
  EXPECT_NE(test::ReadFile(player / "hints.log").find("click on key\n"), std::string::npos)
      << "the search log goes with the file";
  EXPECT_EQ(CLevelHints(&level, &box, &view).GetHintObject(), L"key");

  // The game's own file, here shipped after the player's was made, is the one read...
  std::filesystem::remove(m_Folder / "hints");
  std::filesystem::create_directory(m_Folder / "hints");
  test::WriteFile(m_Folder / "hints" / "level1", generated);
  test::WriteFile(player / "level1", "a damaged file");
  const auto old = std::filesystem::last_write_time(m_Folder / "hints" / "level1") - std::chrono::hours(1);
  std::filesystem::last_write_time(player / "level1", old);
  EXPECT_EQ(CLevelHints(&level, &box, &view).GetHintObject(), L"key");
  // ...and when the player's is the newer (made for the level before the game changed it),
  // the player's is refused and the game's read all the same.
  std::filesystem::last_write_time(m_Folder / "hints" / "level1", old - std::chrono::hours(1));
  const std::string log =
      test::CaptureLog([&] { EXPECT_EQ(CLevelHints(&level, &box, &view).GetHintObject(), L"key"); });
  EXPECT_NE(log.find("player/hints/level1 is not used"), std::string::npos) << log;
  // The player's alone is read too.
  std::filesystem::remove(m_Folder / "hints" / "level1");
  test::WriteFile(player / "level1", generated);
  EXPECT_EQ(CLevelHints(&level, &box, &view).GetHintObject(), L"key");
}

// The search log is written as the saves are: a link planted at its name is replaced, and what
// it pointed to stays as it was.
TEST_F(KeyAndChest, TheSearchLogFollowsNoLink) {
  test::WriteFile(m_Folder / "precious.txt", "kept");
  std::filesystem::create_symlink(m_Folder / "precious.txt", m_Folder / "hints" / "hints.log");
  ASSERT_TRUE(generator->Generate());
  EXPECT_EQ(test::ReadFile(m_Folder / "precious.txt"), "kept");
  EXPECT_FALSE(std::filesystem::is_symlink(m_Folder / "hints" / "hints.log"));
  EXPECT_NE(test::ReadFile(m_Folder / "hints" / "hints.log").find("click on key\n"), std::string::npos);
}

// The search log shows how far a search came while it runs (a search that never ends is what
// it is read for): each line is in the file at once, and the log of an earlier search is gone.
TEST_F(KeyAndChest, TheSearchLogIsWrittenAsTheSearchGoes) {
  test::WriteFile(m_Folder / "hints" / "hints.log", "an earlier search\n");
  std::string seen;
  const std::function<void()> decoyClick = view.Clicks[L"decoy"];
  view.Clicks[L"decoy"] = [&] {
    if (seen.empty()) seen = test::ReadFile(m_Folder / "hints" / "hints.log");
    decoyClick();
  };
  ASSERT_TRUE(generator->Generate());
  EXPECT_EQ(seen.rfind("-in\nclick on key\n-in\n", 0), 0u) << seen;
  EXPECT_EQ(test::ReadFile(m_Folder / "hints" / "hints.log").find("an earlier search"), std::string::npos);
}

TEST_F(KeyAndChest, MergesOrdersAndMarksTheShortestWay) {
  ASSERT_TRUE(generator->Generate());
  // {} {key} {decoy} {key,decoy} and one complete node.
  EXPECT_EQ(generator->GetStatesCount(), 5u);
  EXPECT_EQ(box.EnumObjects(), 0u);
  EXPECT_EQ(key->GetObjectFlags(), 0);

  CLevelHints hints(&level, &box, &view);
  ASSERT_TRUE(hints.IsLoaded());
  for (int i = 0; i < 5; ++i) EXPECT_EQ(hints.GetHintObject(), L"key") << "the decoy is no shortest way";
  CLevelHints::ObjectsListT take;
  hints.GetPossibleTakeObjects(take);
  ASSERT_EQ(take.size(), 1u);
  EXPECT_EQ(take[0], key);

  TakeKey();
  EXPECT_EQ(hints.GetHintObject(), L"chest");
  std::vector<CLevelHints::ObjectsActionsT> actions;
  hints.GetObjectActions(actions);
  ASSERT_EQ(actions.size(), 5u);
  ASSERT_EQ(actions[CLevelHints::ActionCanApply].size(), 1u);
  EXPECT_EQ(actions[CLevelHints::ActionCanApply][0].first, key);
  EXPECT_EQ(actions[CLevelHints::ActionCanApply][0].second, chest);
  EXPECT_TRUE(actions[CLevelHints::ActionTaken].empty());
  EXPECT_TRUE(actions[CLevelHints::ActionCompleteLevel].empty());

  const std::string log = test::ReadFile(m_Folder / "hints" / "hints.log");
  EXPECT_NE(log.find("click on key\n"), std::string::npos);
  EXPECT_EQ(log.find("click on chest with key\n"), std::string::npos) << "complete states are not logged";
}

TEST_F(KeyAndChest, ObjectsNotNeededInTheStoredStateDoNotStopAMatch) {
  decoy->SetObjectFlags(CBaseSceneObject::ObjectFlagDoNotNeed);
  view.Clicks.erase(L"decoy");
  ASSERT_TRUE(generator->Generate());
  EXPECT_EQ(generator->GetStatesCount(), 3u);
  CLevelHints hints(&level, &box, &view);
  decoy->SetObjectFlags(CBaseSceneObject::ObjectFlagHidden | CBaseSceneObject::ObjectFlagRemoved);
  EXPECT_EQ(hints.GetHintObject(), L"key");
}

TEST_F(KeyAndChest, UnmatchedStateFallsBackToAnAlwaysTakeableObject) {
  ASSERT_TRUE(generator->Generate());
  CLevelHints hints(&level, &box, &view);
  chest->SetObjectFlags(CBaseSceneObject::ObjectFlagHidden);  // a state the search never reached
  EXPECT_EQ(hints.GetHintObject(), L"");
  AddObject(L"coin", L"main", CBaseSceneObject::ObjectCanAlwaysTake | kRemoved);
  AddObject(L"ring", L"main", CBaseSceneObject::ObjectCanAlwaysTake);
  EXPECT_EQ(hints.GetHintObject(), L"ring");
}

// The index finds what comparing with every kept state in order finds: the first equal one,
// where a state kept earlier may skip a byte that a later one counts.
TEST(HintStateIndex, FindsTheFirstKeptStateThatAStateEquals) {
  const auto state = [](std::vector<std::uint8_t> bytes, std::uint8_t mask = 1) {
    HintState made;
    made.Bytes = std::move(bytes);
    made.SceneMask = mask;
    return made;
  };
  const HintState kept[] = {state({0, 1, 2}), state({kNotNeededBit | 4, 1, 2}), state({5, 1, 2}),
                            state({5, 1, 2}), state({kNotNeededBit, kNotNeededBit, 6})};
  CHintStateIndex index;
  EXPECT_EQ(index.Find(kept[0]), CHintStateIndex::kNone);
  for (std::uint32_t i = 0; i < std::size(kept); ++i) index.Add(kept[i], i + 10);
  const struct {
    HintState query;
    std::uint32_t found;
  } cases[] = {
      {state({0, 1, 2}), 10},
      {state({5, 1, 2}), 11},  // the not-needed byte of the earlier state is skipped
      {state({7, 1, 2}), 11},
      {state({5, 1, 2}, 2), CHintStateIndex::kNone},  // another scene open
      {state({5, 3, 2}), CHintStateIndex::kNone},
      {state({5, 3, 6}), 14},
  };
  for (const auto& c : cases) EXPECT_EQ(index.Find(c.query), c.found) << int(c.query.Bytes[0]) << int(c.query.Bytes[1]);
  index.Clear();
  EXPECT_EQ(index.Find(kept[0]), CHintStateIndex::kNone);
}

TEST_F(KeyAndChest, HintFileOfAnotherLevelShapeIsRefused) {
  ASSERT_TRUE(generator->Generate());
  AddObject(L"new");
  const std::string log = test::CaptureLog([&] {
    CLevelHints hints(&level, &box, &view);
    EXPECT_FALSE(hints.IsLoaded());
    EXPECT_EQ(hints.GetHintObject(), L"");
  });
  EXPECT_NE(log.find("made for another version of the level"), std::string::npos);
}

// Things of the box that their ids do not name, a member of a group and the second of two
// objects with one id, are still the box's after the search, and the hints know the state.
TEST_F(KeyAndChest, TheSearchGivesBackEveryThingOfTheBox) {
  boost::intrusive_ptr<CSceneGroup> medal(new CSceneGroup());
  medal->SetId(L"medal");
  const Ptr piece(new CImageObject());
  piece->SetId(L"piece");
  piece->SetObjectFlags(kRemoved);
  medal->InsertChild(piece, nullptr);
  piece->SetParentGroup(medal.get());
  level.GetSceneById(L"main")->InsertObject(medal, nullptr);
  AddScene(L"attic", 0);
  const Ptr otherDecoy = AddObject(L"decoy", L"attic", kRemoved);
  generator = std::make_unique<CLevelHintsGenerator>(&level, &g_Cursor, &box, &view);
  box.InsertObject(piece, nullptr);
  box.InsertObject(otherDecoy, nullptr);
  ASSERT_TRUE(generator->Generate());
  std::vector<const CBaseSceneObject*> held;
  for (auto it = box.GetObjects(); !it.IsEnd(); it.Next()) held.push_back(it.Get().Item.get());
  EXPECT_EQ(held, (std::vector<const CBaseSceneObject*>{piece.get(), otherDecoy.get()}));
  EXPECT_EQ(decoy->GetObjectFlags(), 0);
  EXPECT_EQ(CLevelHints(&level, &box, &view).GetHintObject(), L"key");
}

TEST_F(HintsTest, ClosingASceneInItsOwnWindowIsAMoveOfItsOwn) {
  AddScene(L"closeup", CScene::FlagSceneInNewWindow);
  const Ptr lens = AddObject(L"lens");
  const Ptr gem = AddObject(L"gem", L"closeup");
  CLevelHintsGenerator generator(&level, &g_Cursor, &box, &view);
  view.Clicks[L"lens"] = [&] { generator.SceneOpened(L"closeup"); };
  view.Clicks[L"gem"] = [&] {
    gem->SetObjectFlags(kRemoved);
    generator.Minigame();
    generator.LevelComplete();
  };
  ASSERT_TRUE(generator.Generate());
  EXPECT_EQ(generator.GetStatesCount(), 3u);
  EXPECT_EQ(view.Scene, L"main");

  CLevelHints hints(&level, &box, &view);
  std::vector<CLevelHints::ObjectsActionsT> actions;
  hints.GetObjectActions(actions);
  ASSERT_EQ(actions[CLevelHints::ActionMiniscene].size(), 1u);
  EXPECT_EQ(actions[CLevelHints::ActionMiniscene][0].first, lens);

  view.Childs = {{L"closeup", false}};
  EXPECT_EQ(hints.GetHintObject(), L"gem") << "closing is no shortest way";
  hints.GetObjectActions(actions);
  ASSERT_EQ(actions[CLevelHints::ActionCompleteLevel].size(), 1u);
  EXPECT_EQ(actions[CLevelHints::ActionCompleteLevel][0].first, gem);
  EXPECT_TRUE(actions[CLevelHints::ActionMinigame].empty()) << "completion wins over the mini-game";

  view.Childs = {{L"closeup", true}};
  hints.GetObjectActions(actions);
  EXPECT_EQ(actions[CLevelHints::ActionMiniscene].size(), 1u) << "a dead child widget is no open scene";
  EXPECT_NE(test::ReadFile(m_Folder / "hints" / "hints.log").find("close 2\n"), std::string::npos);
}

TEST_F(HintsTest, AlwaysTakeableClickCollectsTheOthersInOneEdge) {
  const Ptr a = AddObject(L"a", L"main", CBaseSceneObject::ObjectCanAlwaysTake);
  const Ptr b = AddObject(L"b", L"main", CBaseSceneObject::ObjectCanAlwaysTake);
  CLevelHintsGenerator generator(&level, &g_Cursor, &box, &view);
  int collected = 0;
  auto take = [&](const Ptr& object) {
    object->SetObjectFlags(kRemoved);
    generator.ObjectTaken(object->GetId());
    if (++collected % 2 == 0) generator.LevelComplete();
  };
  view.Clicks[L"a"] = [&] { take(a); };
  view.Clicks[L"b"] = [&] { take(b); };
  ASSERT_TRUE(generator.Generate());
  EXPECT_EQ(generator.GetStatesCount(), 2u) << "one click takes both";
  const std::string file = HintFile();
  ASSERT_GE(file.size(), 8u + 4u + 2u + 9u);
  EXPECT_EQ(file.substr(8 + 4, 2), std::string("\x02\0", 2)) << "a and b each give one edge";
  EXPECT_EQ(file.substr(8 + 4 + 2 + 7, 2), std::string("\0\0", 2)) << "the clicked object's own take is kept";
}

TEST_F(HintsTest, LevelThatCannotBeCompletedWritesNoFile) {
  const Ptr lamp = AddObject(L"lamp");
  CLevelHintsGenerator generator(&level, &g_Cursor, &box, &view);
  view.Clicks[L"lamp"] = [&] { lamp->SetObjectFlags(CBaseSceneObject::ObjectFlagHidden); };
  const std::string err = test::CaptureLog([&] { EXPECT_FALSE(generator.Generate()); });
  EXPECT_NE(err.find("level1"), std::string::npos);
  EXPECT_FALSE(HintFileExists());
  EXPECT_EQ(lamp->GetObjectFlags(), 0);
}

// Whatever stands where the hint file should be, the reader refuses it with one log line and
// the level has no hints: nothing is thrown at the script that asked, nothing waits, and no
// file is read further than a level can need.
TEST_F(HintsTest, BrokenHintFilesGiveNoHints) {
  AddObject(L"door");
  const std::string node0("\x01\0\0\x01\0\x01\0\0\xFF\xFF\x05\0\xFF\xFF", 14);
  const auto file = m_Folder / "hints" / "level1";
  const auto bytes = [&](std::string text) { return [&file, text] { test::WriteFile(file, text); }; };
  const struct {
    const char* name;
    std::function<void()> make;
    const char* reason;
  } cases[] = {
      {"missing", [] {}, "No hint file"},
      {"header cut", bytes(std::string("\x01\0\0", 3)), "cut short"},
      {"count beyond the data", bytes(std::string("\x01\0\0\0\xFF\xFF\xFF\x7F", 8)), "cut short"},
      {"edge cut", bytes(std::string("\x01\0\0\0\x01\0\0\0", 8) + node0.substr(0, 10)), "cut short"},
      {"edge to no node", bytes(std::string("\x01\0\0\0\x01\0\0\0", 8) + node0), "does not exist"},
      {"a folder", [&] { std::filesystem::create_directory(file); }, "it is a folder"},
      {"a link to an endless device", [&] { std::filesystem::create_symlink("/dev/zero", file); }, "no plain file"},
      {"a pipe", [&] { ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); }, "no plain file"},
      // Sparse: it takes no room on the disk.
      {"larger than any level needs",
       [&] {
         test::WriteFile(file, std::string("\x01\0\0\0\x01\0\0\0", 8) + node0);
         std::filesystem::resize_file(file, (std::uintmax_t{256} << 20) + 1);
       },
       "larger than 256 MiB"},
  };
  for (const auto& c : cases) {
    std::filesystem::remove(file);
    c.make();
    const std::string log = test::CaptureLog([&] {
      CLevelHints hints(&level, &box, &view);
      EXPECT_FALSE(hints.IsLoaded()) << c.name;
      EXPECT_EQ(hints.GetHintObject(), L"") << c.name;
      CLevelHints::ObjectsListT take{Ptr()};
      hints.GetPossibleTakeObjects(take);
      EXPECT_TRUE(take.empty()) << c.name;
    });
    EXPECT_NE(log.find("level1"), std::string::npos) << c.name;
    EXPECT_NE(log.find(c.reason), std::string::npos) << c.name << ": " << log;
  }
}

}  // namespace
}  // namespace qe
