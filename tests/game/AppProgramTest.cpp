// Runs the built program headless over a small game folder with its own scripts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/Switches.h"
#include "platform/video/VideoSystem.h"
#include "support/ChildProcess.h"
#include "support/PngDeclaring.h"

namespace {

namespace fs = std::filesystem;

// Long enough for a sanitizer build on a busy machine; a game that does not end is killed.
constexpr std::chrono::seconds kLimit(60);

const char kMainLua[] = R"(
local function note(name, text)
  local file = io.open(name, "w")
  file:write(text)
  file:close()
end
function Init() note("init.txt", type(tarn) == "table" and "init with engine" or "init") end
function Run(quest) note("run.txt", type(quest)) end
quest = {}
-- Every close request is noted; the game refuses to close unless "allow_close.txt" exists.
function quest.OnClose()
  local log = io.open("close.txt", "a")
  log:write("asked\n")
  log:close()
  local allowed = io.open("allow_close.txt")
  if allowed then allowed:close() end
  return allowed ~= nil
end
)";

class AppProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* root = tarn::platform::ReadSwitch(tarn::platform::Switch::TestRoot);
    m_Folder = (root ? fs::path(root) : fs::temp_directory_path()) / ("game-app-" + std::to_string(getpid()));
    fs::remove_all(m_Folder);
    fs::create_directories(m_Folder / "game" / "scripts");
    fs::create_directories(m_Folder / "game" / "properties");
    fs::create_directories(m_Folder / "runtime");
    fs::create_directories(m_Folder / "data");
    // A link to the program in the game folder runs that folder.
    fs::create_symlink(BuiltProgram(), m_Folder / "game" / "game");
    Write("game.xml", "<?xml version=\"1.0\"?>\n<settings debug=\"0\" company=\"Co\" product=\"Quest\" version=\"1\"/>");
    Write("scripts/main.lua", kMainLua);
  }
  void TearDown() override { fs::remove_all(m_Folder); }

  void Write(const std::string& name, const std::string& text) { std::ofstream(m_Folder / "game" / name) << text; }
  std::string Read(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  // Starts the program (the link in the game folder unless another is set) with these
  // arguments; the caller's variables come first, so they win over the defaults.
  std::unique_ptr<tarn::test::ChildProcess> Start(std::vector<std::string> arguments,
                                                  std::vector<std::string> variables = {},
                                                  const std::string& log = "log.txt") {
    arguments.insert(arguments.begin(), m_Program.empty() ? (m_Folder / "game" / "game").string() : m_Program);
    variables.insert(variables.end(), {"XDG_RUNTIME_DIR=" + (m_Folder / "runtime").string(),
                                       "XDG_DATA_HOME=" + (m_Folder / "data").string(), "TARN_LOG_STDERR=1",
                                       "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin"});
    fs::remove(m_Folder / log);
    return std::make_unique<tarn::test::ChildProcess>(arguments, variables, (m_Folder / log).string());
  }
  int Run(std::vector<std::string> arguments, std::vector<std::string> variables = {}) {
    const tarn::test::ChildEnd end = Start(std::move(arguments), std::move(variables))->Wait(kLimit);
    EXPECT_FALSE(end.timedOut) << "the game did not end within its time limit";
    return end.status;
  }
  std::string Log() { return Read(m_Folder / "log.txt"); }
  bool WaitForFile(const fs::path& path) {
    for (auto end = std::chrono::steady_clock::now() + kLimit; std::chrono::steady_clock::now() < end;) {
      if (fs::exists(path)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  static fs::path BuiltProgram() { return fs::read_symlink("/proc/self/exe").parent_path() / "game"; }

  fs::path m_Folder;
  std::string m_Program;  // empty: the link in the game folder
};

TEST_F(AppProgramTest, StartsUpLoadsAndHandsTheGameToTheScripts) {
  const fs::path shot = m_Folder / "shot.png";
  ASSERT_EQ(Run({"--headless", "--frames", "40", "--screenshot", shot.string()}), 0) << Read(m_Folder / "log.txt");
  EXPECT_EQ(Read(m_Folder / "game" / "init.txt"), "init with engine");
  // Run was called once loading ended (the quest object reaches it once the game's API is bound).
  EXPECT_TRUE(fs::exists(m_Folder / "game" / "run.txt")) << Read(m_Folder / "log.txt");
  EXPECT_TRUE(fs::exists(shot));
  // The saves folder and the files its start-up reads were prepared.
  EXPECT_TRUE(fs::is_directory(m_Folder / "data" / "Co" / "Quest" / "saves")) << Read(m_Folder / "log.txt");
  // The optional files this game does not have are noted once each, and nothing is an error.
  const std::string log = Log();
  const std::string strings = "There is no strings file";
  ASSERT_NE(log.find(strings), std::string::npos) << log;
  EXPECT_EQ(log.find(strings, log.find(strings) + 1), std::string::npos) << log;
  EXPECT_NE(log.find("[core 10] CSettings::LoadXml: there is no file properties/quest.xml"), std::string::npos);
  for (const char* error : {" 30]", " 40]", "Assertion failed"}) EXPECT_EQ(log.find(error), std::string::npos) << log;
}

// Frames go on under a modal window, the loading window's among them: it must not start the game
// a second time while Run waits.
TEST_F(AppProgramTest, RunIsCalledOnceEvenWhenItWaitsInAModalWindow) {
  Write("scripts/main.lua", std::string(kMainLua) + R"(
function Run(quest)
  local log = io.open("runs.txt", "a")
  log:write("run\n")
  log:close()
  tarn.core.g_Application.GetMainWindow().DoModal(tarn.gui.CWindow())
end
)");
  EXPECT_EQ(Run({"--headless", "--frames", "40"}), 0) << Log();
  EXPECT_EQ(Read(m_Folder / "game" / "runs.txt"), "run\n") << Log();
}

TEST_F(AppProgramTest, ASignalEndsTheGameWithoutAskingTheScripts) {
  // The scripts refuse every close request; a signal is not one.
  auto game = Start({"--headless"});
  ASSERT_TRUE(WaitForFile(m_Folder / "game" / "run.txt")) << Log();
  game->Signal(SIGTERM);
  const tarn::test::ChildEnd end = game->Wait(kLimit);
  ASSERT_FALSE(end.timedOut) << Log();
  EXPECT_EQ(end.status, 0) << Log();
  EXPECT_NE(Log().find("Shutdown complete"), std::string::npos) << Log();
  EXPECT_FALSE(fs::exists(m_Folder / "game" / "close.txt"));
}

TEST_F(AppProgramTest, OneCloseFromTheWindowSystemAsksTheScriptsOnce) {
  const fs::path closer = fs::read_symlink("/proc/self/exe").parent_path() / "tools" / "closewindow" / "closewindow";
  if (!tarn::test::VirtualDisplay::Available() || !fs::exists(closer)) GTEST_SKIP() << "no Xvfb or closewindow";
  tarn::test::VirtualDisplay display("1280x1024x24");
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  // Recorded in the window: the time of a headless run, paced to real time.
  const fs::path session = m_Folder / "window.replay";
  auto game = Start({"--record", session.string()}, {"DISPLAY=" + display.Name(), "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_TRUE(WaitForFile(m_Folder / "game" / "run.txt")) << Log();
  const auto close = [&] {
    return tarn::test::RunChild({closer.string(), "Quest 0.1", "20"}, {"DISPLAY=" + display.Name()}, {}, kLimit)
        .status;
  };
  // Refused: the game stays, having asked once.
  ASSERT_EQ(close(), 0) << Log();
  ASSERT_TRUE(WaitForFile(m_Folder / "game" / "close.txt")) << Log();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(Read(m_Folder / "game" / "close.txt"), "asked\n");
  // Allowed: the game ends.
  Write("allow_close.txt", "");
  ASSERT_EQ(close(), 0) << Log();
  const tarn::test::ChildEnd end = game->Wait(kLimit);
  ASSERT_FALSE(end.timedOut) << Log();
  EXPECT_EQ(end.status, 0) << Log();
  EXPECT_EQ(Read(m_Folder / "game" / "close.txt"), "asked\nasked\n");
  // Both close requests are in the recording, the second at a later frame: frames went on
  // between them, at the pace of the window.
  std::istringstream recorded(Read(session));
  std::vector<long> closes;
  for (std::string line; std::getline(recorded, line);) {
    if (line.size() > 6 && line.compare(line.size() - 6, 6, " close") == 0) closes.push_back(std::stol(line));
  }
  ASSERT_EQ(closes.size(), 2u) << Read(session);
  EXPECT_GT(closes[1], closes[0]) << Read(session);
}

TEST_F(AppProgramTest, NamesTheFolderThatHasNoGameScripts) {
  fs::remove(m_Folder / "game" / "scripts" / "main.lua");
  EXPECT_NE(Run({"--headless", "--frames", "3"}), 0);
  EXPECT_NE(Log().find("The game folder " + (m_Folder / "game").string() + " has no scripts/main.lua"),
            std::string::npos)
      << Log();
}

// A script error at start-up is reported as every script error is, and the game goes on: in a
// window it plays as ever; a headless run plays on, takes its shot, and then fails, naming how
// many script errors the whole run reported and the first.
TEST_F(AppProgramTest, AScriptErrorAtStartUpDoesNotStopTheGame) {
  Write("scripts/main.lua", std::string(kMainLua) + R"(
local init = Init
function Init()
  init()
  StartMusic()
end
local run = Run
function Run(quest)
  run(quest)
  ShowMenu()
end
)");
  const fs::path shot = m_Folder / "shot.png";
  EXPECT_EQ(Run({"--headless", "--frames", "40", "--screenshot", shot.string()}), 1);
  const std::string log = Log();
  EXPECT_TRUE(fs::exists(m_Folder / "game" / "run.txt")) << log;
  EXPECT_TRUE(fs::exists(shot)) << log;
  EXPECT_NE(log.find("[lua 30] scripts/main.lua:28: attempt to call global 'ShowMenu' (a nil value)"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("The game in " + (m_Folder / "game").string() +
                     " reported 2 script errors; the first: scripts/main.lua:23: attempt to call global 'StartMusic' "
                     "(a nil value)"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("could not start"), std::string::npos) << log;

  if (!tarn::test::VirtualDisplay::Available()) GTEST_SKIP() << "no Xvfb";
  tarn::test::VirtualDisplay display("1280x1024x24");
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  fs::remove(m_Folder / "game" / "run.txt");
  auto game = Start({}, {"DISPLAY=" + display.Name(), "TARN_MESSAGE_BOX_STDERR=1", "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_TRUE(WaitForFile(m_Folder / "game" / "run.txt")) << Log();
  game->Signal(SIGTERM);
  const tarn::test::ChildEnd end = game->Wait(kLimit);
  ASSERT_FALSE(end.timedOut) << Log();
  EXPECT_EQ(end.status, 0) << Log();
  EXPECT_NE(Log().find("[lua 30] scripts/main.lua:23: attempt to call global 'StartMusic'"), std::string::npos)
      << Log();
  EXPECT_EQ(Log().find("script errors"), std::string::npos) << Log();
}

// Without a lock a second start is not kept out, and two runs write over each other's players:
// the game says so.
TEST_F(AppProgramTest, AStartThatCannotMakeItsLockSaysItRunsUnguarded) {
  Write("runtime-file", "");
  // Neither the session's folder nor one of the user's own in the temporary folder can be had.
  const std::string file = (m_Folder / "game" / "runtime-file").string();
  EXPECT_EQ(Run({"--headless", "--frames", "3"}, {"XDG_RUNTIME_DIR=" + file, "TMPDIR=" + file}), 0);
  EXPECT_NE(Log().find("The lock that keeps a second start of Quest out cannot be made"), std::string::npos) << Log();
}

// Paths are text inside the program: a folder whose path holds bytes that are no UTF-8 would
// have its files looked for under other names, so it is refused.
TEST_F(AppProgramTest, AGameFolderWhosePathIsNoTextIsRefused) {
  const fs::path folder = m_Folder / "caf\xe9";
  fs::create_directories(folder / "scripts");
  fs::copy_file(m_Folder / "game" / "scripts" / "main.lua", folder / "scripts" / "main.lua");
  EXPECT_EQ(Run({"--folder", folder.string(), "--headless", "--frames", "3"}), 1);
  EXPECT_NE(Log().find("is not UTF-8 text"), std::string::npos) << Log();
}

TEST_F(AppProgramTest, AHeadlessSecondStartSaysThatOneIsRunningAndFails) {
  Write("replay.txt", "1000000 quit\n");
  auto first = Start({"--headless", "--replay", (m_Folder / "game" / "replay.txt").string()}, {}, "first.txt");
  ASSERT_TRUE(first->Started());
  ASSERT_TRUE(WaitForFile(m_Folder / "game" / "run.txt")) << Read(m_Folder / "first.txt");
  EXPECT_EQ(Run({"--headless", "--frames", "3"}), 1) << "a headless run that gave way played nothing";
  EXPECT_NE(Log().find("Quest is already running under this XDG_RUNTIME_DIR; this run did nothing"),
            std::string::npos)
      << Log();
  EXPECT_EQ(Log().find("[core 30]"), std::string::npos) << "the second start logs no error: " << Log();
  first->Signal(SIGTERM);
  EXPECT_FALSE(first->Wait(kLimit).timedOut);
}

// The same replay gives the same pictures: time moves one frame period per frame and the
// resources load between frames. A replay that outlasts the game fails the run.
// A linked logo of the loading window's branding takes its own press, and its address goes to
// the desktop's handler (here a stand-in on the PATH that notes what it was given).
TEST_F(AppProgramTest, ALinkedLogoOnTheLoadingWindowOpensItsAddress) {
  fs::create_directories(m_Folder / "game" / "pictures");
  fs::create_directories(m_Folder / "game" / "branch");
  fs::create_directories(m_Folder / "bin");
  // A button's picture holds its four looks side by side: the logo is 40 x 20.
  tarn::platform::video::Frame logo;
  logo.width = 160;
  logo.height = 20;
  logo.pixels.assign(160 * 20, 0xFFFF0000u);
  ASSERT_TRUE(tarn::platform::video::SavePng((m_Folder / "game" / "pictures" / "logo.png").string(), logo));
  Write("branch/branch.xml",
        "<?xml version=\"1.0\"?>\n<Branding><Resources><image id=\"logo\" file=\"pictures/logo.png\"/></Resources>"
        "<Branch id=\"loading\"><Logo image=\"logo\" x=\"500\" y=\"700\" url=\"https://example.test/logo\"/>"
        "</Branch></Branding>");
  const fs::path opened = m_Folder / "opened.txt";
  const fs::path launcher = m_Folder / "bin" / "xdg-open";
  std::ofstream(launcher) << "#!/bin/sh\necho \"$1\" >> " << opened.string() << "\n";
  fs::permissions(launcher, fs::perms::owner_all);
  Write("replay.txt", "10 move 510 710\n11 down 510 710\n12 up 510 710\n20 quit\n");
  ASSERT_EQ(Run({"--headless", "--replay", (m_Folder / "game" / "replay.txt").string()},
                {"PATH=" + (m_Folder / "bin").string() + ":/usr/bin:/bin"}),
            0)
      << Log();
  EXPECT_TRUE(WaitForFile(opened)) << Log();
  EXPECT_EQ(Read(opened), "https://example.test/logo\n");
}

TEST_F(AppProgramTest, ReplaysRepeatablyAndReportsWhatWasNotPlayed) {
  Write("allow_close.txt", "");
  // A red square that a looping clip moves across the loading window.
  tarn::platform::video::Frame square;
  square.width = square.height = 20;
  square.pixels.assign(400, 0xFFFF0000u);
  ASSERT_TRUE(tarn::platform::video::SavePng((m_Folder / "game" / "square.png").string(), square));
  Write("properties/resources.xml", R"(<?xml version="1.0"?>
<Resources><group id="loading"><image id="square" file="square.png"/></group></Resources>)");
  Write("properties/clips.xml", R"(<?xml version="1.0"?>
<Clips><Clip guid="1" id="mover" x="0" y="0" w="1024" h="768">
  <image id="square" i_id="square" vis="true" at="1" c="-1" py="0 0 20 0 20 20 0 20">
    <kp t="0" itpl="true" p="0 100" py="0 0 20 0 20 20 0 20" c="-1"/>
    <kp t="1000" itpl="true" p="900 100"/>
  </image>
</Clip></Clips>)");
  Write("properties/gui.xml", R"(<?xml version="1.0"?>
<GUI><window id="loading"><clip_widget id="mover" clip="mover" width="1024" height="768"/></window></GUI>)");
  Write("replay.txt", "# a short session\n5 move 100 100\n7 shot one.png\n30 shot two.png\n31 close\n");
  const std::string replay = (m_Folder / "game" / "replay.txt").string();
  ASSERT_EQ(Run({"--headless", "--replay", replay}), 0) << Log();
  const std::string first = Read(m_Folder / "game" / "two.png");
  ASSERT_FALSE(first.empty());
  EXPECT_TRUE(first != Read(m_Folder / "game" / "one.png"));
  ASSERT_EQ(Run({"--headless", "--replay", replay}), 0) << Log();
  EXPECT_TRUE(Read(m_Folder / "game" / "two.png") == first);

  Write("replay.txt", "5 close\n9 shot late.png\n");
  EXPECT_NE(Run({"--headless", "--replay", replay}), 0);
  EXPECT_NE(Log().find("before the replay's last event"), std::string::npos) << Log();
  // A shot and the close in one frame, as a recording writes the shot key pressed just before
  // the close button: the shot shows the picture the game ended on.
  Write("replay.txt", "5 move 100 100\n30 shot last.png\n30 close\n");
  ASSERT_EQ(Run({"--headless", "--replay", replay}), 0) << Log();
  EXPECT_TRUE(Read(m_Folder / "game" / "last.png") == first);
  Write("replay.txt", "5 jump 1 2\n");
  EXPECT_NE(Run({"--headless", "--replay", replay}), 0);
  EXPECT_NE(Log().find("Line 1 of the replay cannot be read"), std::string::npos) << Log();
}

// A replay run ends soon after the replay's last event whatever the game does: a session
// without a quit, one whose last close the game refuses, or one with no event at all. The run
// says so, and its shots decide its status.
TEST_F(AppProgramTest, AReplayRunEndsSoonAfterItsLastEvent) {
  const std::string replay = (m_Folder / "game" / "replay.txt").string();
  for (const auto& [session, last] : std::vector<std::pair<std::string, long>>{
           {"5 move 100 100\n7 shot one.png\n", 7}, {"3 move 1 1\n9 close\n", 9}, {"# nothing\n", 0}}) {
    Write("replay.txt", session);
    ASSERT_EQ(Run({"--headless", "--replay", replay}), 0) << Log();
    const std::string said = "The game had not ended 500 ms after the replay's last event (frame " +
                             std::to_string(last) + "): the run ends at frame ";
    const std::size_t at = Log().find(said);
    ASSERT_NE(at, std::string::npos) << Log();
    // Within a second of game time: 60 frames at 60 frames a second.
    EXPECT_LE(std::stol(Log().substr(at + said.size())), last + 60) << Log();
  }
  EXPECT_TRUE(fs::exists(m_Folder / "game" / "one.png"));
  EXPECT_NE(Read(m_Folder / "game" / "close.txt").find("asked"), std::string::npos);
}

// What is no replay file, a shot outside the replay's folder and a reference picture larger
// than any picture of the game are each refused with one line; nothing is written.
TEST_F(AppProgramTest, RefusesReplaysThatAreNoFilesOrReachOutsideTheirFolder) {
  Write("allow_close.txt", "");
  fs::create_directories(m_Folder / "game" / "tests");
  const std::string png = tarn::test::PngDeclaring(65536, 65536);
  std::ofstream(m_Folder / "game" / "tests" / "bomb.png", std::ios::binary).write(png.data(), png.size());
  const std::string replay = (m_Folder / "game" / "tests" / "replay.txt").string();
  const struct {
    std::string session;  // empty: the replay named is no file
    std::string path;
    std::string said;
  } cases[] = {
      {"", (m_Folder / "game" / "tests").string(),
       "The replay " + (m_Folder / "game" / "tests").string() + " cannot be read: it is a folder"},
      {"", "/dev/zero", "The replay /dev/zero cannot be read: it is no plain file"},
      {"5 shot ../outside.png\n9 close\n", replay,
       "Line 1 of the replay names the shot ../outside.png, which is not inside the replay's folder"},
      {"5 shot inside.png bomb.png\n9 close\n", replay,
       "The reference picture " + (m_Folder / "game" / "tests" / "bomb.png").string() + " of the shot " +
           (m_Folder / "game" / "tests" / "inside.png").string() +
           " cannot be read: it is 65536x65536 pixels, larger than any picture of the game can be."},
  };
  for (const auto& c : cases) {
    if (!c.session.empty()) std::ofstream(replay) << c.session;
    EXPECT_NE(Run({"--headless", "--replay", c.path}), 0) << c.path;
    EXPECT_NE(Log().find(c.said + "\n"), std::string::npos) << Log();
  }
  EXPECT_FALSE(fs::exists(m_Folder / "game" / "outside.png"));
}

// The program need not lie in the game folder: the folder is named on the command line (first
// argument or --folder), or it is where a link to the program lies (as in every other test
// here). Paths on the command line are relative to the folder the program was started from.
TEST_F(AppProgramTest, RunsTheGameFolderItIsGiven) {
  m_Program = "/usr/bin/env";
  const std::string program = BuiltProgram().string();
  ASSERT_EQ(Run({"-C", m_Folder.string(), program, "game", "--headless", "--frames", "30", "--screenshot", "a.png"}),
            0)
      << Log();
  EXPECT_TRUE(fs::exists(m_Folder / "a.png"));
  EXPECT_TRUE(fs::exists(m_Folder / "game" / "run.txt")) << Log();
  fs::remove(m_Folder / "game" / "run.txt");
  ASSERT_EQ(Run({"-C", m_Folder.string(), program, "--headless", "--folder", "game", "--frames", "30"}), 0) << Log();
  EXPECT_TRUE(fs::exists(m_Folder / "game" / "run.txt")) << Log();

  m_Program = program;
  EXPECT_NE(Run({(m_Folder / "nothing").string(), "--headless"}), 0);
  EXPECT_NE(Log().find("The game folder " + (m_Folder / "nothing").string() + " is not a folder"), std::string::npos)
      << Log();
  EXPECT_NE(Run({"game", "--folder", "game", "--headless"}), 0);
  EXPECT_NE(Log().find("Name one game folder, not two."), std::string::npos) << Log();
  // The program's own folder holds no game: the message says how to name one.
  EXPECT_NE(Run({"--headless"}), 0);
  EXPECT_NE(Log().find("has no scripts/main.lua: there is no game to start. Name the game folder: game --folder DIR"),
            std::string::npos)
      << Log();
}

// A headless run asked for frames and a picture fails when the game ends before them, and a
// packed game without its branding says why it stops, even with the log not mirrored.
TEST_F(AppProgramTest, FailsWhenTheGameEndsBeforeItsFramesOrBeforeItStarts) {
  Write("scripts/main.lua", std::string(kMainLua) + "function Run(quest) tarn.core.g_Application.Shutdown() end\n");
  const fs::path shot = m_Folder / "shot.png";
  EXPECT_NE(Run({"--headless", "--frames", "200", "--screenshot", shot.string()}), 0);
  EXPECT_NE(Log().find("before frame 200: no screenshot was taken"), std::string::npos) << Log();
  EXPECT_FALSE(fs::exists(shot));

  Write("scripts/main.lua", kMainLua);
  fs::create_directories(m_Folder / "game" / "out_img_files");
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--headless", "--frames", "200", "--screenshot", shot.string()},
        std::vector<std::string>{"--headless"}}) {
    EXPECT_NE(Run(arguments, {"TARN_LOG_STDERR="}), 0);
    const std::string log = Log();
    EXPECT_NE(log.find("[core 40] Branding: \"branch/branch.xml\" is missing or cannot be read; shutting down"), std::string::npos)
        << log;
    EXPECT_NE(log.find(arguments.size() > 1 ? "before frame 200" : "stopped before it started"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("[core 10]"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(shot));
  }
}

// An author's test of their own game: a session recorded with its shots (here driven by a
// replay, as a person would play it in a window) plays back headless and matches its reference
// pictures; once the game looks different, the run fails and marks the differences.
TEST_F(AppProgramTest, ARecordedSessionChecksTheGameAgainstItsShots) {
  const auto picture = [&](const std::string& name, unsigned size, std::uint32_t colour) {
    tarn::platform::video::Frame frame;
    frame.width = frame.height = size;
    frame.pixels.assign(size * size, colour);
    ASSERT_TRUE(tarn::platform::video::SavePng((m_Folder / "game" / name).string(), frame));
  };
  picture("board.png", 768, 0xFF204060u);
  picture("marker.png", 20, 0xFFFF0000u);
  Write("properties/resources.xml", R"(<?xml version="1.0"?>
<Resources><group id="board"><image id="board" file="board.png"/><image id="marker" file="marker.png"/></group></Resources>)");
  Write("properties/gui.xml", R"(<?xml version="1.0"?>
<GUI><window id="board" lua="main" lua_overload_table="Board" width="1024" height="768">
  <image_widget image="board" x="128" y="0" width="768" height="768"/>
  <image_widget id="marker" image="marker" x="0" y="0" width="20" height="20"/>
</window></GUI>)");
  // The marker goes where the player lets the button go.
  Write("scripts/main.lua", std::string(kMainLua) + R"(
Board = {}
for _, name in ipairs({"OnChar", "OnKeyDown", "OnKeyUp", "OnMouseMove", "OnMouseDown", "OnDoubleClick",
                       "OnMouseWheel"}) do
  Board[name] = function() return false end
end
function Board.OnChildAction() end
function Board.DoDraw() end
function Board.DoUpdate() end
function Board.OnMouseUp(window, pos, button, modifiers, broadcast)
  if not broadcast then Board.marker.SetOffset(pos.X - 10, pos.Y - 10) end
  return true
end
function Run(quest)
  local app = tarn.core.g_Application
  local settings = app.GetSettings()
  Board.window = tarn.gui.CWindow()
  Board.window.Load(settings.GetChildByAttribute("window", "id", "board", true), settings.GetChild("GUITemplates", false))
  Board.marker = __cast(Board.window.GetWidget("marker", true).get(), tarn.gui.CImageWidget)
  app.SetMainWindow(Board.window)
end
)");
  Write("allow_close.txt", "");
  fs::create_directories(m_Folder / "tests");
  std::ofstream(m_Folder / "tests" / "play.replay") << "20 move 300 200\n21 down 300 200\n22 up 300 200\n"
                                                       "30 key 123\n"
                                                       "40 move 600 400\n41 down 600 400\n42 up 600 400\n"
                                                       "50 key 123\n60 close\n";
  const fs::path session = m_Folder / "tests" / "board.replay";
  ASSERT_EQ(Run({"--headless", "--replay", (m_Folder / "tests" / "play.replay").string(), "--record",
                 session.string()}),
            0)
      << Log();
  const std::string recorded = Read(session);
  for (const char* line : {"\n21 down 300 200\n22 up 300 200\n", "\n30 shot board-1.png reference/board-1.png\n",
                           "\n50 shot board-2.png reference/board-2.png\n", "\n60 close\n"}) {
    EXPECT_NE(recorded.find(line), std::string::npos) << line << " missing from\n" << recorded;
  }
  EXPECT_EQ(recorded.find("key"), std::string::npos) << "the shot key reached the game:\n" << recorded;
  ASSERT_TRUE(fs::exists(m_Folder / "tests" / "reference" / "board-2.png")) << Log();

  ASSERT_EQ(Run({"--headless", "--replay", session.string()}), 0) << Log();
  EXPECT_TRUE(fs::exists(m_Folder / "tests" / "board-1.png"));
  EXPECT_FALSE(fs::exists(m_Folder / "tests" / "board-1.diff.png"));

  // The marker turns blue: both shots differ where it is, and only there.
  picture("marker.png", 20, 0xFF0000FFu);
  EXPECT_NE(Run({"--headless", "--replay", session.string()}), 0);
  const fs::path shot = m_Folder / "tests" / "board-2.png";
  EXPECT_NE(Log().find("The shot " + shot.string() + " differs from its reference " +
                       (m_Folder / "tests" / "reference" / "board-2.png").string() +
                       " in 400 pixels; they are marked in " + (m_Folder / "tests" / "board-2.diff.png").string()),
            std::string::npos)
      << Log();
  tarn::platform::video::Frame difference;
  ASSERT_TRUE(tarn::platform::video::LoadPng((m_Folder / "tests" / "board-2.diff.png").string(), difference));
  ASSERT_EQ(difference.width, 1024u);
  EXPECT_EQ(difference.pixels[400 * 1024 + 600] & 0xFFFFFFu, 0xFF00FFu);
  EXPECT_NE(difference.pixels[200 * 1024 + 300] & 0xFFFFFFu, 0xFF00FFu);

  fs::remove(m_Folder / "tests" / "reference" / "board-1.png");
  EXPECT_NE(Run({"--headless", "--replay", session.string()}), 0);
  EXPECT_NE(Log().find("reference/board-1.png of the shot"), std::string::npos) << Log();
}

}  // namespace
