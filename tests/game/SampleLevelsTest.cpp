// The sample game's levels as a player meets them, played in this process from short replays
// (see SampleRun.h): the hint in every state the hint generator found for both levels, and the
// small things players tripped over (the pointer after a change of scene, clicks held after
// misses, words left from a scene, the hint's charge, the puzzle's board and the objects box's
// order through Menu, a save read back after an edit of its level or with a damaged score, a
// double click on the puzzle, achievements earned together, the hint, a notice and a flight while
// the game's time stands still).
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "SampleRun.h"

namespace game::test {
namespace {

// A player made in the players dialog, then Play: the study starts at frame 302.
constexpr char kToStudy[] =
    "206 text Mira\n207 key 13\n223 move 624 459\n224 down 624 459\n225 up 624 459\n"
    "300 move 512 252\n301 down 512 252\n302 up 512 252\n";

// A press of the left button at (x, y): move, down, up on three frames from `frame`.
std::string Click(long frame, int x, int y) {
  std::ostringstream text;
  text << frame << " move " << x << ' ' << y << '\n'
       << frame + 1 << " down " << x << ' ' << y << '\n'
       << frame + 2 << " up " << x << ' ' << y << '\n';
  return text.str();
}

// Sets a value that the root of the save file at path keeps (hint: the hint's charge in ms;
// scene: the scene shown; score: the level's points).
void SetSavedValue(const std::string& path, const std::string& name, const std::string& value) {
  std::ifstream in(path);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  const std::string key = " " + name + "=\"";
  const std::size_t start = text.find(key);
  ASSERT_NE(start, std::string::npos) << path << ": " << name;
  const std::size_t from = start + key.size();
  text.replace(from, text.find('"', from) - from, value);
  std::ofstream(path, std::ios::trunc) << text;
}

// Reverses the order of the "object" lines of the save file at path.
void ReverseObjectLines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines, objects;
  for (std::string line; std::getline(in, line);) (line.rfind("<object ", 0) == 0 ? objects : lines).push_back(line);
  in.close();
  ASSERT_GT(objects.size(), 1u) << path;
  std::ofstream out(path, std::ios::trunc);
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) out << lines[i] << '\n';
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) out << *it << '\n';
  out << lines.back() << '\n';
}

// Puts the level into a state of its hint file (flags and objects box from one byte per object
// in the file's order, the scenes from the scene mask) and asks for a hint; Check says what is
// wrong with the hint's target, or nothing: a thing still to find, a place the player can use, a
// way out, or the close button of the close-up in view.
constexpr char kHintsChecks[] = R"lua(
HintsTest = {}
function HintsTest.Enter(flags, mask)
  Level.CloseCloseups()
  -- A close-up closed goes at the scene widget's next update, a frame before the player can ask.
  Level.scene.Update()
  Level.flights = {}
  Level.box.Clear()
  for i, object in ipairs(Level.objects) do
    object.SetObjectFlags(flags[i] % 128)
    if flags[i] >= 128 then Level.Land(object) end
  end
  local scenes, bit, closeups = Level.level.GetScenes(), 1, {}
  while not scenes.IsEnd() do
    local scene = scenes.Get()
    if mask % (2 * bit) >= bit then
      if scene.ReadFlag(qe.CScene.FlagSceneInNewWindow) then
        table.insert(closeups, tostring(scene.GetId()))
      else
        Level.ShowScene(tostring(scene.GetId()))
      end
    end
    bit = bit * 2
    scenes.Next()
  end
  for _, id in ipairs(closeups) do Level.ShowScene(id) end
  Level.hintAt, Level.endAt = 0, nil
end

-- A thing found in any order still in the scene in view: the id of one, else nil.
function HintsTest.ThingInView()
  local closeup = Level.OpenedCloseup()
  local view = closeup and tostring(closeup.GetSceneId()) or Level.main
  for _, thing in ipairs(Level.things) do
    if Level.sceneOf[tostring(thing.GetId())] == view and thing.GetObjectFlags() == 16 then
      return tostring(thing.GetId())
    end
  end
  return nil
end

function HintsTest.Check(flags, mask)
  HintsTest.Enter(flags, mask)
  -- The hint picks at random among the steps of equal worth: ask a few times.
  for _ = 1, 6 do
    local wrong = HintsTest.CheckOnce()
    if wrong ~= "" then return wrong end
    Level.hintAt = 0
  end
  return ""
end

function HintsTest.CheckOnce()
  Level.Hint()
  local status = tostring(__cast(Level.window.GetWidget("status", true).get(), tarn.gui.CLabelWidget).GetText())
  local target, closeup = Level.hinted, Level.OpenedCloseup()
  if target == nil then return "no hint: " .. status end
  -- A way out is no hint while a thing of the list is still to find here.
  local inView = HintsTest.ThingInView()
  local away = target == closeup or tostring(target.GetUserData()):match("^open:")
  if inView and away then return "a way out is shown while " .. inView .. " is still to find here" end
  if target == closeup then return "" end
  local id = tostring(target.GetId())
  local view = closeup and tostring(closeup.GetSceneId()) or Level.main
  if Level.sceneOf[id] ~= view then return id .. " is not in the scene in view, " .. view end
  local flags = target.GetObjectFlags()
  if flags % 8 ~= 0 then return id .. " cannot be clicked (flags " .. flags .. ")" end
  local data = tostring(target.GetUserData())
  local wanted = data:match("^use:(.+)$")
  if wanted and not Level.box.FindObjectInBox(wanted) then return id .. " needs the " .. wanted .. ", not in the box" end
  if target.GetType() == qe.CBaseSceneObject.GroupType and not __cast(target, qe.CSceneGroup).IsCurrent("open") then
    return id .. " has nothing to open"
  end
  if data == "" and target.GetType() ~= qe.CBaseSceneObject.GroupType then return id .. " is no thing or way" end
  return ""
end
)lua";

class SampleLevelsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (CSampleRun::Folder().empty()) GTEST_SKIP() << "the sample game folder is not built";
    const char* root = tarn::platform::ReadSwitch(tarn::platform::Switch::TestRoot);
    m_Home = (root ? fs::path(root) : fs::temp_directory_path()) /
             ("levels-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
              std::to_string(getpid()));
    fs::remove_all(m_Home);
    tarn::lua::CLua::SetErrorObserver([this](const std::string& text) { m_Errors += text + "\n"; });
  }
  void TearDown() override {
    tarn::lua::CLua::SetErrorObserver(nullptr);
    EXPECT_EQ(m_Errors, "");
    if (!HasFailure()) fs::remove_all(m_Home);
  }

  static std::string Level(const std::string& expression) { return CSampleRun::Ask(L"qe_level", expression); }
  static std::string Main(const std::string& expression) { return CSampleRun::Ask(L"main", expression); }

  // Every state of the level's hint file but the won ones, and for each state in which the
  // things found in any order are still to find, every one of them as the only one left and as
  // the only one found: the hint points somewhere useful in each.
  void ExpectAHintInEveryState(const CSampleRun& run, const std::string& level) {
    HintGraph graph;
    ASSERT_TRUE(ReadHintGraph(run.Hints() / level, graph)) << level;
    ASSERT_TRUE(CSampleRun::Run(L"qe_level", kHintsChecks));
    std::size_t asked = 0;
    for (std::size_t index = 0; index < graph.nodes.size(); ++index) {
      const HintGraph::Node& node = graph.nodes[index];
      if (node.complete) continue;
      std::vector<std::string> states{node.bytes};
      std::vector<std::size_t> unfound;
      for (std::size_t i = 0; i < node.bytes.size(); ++i)
        if (node.bytes[i] == 16) unfound.push_back(i);
      for (std::size_t left : unfound) {
        std::string oneLeft = node.bytes, oneFound = node.bytes;
        for (std::size_t i : unfound) oneLeft[i] = i == left ? 16 : 20;
        oneFound[left] = 20;
        states.push_back(oneLeft);
        states.push_back(oneFound);
      }
      for (const std::string& state : states) {
        std::string flags = "{";
        for (char byte : state) flags += std::to_string(static_cast<unsigned char>(byte)) + ",";
        const std::string wrong =
            Level("HintsTest.Check(" + flags + "}, " + std::to_string(node.scenes) + ")");
        EXPECT_EQ(wrong, "") << level << ", state " << index << " with scenes " << int{node.scenes} << " and flags "
                             << flags << "}";
        ++asked;
      }
    }
    EXPECT_GT(asked, graph.nodes.size()) << level;
  }

  fs::path m_Home;
  std::string m_Errors;
};

TEST_F(SampleLevelsTest, EveryStateOfBothLevelsButTheWonOneHasAHint) {
  CSampleRun run(m_Home);
  run.Play(std::string(kToStudy) + "400 quit\n", [&](long frame) {
    if (frame == 320) ExpectAHintInEveryState(run, "study");
    if (frame == 330) CSampleRun::Run(L"main", "Level.Start('tower', false)");
    if (frame == 340) ExpectAHintInEveryState(run, "tower");
  });
  EXPECT_EQ(run.Frame(), 400);
}

// Over the study's window the pointer is a hand; once the garden shows under it, the pointer is
// worked out again for what lies there, without a move of the mouse.
TEST_F(SampleLevelsTest, ThePointerFollowsTheSceneUnderIt) {
  CSampleRun run(m_Home);
  std::string hand, garden, pointed;
  run.Play(std::string(kToStudy) + "320 move 740 160\n321 move 750 170\n" + Click(330, 750, 170) + "360 quit\n",
           [&](long frame) {
             if (frame == 325) hand = Main("tarn.gui.g_Cursor.Instance().GetCursor()");
             if (frame == 340) {
               garden = Level("Level.main");
               pointed = Main("tarn.gui.g_Cursor.Instance().GetCursor()");
             }
           });
  EXPECT_EQ(hand, "1") << "the hand over the window";
  EXPECT_EQ(garden, "garden");
  EXPECT_EQ(pointed, "0") << "the pointer over the garden's sky";
}

// A thing found under a still pointer is no longer what the pointer points at: its name goes
// from beside the pointer without a move of the mouse.
TEST_F(SampleLevelsTest, AThingFoundUnderAStillPointerLetsItGo) {
  CSampleRun run(m_Home);
  std::string before, after, hint;
  run.Play(std::string(kToStudy) + "320 move 318 236\n321 down 318 236\n322 up 318 236\n340 quit\n",
           [&](long frame) {
             if (frame == 321) before = Level("tostring(Level.pointed)");
             if (frame == 330) {
               after = Level("tostring(Level.pointed)");
               hint = Level("qe.g_Cursor.Instance().GetHintText()");
             }
           });
  EXPECT_EQ(before, "apple");
  EXPECT_EQ(after, "nil") << "the apple found still pointed at";
  EXPECT_EQ(hint, "") << "the name of the apple found still beside the pointer";
}

// Three quick misses hold the painting's clicks back for a moment, but not a way out: the
// window still leads to the garden, and its words replace those of the study.
TEST_F(SampleLevelsTest, MissesHoldThePaintingButNotTheWaysOut) {
  CSampleRun run(m_Home);
  std::string held, scene, status, apple;
  run.Play(std::string(kToStudy) + Click(320, 480, 440) + "324 down 480 440\n325 up 480 440\n" +
               "327 down 480 440\n328 up 480 440\n" + Click(332, 318, 236) + Click(340, 750, 170) + "360 quit\n",
           [&](long frame) {
             if (frame == 338) {
               held = Level("Level.Held()");
               apple = Level("Level.level.FindObjectById('apple', false, true).GetObjectFlags()");
             }
             if (frame == 350) {
               scene = Level("Level.main");
               status = Level("__cast(Level.window.GetWidget('status', true).get(), tarn.gui.CLabelWidget).GetText()");
             }
           });
  EXPECT_EQ(held, "true");
  EXPECT_EQ(apple, "16") << "the apple was found while clicks were held";
  EXPECT_EQ(scene, "garden") << "the way out refused while the painting was held";
  EXPECT_EQ(status, "") << "the study's words stayed in the garden";
}

// The hint's charge, the puzzle's board and a thing left on the objects box come back through
// Menu and Play as they were; a double click on a star toggles it twice, as two presses do.
TEST_F(SampleLevelsTest, MenuThenPlayKeepsTheHintsChargeAndThePuzzlesBoard) {
  CSampleRun run(m_Home);
  std::string charging, board, boardAgain, resumed;
  // The key, to the box and onto the chest; a press and a double click on the puzzle, Leave; the
  // hint; Menu and Play.
  const std::string replay = std::string(kToStudy) + Click(320, 100, 582) + Click(350, 621, 659) +
                             "354 move 230 485\n355 down 230 485\n356 up 230 485\n" + Click(380, 416, 236) +
                             "390 move 512 332\n391 down 512 332\n392 up 512 332\n393 dblclick 512 332\n"
                             "394 up 512 332\n" +
                             Click(400, 512, 523) + Click(420, 118, 641) + Click(430, 911, 641) +
                             Click(450, 512, 252) + "480 quit\n";
  run.Play(replay, [&](long frame) {
    if (frame == 398) board = Level("Puzzle.Board()");
    if (frame == 470) {
      charging = Level("Level.hintAt > tarn.core.g_Application.GetTimeManager().GetTimer('main').GetTime()");
      boardAgain = Level("Level.lit and Puzzle.Board()");
      resumed = Level("Level.level.FindObjectById('key', false, true).GetObjectFlags()");
    }
  });
  // The corner star pressed once (it and its neighbours lit), the middle one twice (as it was).
  EXPECT_EQ(board, "111110100");
  EXPECT_EQ(boardAgain, board);
  EXPECT_EQ(charging, "true") << "Menu then Play filled the hint's bar";
  EXPECT_EQ(resumed, "4");
}

// A save whose score is no whole number of points that the profile can hold (damaged, or edited
// by hand) gives the level no points, rather than a number of points no play could earn.
TEST_F(SampleLevelsTest, ASavedScoreThatIsNoWholeNumberOfPointsGivesNone) {
  CSampleRun run(m_Home);
  const std::vector<std::string> saved = {"nan", "-300", "1e300", "2.5"};
  std::vector<std::string> scores;
  std::string replay = std::string(kToStudy) + Click(310, 318, 236);
  for (std::size_t i = 0; i < saved.size(); ++i) {
    replay += Click(330 + 80 * i, 911, 641) + Click(360 + 80 * i, 512, 252);
  }
  run.Play(replay + "700 quit\n", [&](long frame) {
    if (frame >= 350 && (frame - 350) % 80 == 0 && frame < 350 + 80 * 4) {
      SetSavedValue(Main("Game.CurrentProfile().GetSaveFileName()"), "score", saved[(frame - 350) / 80]);
    }
    if (frame >= 400 && (frame - 400) % 80 == 0 && frame < 400 + 80 * 4) scores.push_back(Level("quest.score"));
  });
  EXPECT_EQ(scores, (std::vector<std::string>{"0", "0", "0", "0"}));
}

// The objects box comes back through Menu and Play in the order the player filled it, though
// the hints worked out in between rebuild it in the order of the quest file.
TEST_F(SampleLevelsTest, MenuThenPlayKeepsTheOrderOfTheObjectsBox) {
  CSampleRun run(m_Home);
  const std::string box =
      "(function() local t = {} for i = 0, Level.box.EnumObjects() - 1 do "
      "t[#t + 1] = tostring(Level.box.GetObject(i).Item.GetId()) end return table.concat(t, ' ') end)()";
  std::string before, after;
  // The cup (later than the key in the quest file) goes into the box first, then the key is
  // found; Menu and Play.
  run.Play(std::string(kToStudy) + Click(330, 100, 582) + Click(370, 911, 641) + Click(400, 512, 252) + "450 quit\n",
           [&](long frame) {
             if (frame == 320) {
               Level("(function() local cup = Level.level.FindObjectById('cup', false, true) "
                     "cup.RaiseObjectFlag(qe.CBaseSceneObject.ObjectFlagRemoved) Level.Land(cup) return 0 end)()");
             }
             if (frame == 365) before = Level(box);
             if (frame == 440) after = Level(box);
           });
  EXPECT_EQ(before, "cup key");
  EXPECT_EQ(after, before);
}

// A save that keeps more than a full charge of the hint (damaged, or edited by hand) holds the
// hint back for one full charge at most.
TEST_F(SampleLevelsTest, ASavedHintChargeIsAtMostAFullCharge) {
  CSampleRun run(m_Home);
  std::string left;
  // The hint, Menu, the save's charge made eleven days long, and Play.
  run.Play(std::string(kToStudy) + Click(320, 118, 641) + Click(340, 911, 641) + Click(380, 512, 252) + "420 quit\n",
           [&](long frame) {
             if (frame == 370) SetSavedValue(Main("Game.CurrentProfile().GetSaveFileName()"), "hint", "999999999");
             if (frame == 410)
               left = Level("Level.hintAt - tarn.core.g_Application.GetTimeManager().GetTimer('main').GetTime() <= 15000");
           });
  EXPECT_EQ(left, "true");
}

// A save names the scene the player was in; one the level no longer has (the quest file was
// edited since) starts the level in its first scene, as a new level does.
TEST_F(SampleLevelsTest, ASavedSceneTheLevelLacksStartsInTheFirstScene) {
  CSampleRun run(m_Home);
  std::string scene;
  // Menu, the save's scene made one the study does not have, and Play.
  run.Play(std::string(kToStudy) + Click(340, 911, 641) + Click(380, 512, 252) + "420 quit\n", [&](long frame) {
    if (frame == 370) SetSavedValue(Main("Game.CurrentProfile().GetSaveFileName()"), "scene", "nowhere");
    if (frame == 410) scene = Level("Level.main");
  });
  EXPECT_EQ(scene, "study");
}

// A save is read back by the objects' ids, not their order: a save whose object lines were
// reordered, as an edit of the quest file reorders them, still gives each object its own flags.
TEST_F(SampleLevelsTest, ASaveIsReadBackByTheObjectsIds) {
  CSampleRun run(m_Home);
  const std::string flags =
      "(function() local t = {} for _, o in ipairs(Level.objects) do "
      "t[#t + 1] = tostring(o.GetId()) .. '=' .. o.GetObjectFlags() end return table.concat(t, ' ') end)()";
  std::string before, after;
  run.Play(std::string(kToStudy) + Click(320, 318, 236) + Click(340, 911, 641) + Click(380, 512, 252) + "420 quit\n",
           [&](long frame) {
             if (frame == 335) before = Level(flags);
             if (frame == 370) ReverseObjectLines(Main("Game.CurrentProfile().GetSaveFileName()"));
             if (frame == 410) after = Level(flags);
           });
  EXPECT_NE(before.find("apple=20"), std::string::npos) << before;
  EXPECT_EQ(after, before);
}

// Two achievements earned 1 s apart stack; each leaves after its own 3 s.
TEST_F(SampleLevelsTest, AchievementsEarnedTogetherEachLeaveOnTime) {
  CSampleRun run(m_Home);
  const std::string count =
      "(function() local n, it = 0, Game.screen.GetWidgets() "
      "while not it.IsEnd() do if tostring(it.Get().GetId()) == 'toast' and "
      "it.Get().GetFlags() % (2 * tarn.gui.CBaseWidget.FlagDead) < tarn.gui.CBaseWidget.FlagDead then n = n + 1 end "
      "it.Next() end return n end)()";
  std::vector<std::string> shown;
  run.Play(std::string(kToStudy) + "700 quit\n", [&](long frame) {
    if (frame == 400) CSampleRun::Run(L"main", "Toast.Show(game.g_Achievements.Instance().GetAchievementSettings('star_lighter'))");
    if (frame == 460) CSampleRun::Run(L"main", "Toast.Show(game.g_Achievements.Instance().GetAchievementSettings('first_night'))");
    if (frame == 470 || frame == 590 || frame == 660) shown.push_back(Main(count));
  });
  EXPECT_EQ(shown, (std::vector<std::string>{"2", "1", "0"}));
}

// While the game's time stands still (the program in the background pauses it), the hint does not
// charge, a notice does not leave and a thing taken does not reach the box: each goes on from where
// it was once time runs again.
TEST_F(SampleLevelsTest, TheHintANoticeAndAFlightWaitWhileTheGamesTimeStandsStill) {
  CSampleRun run(m_Home);
  const std::string toasts =
      "(function() local n, it = 0, Game.screen.GetWidgets() "
      "while not it.IsEnd() do if tostring(it.Get().GetId()) == 'toast' and "
      "it.Get().GetFlags() % (2 * tarn.gui.CBaseWidget.FlagDead) < tarn.gui.CBaseWidget.FlagDead then n = n + 1 end "
      "it.Next() end return n end)()";
  const char* pause = "tarn.core.g_Application.GetTimeManager().Pause(true)";
  const char* resume = "tarn.core.g_Application.GetTimeManager().Pause(false)";
  const std::string flying = "#Level.flights .. ' ' .. Level.box.EnumObjects()";
  std::string charging, shown, inFlight, landed, chargedLater;
  // The hint at frame 320; the game's time stands still from 330 for 1250 frames (20 s); the key
  // is taken at 342.
  run.Play(std::string(kToStudy) + Click(320, 118, 641) + Click(340, 100, 582) + "2600 quit\n", [&](long frame) {
    if (frame == 325) {
      CSampleRun::Run(L"main", "Toast.Show(game.g_Achievements.Instance().GetAchievementSettings('star_lighter'))");
    }
    if (frame == 330) CSampleRun::Run(L"main", pause);
    if (frame == 1570) inFlight = Level(flying);
    if (frame == 1580) CSampleRun::Run(L"main", resume);
    if (frame == 1590) {
      charging = Level("Level.charging");
      shown = Main(toasts);
    }
    if (frame == 1600) landed = Level(flying);
    if (frame == 2580) chargedLater = Level("Level.charging");
  });
  EXPECT_EQ(charging, "true") << "the hint charged while the game's time stood still";
  EXPECT_EQ(shown, "1") << "the notice left while the game's time stood still";
  EXPECT_EQ(inFlight, "1 0") << "the key reached the box while the game's time stood still";
  EXPECT_EQ(landed, "0 1");
  EXPECT_EQ(chargedLater, "false") << "the hint never charged once time ran again";
}

// After Leave on the chest's puzzle, with things still to find, the hint still shows one.
TEST_F(SampleLevelsTest, AfterThePuzzleIsLeftTheHintStillShowsTheWay) {
  CSampleRun run(m_Home);
  std::string said;
  run.Play(std::string(kToStudy) + Click(320, 100, 582) + Click(350, 621, 659) +
               "354 move 230 485\n355 down 230 485\n356 up 230 485\n" + Click(380, 512, 523) +
               Click(400, 118, 641) + "420 quit\n",
           [&](long frame) {
             if (frame == 410) {
               said = Level("__cast(Level.window.GetWidget('status', true).get(), tarn.gui.CLabelWidget).GetText()");
             }
           });
  EXPECT_EQ(said, "The hint shows where to look.");
}

}  // namespace
}  // namespace game::test
