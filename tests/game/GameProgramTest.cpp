// Runs the built game program from a small game folder: the sample's settings and a screen
// that fills the game area with one colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/video/VideoSystem.h"
#include "support/ChildProcess.h"
#include "support/ProgramLink.h"

namespace {

namespace fs = std::filesystem;
using namespace tarn;

// Long enough for a sanitizer build on a busy machine; a game that does not end is killed.
constexpr std::chrono::seconds kLimit(60);

fs::path BuildFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// The loading window shows one picture as large as the game area; the game does nothing.
const char kMainLua[] = R"(
function Init() end
function Run(quest) end
quest = {}
function quest.OnClose() return true end
)";
const char kResources[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<Resources><group id="loading"><image id="area" file="area.png"/></group></Resources>
)";
const char kGui[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<GUI><window id="loading"><image_widget image="area" width="1024" height="768"/></window></GUI>
)";

// The colour in which the game shows its game area.
constexpr std::uint32_t kGameArea = 0x203048u;

class GameProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Folder = fs::temp_directory_path() / ("tarn-game-" + std::to_string(getpid()));
    fs::create_directories(m_Folder / "game" / "properties");
    fs::create_directories(m_Folder / "game" / "scripts");
    fs::create_directories(m_Folder / "runtime");
    fs::create_directories(m_Folder / "data");
    const fs::path sample = fs::path(TARN_TEST_DATA).parent_path().parent_path().parent_path() / "sample";
    tarn::test::PlaceProgram(BuildFolder() / "game", m_Folder / "game" / "game");
    fs::copy_file(sample / "game.xml", m_Folder / "game" / "game.xml");
    fs::copy_file(sample / "properties" / "strings.xml", m_Folder / "game" / "properties" / "strings.xml");
    Write("scripts/main.lua", kMainLua);
    Write("properties/gui.xml", kGui);
    Write("properties/resources.xml", kResources);
    tarn::platform::video::Frame area;
    area.width = 1024;
    area.height = 768;
    area.pixels.assign(1024 * 768, 0xFF000000u | kGameArea);
    tarn::platform::video::SavePng((m_Folder / "game" / "area.png").string(), area);
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(m_Folder / "game" / name) << text; }
  void TearDown() override { fs::remove_all(m_Folder); }

  // Runs the game from another folder; its standard error goes to "log.txt".
  int Run(std::vector<std::string> arguments, std::vector<std::string> variables = {}) {
    const test::ChildEnd end = Start(std::move(arguments), std::move(variables))->Wait(kLimit);
    EXPECT_FALSE(end.timedOut) << "the game did not end within its time limit";
    return end.status;
  }
  // Standard error goes to "log.txt", or to the file named.
  std::unique_ptr<test::ChildProcess> Start(std::vector<std::string> arguments,
                                            std::vector<std::string> variables = {}, fs::path errorFile = {}) {
    arguments.insert(arguments.begin(), (m_Folder / "game" / "game").string());
    variables.insert(variables.end(), {"XDG_RUNTIME_DIR=" + (m_Folder / "runtime").string(),
                                       "XDG_DATA_HOME=" + (m_Folder / "data").string(), "TARN_LOG_STDERR=0",
                                       "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin"});
    if (errorFile.empty()) {
      errorFile = m_Folder / "log.txt";
      std::filesystem::remove(errorFile);
    }
    return std::make_unique<test::ChildProcess>(arguments, variables, errorFile.string());
  }
  // Waits until the log shows the line; false when the time limit passes first.
  bool WaitForLog(const std::string& line) {
    for (auto end = std::chrono::steady_clock::now() + kLimit; std::chrono::steady_clock::now() < end;) {
      if (Log().find(line) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  std::string Log() {
    std::ifstream file(m_Folder / "log.txt");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  // Reads the dialog of that caption on the display, expecting the lines, and closes it; then
  // closes the game's window and waits for the game to end.
  test::ChildEnd ReadDialogThenClose(test::ChildProcess& game, const std::string& display, const fs::path& closer,
                                     const std::string& caption, const std::vector<std::string>& lines) {
    // Generous waits: under a fully loaded sanitizer run the game takes long to show its box.
    std::vector<std::string> reader = {closer.string(), caption, "120"};
    reader.insert(reader.end(), lines.begin(), lines.end());
    const fs::path said = m_Folder / "reader.txt";
    const test::ChildEnd read =
        test::RunChild(reader, {"DISPLAY=" + display}, said.string(), std::chrono::seconds(150));
    std::stringstream reason;
    reason << std::ifstream(said).rdbuf();
    EXPECT_EQ(read.status, 0) << reason.str() << Log();
    // The box closed; the game goes on until its window is closed.
    const test::ChildEnd closed =
        test::RunChild({closer.string(), "Moonlit Study", "40"}, {"DISPLAY=" + display}, {}, kLimit);
    EXPECT_EQ(closed.status, 0);
    const test::ChildEnd end = game.Wait(kLimit);
    EXPECT_FALSE(end.timedOut) << Log();
    return end;
  }

  fs::path m_Folder;
};


TEST_F(GameProgramTest, RunsHeadlessForSomeFramesAndShutsDownCleanly) {
  const fs::path shot = m_Folder / "shot.png";
  ASSERT_EQ(Run({"--headless", "--frames", "3", "--screenshot", shot.string()}), 0) << Log();
  const std::string log = Log();
  std::size_t at = 0;
  for (const char* line : {"CSettings::LoadXml loading game.xml", "Initing...", "Init finished...",
                           "Changing screen mode...", "Screen mode changed.", "Shutting down...",
                           "Shutdown complete"}) {
    const std::size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " missing or out of order in:\n" << log;
    at = found;
  }
  tarn::platform::video::Frame frame;
  ASSERT_TRUE(tarn::platform::video::LoadPng(shot.string(), frame));
  EXPECT_EQ(frame.width, 1024u);
  EXPECT_EQ(frame.height, 768u);
  // The window has the game area's size: no bars.
  EXPECT_EQ(frame.pixels.front() & 0xFFFFFFu, kGameArea);
  EXPECT_EQ(frame.pixels.back() & 0xFFFFFFu, kGameArea);
  // The data folder of the sample's company and product, whose names come from the string table.
  EXPECT_TRUE(fs::is_directory(m_Folder / "data" / "Tarn Sample Studio" / "Tarn Sample Game"));
}

TEST_F(GameProgramTest, RefusesUnknownArgumentsAndAWindowWithoutDisplay) {
  // An empty count is no count: read as 0, it would run a headless game until the game quits.
  for (const char* frames : {"x", "", "3x"}) {
    EXPECT_NE(Run({"--headless", "--frames", frames}), 0) << "--frames \"" << frames << '"';
    EXPECT_NE(Log().find("usage"), std::string::npos) << Log();
  }
  // The environment of the spawned program names no display.
  EXPECT_NE(Run({"--frames", "1"}), 0);
  EXPECT_NE(Log().find("--headless --frames N --screenshot F.png"), std::string::npos) << Log();
}

TEST_F(GameProgramTest, RunsInAWindowUntilTheWindowSystemClosesIt) {
  const fs::path closer = BuildFolder() / "tools" / "closewindow" / "closewindow";
  if (!test::VirtualDisplay::Available() || !fs::exists(closer)) GTEST_SKIP() << "no Xvfb or closewindow";
  // The screen is too small for the 1024x768 window and its frame, so the window shrinks to
  // 1039x746 (the screen less the frame and a margin), wider than the game area's 4:3.
  test::VirtualDisplay display("1060x790x24");
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  const fs::path shot = m_Folder / "shot.png";
  // The game starts, draws for a moment, and its window is closed as a window manager would.
  // The X and D-Bus client libraries keep allocations for the life of the process.
  auto game = Start({"--screenshot", shot.string()}, {"DISPLAY=" + display.Name(), "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_TRUE(WaitForLog("Screen mode changed.")) << Log();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // The window is titled with the game's name.
  const test::ChildEnd closed = test::RunChild({closer.string(), "Moonlit Study", "40"},
                                               {"DISPLAY=" + display.Name()}, {}, kLimit);
  ASSERT_EQ(closed.status, 0);
  const test::ChildEnd end = game->Wait(kLimit);
  ASSERT_FALSE(end.timedOut) << Log();
  const int status = end.status;
  const std::string log = Log();
  ASSERT_EQ(status, 0) << log;
  std::size_t at = 0;
  for (const char* line : {"Initing...", "Screen mode changed.", "Shutting down...", "Shutdown complete"}) {
    const std::size_t found = log.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << " missing or out of order in:\n" << log;
    at = found;
  }
  tarn::platform::video::Frame frame;
  ASSERT_TRUE(tarn::platform::video::LoadPng(shot.string(), frame));
  ASSERT_EQ(frame.width, 1039u);
  ASSERT_EQ(frame.height, 746u);
  // Under Xvfb no window manager gives the window the focus, so the game stays inactive and its
  // screens never update: only the bars around the game area are drawn (the headless test above
  // sees the game area itself).
  const auto pixel = [&](unsigned x, unsigned y) { return frame.pixels[y * frame.width + x] & 0xFFFFFFu; };
  for (const unsigned y : {0u, 373u, 745u}) {
    EXPECT_EQ(pixel(0, y), 0u);
    EXPECT_EQ(pixel(1038, y), 0u);
  }
}

// A message box shows the game's own text in the system dialog, every letter of it (Latin,
// Latin Extended, Greek, Cyrillic), also when the environment names no UTF-8 locale (here it
// names none at all).
TEST_F(GameProgramTest, AMessageBoxShowsTheGamesOwnText) {
  const fs::path closer = BuildFolder() / "tools" / "closewindow" / "closewindow";
  if (!test::VirtualDisplay::Available() || !fs::exists(closer)) GTEST_SKIP() << "no Xvfb or closewindow";
  const std::string caption = "Ошибка генерации хинтов";
  const std::vector<std::string> lines = {"Уровень 'study' не может быть пройден", "Zoë, Łódź, Ærø, Ğış",
                                          "Καλημέρα κόσμε"};
  Write("scripts/main.lua", std::string(kMainLua) + "function Run(quest) tarn.misc.MessageBox([[" + lines[0] +
                                "\n" + lines[1] + "\n" + lines[2] + "]], [[" + caption + "]], 16) end\n");
  test::VirtualDisplay display("1280x1024x24");
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  // SDL asks zenity first, where it is installed; the dialog read back here is the X one, so
  // the game finds no programs to start.
  auto game = Start({}, {"DISPLAY=" + display.Name(), "ASAN_OPTIONS=detect_leaks=0",
                         "PATH=" + (m_Folder / "no-programs").string()});
  EXPECT_EQ(ReadDialogThenClose(*game, display.Name(), closer, caption, lines).status, 0) << Log();
}

// A script error's box shows the lines of its traceback indented, each as the log writes it
// with its tab as blanks: the dialog would draw the tab as a glyph of its own.
TEST_F(GameProgramTest, AScriptErrorsBoxShowsItsTracebackIndented) {
  const fs::path closer = BuildFolder() / "tools" / "closewindow" / "closewindow";
  if (!test::VirtualDisplay::Available() || !fs::exists(closer)) GTEST_SKIP() << "no Xvfb or closewindow";
  Write("scripts/main.lua", std::string(kMainLua) +
                                "function Run(quest)\n"
                                "  local timer = tarn.core.g_Application.GetTimeManager().AttachTimer('gone', nil)\n"
                                "  timer.Destroy()\n"
                                "  timer.GetTime()\n"
                                "end\n");
  test::VirtualDisplay display("1280x1024x24");
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  auto game = Start({}, {"DISPLAY=" + display.Name(), "ASAN_OPTIONS=detect_leaks=0",
                         "PATH=" + (m_Folder / "no-programs").string()});
  ASSERT_TRUE(WaitForLog("in function <scripts/main.lua:")) << Log();
  std::vector<std::string> lines;
  std::istringstream log(Log());
  for (std::string line; std::getline(log, line);) {
    if (!line.empty() && line[0] == '\t') lines.push_back("    " + line.substr(1));
  }
  ASSERT_FALSE(lines.empty()) << Log();
  ReadDialogThenClose(*game, display.Name(), closer, "Lua Error!", lines);
}

TEST_F(GameProgramTest, EndsPromptlyWhenTheDisplayGoesAway) {
  if (!test::VirtualDisplay::Available()) GTEST_SKIP() << "no Xvfb";
  test::VirtualDisplay display("1280x1024x24");
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  auto game = Start({}, {"DISPLAY=" + display.Name(), "ASAN_OPTIONS=detect_leaks=0"});
  ASSERT_TRUE(WaitForLog("Screen mode changed.")) << Log();
  display.Stop();
  const test::ChildEnd end = game->Wait(std::chrono::seconds(20));
  EXPECT_FALSE(end.timedOut) << Log();
  EXPECT_NE(end.status, 0);
  EXPECT_NE(Log().find("The connection to the display was lost"), std::string::npos) << Log();
}

// At debug level 2 standard error goes to the saves folder, line by line, so that the file holds
// the last line when the game dies; a saves folder that cannot be made leaves it where it was.
TEST_F(GameProgramTest, DebugLevelTwoRedirectsStandardErrorLineByLine) {
  Write("game.xml", R"(<?xml version="1.0" encoding="UTF-8"?><settings debug="2" company="Co" product="Debug Two"/>)");
  const fs::path redirected = m_Folder / "data" / "Co" / "Debug Two" / "saves" / "qv4_stderr.txt";
  auto game = Start({"--headless"});
  bool written = false;
  for (auto end = std::chrono::steady_clock::now() + kLimit; !written && std::chrono::steady_clock::now() < end;) {
    std::ifstream file(redirected);
    std::stringstream text;
    text << file.rdbuf();
    written = text.str().find("Screen mode changed.") != std::string::npos;
    if (!written) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  game->Signal(SIGKILL);
  game->Wait(kLimit);
  EXPECT_TRUE(written) << "the redirected standard error holds no line while the game runs";

  fs::remove_all(m_Folder / "data");
  std::ofstream(m_Folder / "data") << "a file where the data folder should be";
  EXPECT_EQ(Run({"--headless", "--frames", "3"}), 0) << Log();
  const std::string log = Log();
  EXPECT_NE(log.find("Standard error could not be redirected to " + (m_Folder / "data").string() +
                     "/Co/Debug Two/saves/qv4_stderr.txt: Not a directory"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("Shutdown complete"), std::string::npos) << log;
}

// Started with standard input, output and error closed, as some launchers start programs, the
// game keeps them apart from what it opens: at debug level 2 standard error goes to the saves
// folder without closing the single-instance lock with it, so a second start is still refused.
TEST_F(GameProgramTest, StartedWithoutStandardStreamsItKeepsItsLock) {
  if (!test::VirtualDisplay::Available()) GTEST_SKIP() << "no Xvfb";
  Write("game.xml", R"(<?xml version="1.0" encoding="UTF-8"?><settings debug="2" company="Co" product="Closed"/>)");
  test::VirtualDisplay display("1280x1024x24");
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  // A shell closes the three streams and then becomes the game.
  test::ChildProcess first({"/bin/sh", "-c", "exec \"$0\" 0<&- 1>&- 2>&-", (m_Folder / "game" / "game").string()},
                           {"XDG_RUNTIME_DIR=" + (m_Folder / "runtime").string(),
                            "XDG_DATA_HOME=" + (m_Folder / "data").string(), "TARN_LOG_STDERR=0",
                            "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin", "DISPLAY=" + display.Name(),
                            "ASAN_OPTIONS=detect_leaks=0"});
  const fs::path redirected = m_Folder / "data" / "Co" / "Closed" / "saves" / "qv4_stderr.txt";
  bool started = false;
  for (auto end = std::chrono::steady_clock::now() + kLimit; !started && std::chrono::steady_clock::now() < end;) {
    std::stringstream text;
    text << std::ifstream(redirected).rdbuf();
    started = text.str().find("Screen mode changed.") != std::string::npos;
    if (!started) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(started) << "the game did not start in its window";
  EXPECT_EQ(Run({"--headless", "--frames", "3"}), 1) << Log();
  EXPECT_NE(Log().find("Closed is already running"), std::string::npos) << Log();
  first.Signal(SIGTERM);
  EXPECT_FALSE(first.Wait(kLimit).timedOut);
}

TEST_F(GameProgramTest, ASignalEndsTheGameCleanly) {
  for (const int number : {SIGTERM, SIGINT, SIGHUP}) {
    auto game = Start({"--headless"});
    ASSERT_TRUE(WaitForLog("Screen mode changed.")) << Log();
    game->Signal(number);
    const test::ChildEnd end = game->Wait(kLimit);
    ASSERT_FALSE(end.timedOut) << Log();
    EXPECT_EQ(end.status, 0) << Log();
    const std::string log = Log();
    const std::size_t received = log.find("Signal " + std::to_string(number) + " received; the game ends");
    ASSERT_NE(received, std::string::npos) << log;
    EXPECT_NE(log.find("Shutdown complete", received), std::string::npos) << log;
  }
}

// Standard error and output piped to a reader that goes away, as in "game 2>&1 | head -1": the
// game goes on without its lines and ends as asked.
TEST_F(GameProgramTest, AReaderOfTheLogThatGoesAwayDoesNotEndTheGame) {
  const fs::path pipe = m_Folder / "log.pipe";
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  const fs::path shot = m_Folder / "shot.png";
  auto game = Start({"--headless", "--frames", "30", "--screenshot", shot.string()}, {}, pipe);
  pollfd line{reader, POLLIN, 0};
  char c = 0;
  const bool heard = poll(&line, 1, 60000) > 0 && read(reader, &c, 1) == 1;
  close(reader);
  ASSERT_TRUE(heard) << "the game wrote no log line";
  const test::ChildEnd end = game->Wait(kLimit);
  EXPECT_EQ(end.signal, 0);
  EXPECT_EQ(end.status, 0);
  EXPECT_TRUE(fs::exists(shot));
}

}  // namespace
