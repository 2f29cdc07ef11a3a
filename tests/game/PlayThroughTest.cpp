// Plays the sample game headless from two recorded sessions: the first start (make a player
// with the keyboard, change a volume; in the study find the things of the list, click on
// nothing until clicks wait, take a hint, go to the garden through the window, leave by Menu
// and come back to the level as it was, take the key last and open the chest with it, leave the
// puzzle and open it again, win it; then the tower: find every thing there, in a close-up of a
// drawer and on the balcony, take a hint, mend the telescope with the lens, see the comet,
// which ends the game; quit through the quit window) and a second start that finds everything
// saved again and begins a new game. The screenshots of both are compared pixel for pixel with
// the references in data/playthrough.
//
// When a change to the game or the engine is meant to change the pictures, remake them with
//   TARN_REMAKE_SCREENSHOTS=1 ctest --test-dir build/test -R PlayThrough
// and look at every changed picture before committing it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "SampleRun.h"
#include "core/Settings.h"
#include "platform/Switches.h"
#include "platform/Text.h"
#include "platform/video/VideoSystem.h"

namespace {

namespace fs = std::filesystem;

// A session of about 1,400 frames takes some 90 s in a sanitizer build on a busy machine.
constexpr auto kTimeLimit = std::chrono::seconds(240);

class PlayThroughTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* root = tarn::platform::ReadSwitch(tarn::platform::Switch::TestRoot);
    m_Folder = (root ? fs::path(root) : fs::temp_directory_path()) / ("playthrough-" + std::to_string(getpid()));
    fs::remove_all(m_Folder);
    for (const char* folder : {"runtime", "data", "shots"}) fs::create_directories(m_Folder / folder);
    m_References = fs::path(TARN_TEST_DATA) / "playthrough";
    for (const char* replay : {"first.replay", "second.replay", "odd.replay", "last-look.replay"}) {
      fs::copy_file(m_References / replay, m_Folder / "shots" / replay);
    }
  }
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(m_Folder);
  }

  static fs::path Build() { return fs::read_symlink("/proc/self/exe").parent_path(); }
  static fs::path Sample() { return Build() / "sample-game"; }

  std::string Read(const fs::path& path) const {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  std::string Log() const { return Read(m_Folder / "log.txt"); }
  // The saves folder below a data folder.
  static fs::path SavesIn(const fs::path& data) { return data / "Tarn Sample Studio" / "Tarn Sample Game" / "saves"; }
  // The GUID of the first player of a saves.xml.
  static std::string Guid(const std::string& profiles) {
    const std::size_t start = profiles.find("guid=\"") + 6;
    return profiles.substr(start, profiles.find('"', start) - start);
  }
  fs::path Saves() const { return SavesIn(m_Folder / "data"); }

  // Plays one replay; the exit status, or -1 when the game had to be stopped. The player's data
  // lie in data (the test's own folder "data" when empty); the game is the sample unless a folder is given.
  int Play(const std::string& replay, fs::path data = fs::path(), const fs::path& game = Sample()) {
    if (data.empty()) data = m_Folder / "data";
    std::vector<std::string> arguments = {(Build() / "game").string(), "--folder", game.string(), "--headless",
                                          "--replay", (m_Folder / "shots" / replay).string()};
    std::vector<std::string> variables = {"XDG_RUNTIME_DIR=" + (m_Folder / "runtime").string(),
                                          "XDG_DATA_HOME=" + data.string(), "TARN_LOG_STDERR=1",
                                          "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin"};
    if (const char* asan = std::getenv("ASAN_OPTIONS")) variables.push_back(std::string("ASAN_OPTIONS=") + asan);
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (m_Folder / "log.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        return -1;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Compares each screenshot with its reference, or replaces the references when asked to.
  void CompareShots(const std::vector<std::string>& names) {
    const bool remake = tarn::platform::ReadSwitch(tarn::platform::Switch::RemakeScreenshots) != nullptr;
    for (const std::string& name : names) {
      const fs::path shot = m_Folder / "shots" / name;
      const fs::path reference = m_References / name;
      tarn::platform::video::Frame actual, expected;
      ASSERT_TRUE(tarn::platform::video::LoadPng(shot.string(), actual)) << name << " was not taken";
      if (remake) {
        fs::copy_file(shot, reference, fs::copy_options::overwrite_existing);
        continue;
      }
      ASSERT_TRUE(tarn::platform::video::LoadPng(reference.string(), expected)) << "no reference " << reference;
      ASSERT_EQ(actual.width, expected.width) << name;
      ASSERT_EQ(actual.height, expected.height) << name;
      std::size_t differing = 0;
      for (std::size_t i = 0; i < actual.pixels.size(); ++i) differing += actual.pixels[i] != expected.pixels[i];
      EXPECT_EQ(differing, 0u) << name << " differs from its reference in " << differing
                               << " pixels; the screenshot is " << shot;
    }
  }

  fs::path m_Folder;
  fs::path m_References;
};

// The states of a hint graph from which no clicks complete the level.
std::vector<int> DeadEnds(const game::test::HintGraph& graph) {
  std::vector<bool> reaches;
  for (const auto& node : graph.nodes) reaches.push_back(node.complete);
  for (bool changed = true; changed;) {
    changed = false;
    for (std::size_t node = 0; node < reaches.size(); ++node) {
      if (reaches[node]) continue;
      for (int target : graph.nodes[node].targets) {
        if (target >= 0 && static_cast<std::size_t>(target) < reaches.size() && reaches[target]) {
          reaches[node] = changed = true;
          break;
        }
      }
    }
  }
  std::vector<int> dead;
  for (std::size_t node = 0; node < reaches.size(); ++node)
    if (!reaches[node]) dead.push_back(static_cast<int>(node));
  return dead;
}

// What a save file keeps of a level: its id, the flags of every object in order, and what lies
// in the objects box (or flies to it).
struct SavedLevel {
  std::string level;
  std::vector<std::string> flags;
  std::set<std::string> boxed;
  bool operator==(const SavedLevel& other) const {
    return level == other.level && flags == other.flags && boxed == other.boxed;
  }
};

SavedLevel ReadSavedLevel(const fs::path& path) {
  SavedLevel saved;
  tarn::core::CSettings file;
  if (!file.LoadXml(tarn::platform::Utf8ToWide(path.string()))) return saved;
  const tarn::core::CSettingsGroup& root = file.GetChild(L"Progress");
  saved.level = tarn::platform::WideToUtf8(root.GetValue(L"level"));
  for (const tarn::core::CSettingsGroup* element = root.GetFirstChildRef(); element;
       element = element->GetNextSiblingRef()) {
    const std::string value = tarn::platform::WideToUtf8(element->GetValue(element->GetId() == L"box" ? L"id" : L"flags"));
    if (element->GetId() == L"box") {
      saved.boxed.insert(value);
    } else {
      saved.flags.push_back(value);
    }
  }
  return saved;
}

std::ostream& operator<<(std::ostream& out, const SavedLevel& saved) {
  out << saved.level << " flags";
  for (const std::string& flags : saved.flags) out << ' ' << flags;
  out << ", box";
  for (const std::string& id : saved.boxed) out << ' ' << id;
  return out;
}

// The level host's view of its level, against its save file: the first difference, or nothing.
constexpr char kSaveChecks[] = R"lua(
SaveTest = {}
-- Every object, group child and area of the level, in the order of the quest file.
function SaveTest.Objects()
  local list, scenes = {}, Level.level.GetScenes()
  while not scenes.IsEnd() do
    local objects = scenes.Get().GetObjects()
    while not objects.IsEnd() do
      table.insert(list, objects.Get())
      if objects.Get().GetType() == qe.CBaseSceneObject.GroupType then
        local children = __cast(objects.Get(), qe.CSceneGroup).GetChilds()
        while not children.IsEnd() do
          table.insert(list, children.Get())
          children.Next()
        end
      end
      objects.Next()
    end
    local areas = scenes.Get().GetAreas()
    while not areas.IsEnd() do
      table.insert(list, areas.Get())
      areas.Next()
    end
    scenes.Next()
  end
  return list
end

function SaveTest.Compare()
  if not (Level and Level.level and Level.saveFile) then return "" end
  local file = tarn.core.CSettings()
  if not file.LoadXml(Level.saveFile) then return "the save file cannot be read" end
  local root = file.GetChild("Progress", false)
  if tostring(root.GetValue("level")) ~= Level.id then return "the save file holds " .. tostring(root.GetValue("level")) end
  local saved, boxed, element = {}, {}, root.GetFirstChildRef()
  while element ~= nil do
    local id = tostring(element.GetValue("id"))
    if tostring(element.GetId()) == "box" then boxed[id] = true else table.insert(saved, tonumber(tostring(element.GetValue("flags")))) end
    element = element.GetNextSiblingRef()
  end
  for i, object in ipairs(SaveTest.Objects()) do
    if saved[i] ~= object.GetObjectFlags() then
      return tostring(object.GetId()) .. " shows flags " .. object.GetObjectFlags() .. ", saved " .. tostring(saved[i])
    end
  end
  local shown = {}
  for i = 0, Level.box.EnumObjects() - 1 do shown[tostring(Level.box.GetObject(i).Item.GetId())] = true end
  for _, flight in ipairs(Level.flights) do shown[tostring(flight.object.GetId())] = true end
  for id in pairs(shown) do if not boxed[id] then return id .. " is in the box, not saved there" end end
  for id in pairs(boxed) do if not shown[id] then return id .. " is saved in the box, not shown there" end end
  return ""
end
)lua";

TEST_F(PlayThroughTest, FirstStartThenEverythingComesBack) {
  if (!fs::exists(Sample() / "scripts")) GTEST_SKIP() << "the sample game folder is not built: " << Sample();
  ASSERT_EQ(Play("first.replay"), 0) << Log();
  EXPECT_EQ(Log().find("[lua 30]"), std::string::npos) << Log();
  CompareShots({"loading.png", "players.png", "menu.png", "options.png", "fly.png", "miss.png", "hint.png",
                "exit.png", "garden.png", "resume.png", "carry.png", "puzzle.png", "puzzle-again.png", "stars.png",
                "done.png", "tower.png", "drawer.png", "balcony.png", "found.png", "comet.png", "end.png",
                "records.png", "quit.png"});
  // What the first start saved.
  const std::string profiles = Read(Saves() / "saves.xml");
  EXPECT_NE(profiles.find("Mira"), std::string::npos) << profiles;
  // One record for the whole game: the points of both levels.
  EXPECT_NE(Read(Saves() / "records.xml").find("name=\"Mira\" score=\"5800\""), std::string::npos);
  EXPECT_NE(profiles.find("id=\"tower\" type=\"level\""), std::string::npos) << profiles;
  // The player's save file followed the level as it was played: it ends with the tower won.
  const std::string progress = Read(Saves() / (Guid(profiles) + ".sav"));
  EXPECT_NE(progress.find("level=\"tower\" scene=\"observatory\""), std::string::npos) << progress;
  EXPECT_NE(progress.find("id=\"owl\" flags=\"20\""), std::string::npos) << progress;
  EXPECT_NE(progress.find("id=\"lensed\" flags=\"0\""), std::string::npos) << progress;
  EXPECT_EQ(Read(Saves() / "options.xml").find("id=\"sound_volume\" value=\"80\""), std::string::npos)
      << "the sound volume was not changed";
  // The hints worked out at the start of each level went to the player's folder, beside the
  // saves, not into the game's own; the log of their search goes with them.
  for (const char* level : {"study", "tower", "hints.log"}) EXPECT_TRUE(fs::exists(Saves().parent_path() / "hints" / level));
  EXPECT_FALSE(fs::exists(Saves() / "hints.log"));

  ASSERT_EQ(Play("second.replay"), 0) << Log();
  EXPECT_EQ(Log().find("[lua 30]"), std::string::npos) << Log();
  CompareShots({"welcome.png", "options-again.png", "records-again.png", "again.png"});
  // The new game stands at its first level; the finished game keeps its record.
  EXPECT_NE(Read(Saves() / "saves.xml").find("step=\"study\""), std::string::npos) << Read(Saves() / "saves.xml");
  EXPECT_NE(Read(Saves() / "records.xml").find("name=\"Mira\" score=\"5800\""), std::string::npos);
  // The hint files of the levels' last starts (a new study, the tower from its start) hold every
  // order of finding and using things: from each state a player can reach, clicks still win.
  for (const char* level : {"study", "tower"}) {
    game::test::HintGraph graph;
    ASSERT_TRUE(game::test::ReadHintGraph(Saves().parent_path() / "hints" / level, graph)) << level;
    EXPECT_GT(graph.nodes.size(), 10u) << level << ": the level can be played in many orders";
    EXPECT_EQ(DeadEnds(graph), std::vector<int>()) << level << " has states that cannot be won";
  }
}

// A player who does things in unusual orders (a hint at once, Menu while the key still flies to
// the box, the quit window over the puzzle and over the word between the levels, Hint pressed
// while it charges once everything is found, a hint in the tower's drawer closed at once) can
// still win the study, and every picture is right.
TEST_F(PlayThroughTest, UnusualOrdersLeaveNoDeadEndAndNoWrongPicture) {
  if (!fs::exists(Sample() / "scripts")) GTEST_SKIP() << "the sample game folder is not built: " << Sample();
  ASSERT_EQ(Play("odd.replay"), 0) << Log();
  EXPECT_EQ(Log().find("[lua 30]"), std::string::npos) << Log();
  CompareShots({"odd-charging.png", "odd-resume.png", "odd-puzzle-back.png", "odd-nothing-left.png",
                "odd-drawer-closed.png"});
  // The hint's bar, one frame later, has not yet grown by a pixel: the picture is the same.
  tarn::platform::video::Frame charging, next;
  ASSERT_TRUE(tarn::platform::video::LoadPng((m_Folder / "shots" / "odd-charging.png").string(), charging));
  ASSERT_TRUE(tarn::platform::video::LoadPng((m_Folder / "shots" / "odd-charging-next.png").string(), next));
  EXPECT_TRUE(charging.pixels == next.pixels) << "the charging bar changed the picture between two frames";
  // The key kept through Menu opened the chest: the study was won.
  EXPECT_NE(Read(Saves() / "saves.xml").find("step=\"tower\""), std::string::npos) << Read(Saves() / "saves.xml");
}

// Deleting the current player hands the game to the player in its place, and Done takes that
// player to the menu.
TEST_F(PlayThroughTest, AfterTheCurrentPlayerIsDeletedAnotherPlays) {
  if (!fs::exists(Sample() / "scripts")) GTEST_SKIP() << "the sample game folder is not built: " << Sample();
  std::ofstream(m_Folder / "shots" / "players.replay") << "206 text Mira\n207 key 13\n210 text Nora\n211 key 13\n"
                                                          "215 move 624 399\n216 down 624 399\n217 up 624 399\n"
                                                          "225 move 400 459\n226 down 400 459\n227 up 400 459\n"
                                                          "245 move 624 459\n246 down 624 459\n247 up 624 459\n"
                                                          "271 quit\n";
  ASSERT_EQ(Play("players.replay"), 0) << Log();
  EXPECT_EQ(Log().find("[lua 30]"), std::string::npos) << Log();
  const std::string profiles = Read(Saves() / "saves.xml");
  EXPECT_NE(profiles.find("current_profile_name=\"Nora\""), std::string::npos) << profiles;
  EXPECT_EQ(profiles.find("Mira"), std::string::npos) << profiles;
}

// Two players of one name (a saves.xml edited by hand): Next player goes on from the one playing,
// past the other of that name, to every player.
TEST_F(PlayThroughTest, NextPlayerReachesEveryPlayerPastTwoOfOneName) {
  if (!fs::exists(Sample() / "scripts")) GTEST_SKIP() << "the sample game folder is not built: " << Sample();
  fs::create_directories(Saves());
  std::ofstream(Saves() / "saves.xml") << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                          "<Profiles current_profile_name=\"Ann\">\n"
                                          "<profile name=\"Ann\" guid=\"a1\"/>\n<profile name=\"Ann\" guid=\"a2\"/>\n"
                                          "<profile name=\"Bob\" guid=\"b1\"/>\n</Profiles>\n";
  // Players, then Next player twice.
  std::ofstream(m_Folder / "shots" / "next.replay") << "200 move 512 312\n201 down 512 312\n202 up 512 312\n"
                                                       "230 move 624 399\n231 down 624 399\n232 up 624 399\n"
                                                       "240 down 624 399\n241 up 624 399\n250 quit\n";
  ASSERT_EQ(Play("next.replay"), 0) << Log();
  EXPECT_EQ(Log().find("[lua 30]"), std::string::npos) << Log();
  const std::string profiles = Read(Saves() / "saves.xml");
  EXPECT_NE(profiles.find("current_profile_name=\"Bob\""), std::string::npos) << profiles;
}

// A game ended from outside (a log-out, a kill) at any frame of the first play-through loses
// nothing the player was shown: before every frame the player's save file holds every object of
// the level as the player sees it, and the objects box with the things still flying to it. At
// a few frames chosen at random the saves are kept as a kill there leaves them; the game started
// again on each copy comes back to that level as it was, and keeps it through Menu.
TEST_F(PlayThroughTest, AKillAtAnyFrameLosesNothingThePlayerWasShown) {
  if (!fs::exists(Sample() / "scripts")) GTEST_SKIP() << "the sample game folder is not built: " << Sample();
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::set<long> kills;
  for (std::uniform_int_distribution<long> frames(340, 1340); kills.size() < 3;) kills.insert(frames(random));
  SCOPED_TRACE("random seed " + std::to_string(seed));
  game::test::CSampleRun run(m_Folder / "data");
  std::vector<fs::path> kept;
  long checked = 0;
  run.Play(Read(m_References / "first.replay"), [&](long frame) {
    if (!game::test::CSampleRun::Run(L"qe_level", "if not SaveTest then " + std::string(kSaveChecks) + " end")) return;
    ++checked;
    EXPECT_EQ(game::test::CSampleRun::Ask(L"qe_level", "SaveTest.Compare()"), "") << "frame " << frame;
    const bool inLevel = game::test::CSampleRun::Ask(
                             L"main", "Game.CurrentProfile().GetLevelState() == game.CProfile.LevelStateTypeInGame") == "true";
    // A frame chosen between the levels moves on to the next frame in one.
    if (inLevel && !kills.empty() && frame >= *kills.begin()) {
      kills.erase(kills.begin());
      const fs::path copy = m_Folder / ("kill-" + std::to_string(frame));
      std::error_code error;
      fs::create_directories(copy, error);
      fs::copy(m_Folder / "data" / "Tarn Sample Studio", copy / "Tarn Sample Studio", fs::copy_options::recursive, error);
      EXPECT_FALSE(error) << error.message();
      kept.push_back(copy);
    }
  });
  EXPECT_GT(checked, 900);
  ASSERT_EQ(kept.size(), 3u);
  // Play, then Menu: the level comes back and is written again.
  std::ofstream(m_Folder / "shots" / "restart.replay") << "201 move 512 252\n202 down 512 252\n203 up 512 252\n"
                                                           "231 move 911 641\n232 down 911 641\n233 up 911 641\n"
                                                           "260 quit\n";
  for (const fs::path& copy : kept) {
    const std::string profiles = Read(SavesIn(copy) / "saves.xml");
    const fs::path save = SavesIn(copy) / (Guid(profiles) + ".sav");
    const SavedLevel killed = ReadSavedLevel(save);
    Play("restart.replay", copy);
    EXPECT_EQ(Log().find("[lua 30]"), std::string::npos) << Log();
    EXPECT_EQ(ReadSavedLevel(save), killed) << copy;
  }
}

// A name typed with letters the game's fonts have and with characters they lack: the letters
// are kept whole in the saves; the rest are refused as they are typed.
TEST_F(PlayThroughTest, ANameKeepsEveryLetterTheGameCanShow) {
  if (!fs::exists(Sample() / "scripts")) GTEST_SKIP() << "the sample game folder is not built: " << Sample();
  std::ofstream(m_Folder / "shots" / "names.replay") << "201 move 512 336\n202 down 512 336\n203 up 512 336\n"
                                                        "206 text Zoë Жанна Ωμέγα\n207 text 日本😀\n"
                                                        "210 shot names.png\n"
                                                        "213 move 400 399\n214 down 400 399\n215 up 400 399\n"
                                                        "220 quit\n";
  ASSERT_EQ(Play("names.replay"), 0) << Log();
  EXPECT_EQ(Log().find("[lua 30]"), std::string::npos) << Log();
  EXPECT_TRUE(fs::exists(m_Folder / "shots" / "names.png"));
  const std::string profiles = Read(Saves() / "saves.xml");
  EXPECT_NE(profiles.find("name=\"Zoë Жанна Ωμέγα\""), std::string::npos) << profiles;
}

// A "$" in a player's name is the player's own: the menu and the players dialog show the name as
// typed, not a text of the string table.
TEST_F(PlayThroughTest, ANameWithADollarIsShownAsTyped) {
  if (!fs::exists(Sample() / "scripts")) GTEST_SKIP() << "the sample game folder is not built: " << Sample();
  std::ofstream(m_Folder / "shots" / "dollar.replay") << "206 text Mira $9999\n207 key 13\n215 quit\n";
  ASSERT_EQ(Play("dollar.replay"), 0) << Log();
  EXPECT_EQ(Log().find("names no string"), std::string::npos) << Log();
  EXPECT_NE(Read(Saves() / "saves.xml").find("name=\"Mira $9999\""), std::string::npos);
}

// A "$" that an achievement's title writes as "$$" stays a "$": the records dialog shows the title
// as the definitions read it, without expanding it as a text of the string table once more.
TEST_F(PlayThroughTest, AnAchievementTitleWithADollarIsShownAsWritten) {
  if (!fs::exists(Sample() / "scripts")) GTEST_SKIP() << "the sample game folder is not built: " << Sample();
  const fs::path game = m_Folder / "game";
  fs::copy(Sample(), game, fs::copy_options::recursive);
  const fs::path definitions = game / "properties" / "achievements.xml";
  std::string text = Read(definitions);
  const std::string title = "title=\"First night\"";
  ASSERT_NE(text.find(title), std::string::npos) << text;
  text.replace(text.find(title), title.size(), "title=\"First night for $$9999\"");
  std::ofstream(definitions) << text;
  // A player, then the records dialog with the achievements.
  std::ofstream(m_Folder / "shots" / "title.replay") << "206 text Mira\n207 key 13\n"
                                                        "223 move 624 459\n224 down 624 459\n225 up 624 459\n"
                                                        "251 move 512 432\n252 down 512 432\n253 up 512 432\n"
                                                        "275 quit\n";
  ASSERT_EQ(Play("title.replay", fs::path(), game), 0) << Log();
  EXPECT_NE(Read(Saves() / "saves.xml").find("name=\"Mira\""), std::string::npos);
  EXPECT_EQ(Log().find("names no string"), std::string::npos) << Log();
}

// The quit window asked while a won level's last picture shows is still there when that picture
// has ended: the level waits for the answer.
TEST_F(PlayThroughTest, TheQuitWindowOutlastsTheLastLook) {
  if (!fs::exists(Sample() / "scripts")) GTEST_SKIP() << "the sample game folder is not built: " << Sample();
  ASSERT_EQ(Play("last-look.replay"), 0) << Log();
  tarn::platform::video::Frame asked, later;
  ASSERT_TRUE(tarn::platform::video::LoadPng((m_Folder / "shots" / "last-look-asked.png").string(), asked));
  ASSERT_TRUE(tarn::platform::video::LoadPng((m_Folder / "shots" / "last-look-still-asked.png").string(), later));
  ASSERT_EQ(asked.width, later.width);
  int differing = 0;
  for (int y = 290; y < 480; ++y) {  // the quit window
    for (int x = 280; x < 745; ++x) {
      const std::size_t at = static_cast<std::size_t>(y) * asked.width + x;
      differing += asked.pixels[at] != later.pixels[at];
    }
  }
  EXPECT_EQ(differing, 0);
}

// Leaving too early: closing the window while the game loads closes it without a script error,
// and Escape does not leave the players dialog while there is no player.
TEST_F(PlayThroughTest, EarlyExitsLeaveNothingHalfDone) {
  if (!fs::exists(Sample() / "scripts")) GTEST_SKIP() << "the sample game folder is not built: " << Sample();
  std::ofstream(m_Folder / "shots" / "early.replay") << "30 close\n";
  EXPECT_EQ(Play("early.replay"), 0) << Log();
  EXPECT_EQ(Log().find("[lua 30]"), std::string::npos) << Log();
  std::ofstream(m_Folder / "shots" / "escape.replay") << "204 shot before-escape.png\n205 key 27\n"
                                                         "206 shot after-escape.png\n220 quit\n";
  ASSERT_EQ(Play("escape.replay"), 0) << Log();
  tarn::platform::video::Frame before, after;
  ASSERT_TRUE(tarn::platform::video::LoadPng((m_Folder / "shots" / "before-escape.png").string(), before));
  ASSERT_TRUE(tarn::platform::video::LoadPng((m_Folder / "shots" / "after-escape.png").string(), after));
  EXPECT_TRUE(before.pixels == after.pixels) << "Escape changed the players dialog with no player";
}

}  // namespace
