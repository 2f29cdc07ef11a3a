// Runs the built game program from a small game folder: the sample's settings and a screen
// that fills the game area with one colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/video/VideoSystem.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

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
    fs::copy_file(BuildFolder() / "game", m_Folder / "game" / "game");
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
    arguments.insert(arguments.begin(), (m_Folder / "game" / "game").string());
    return Spawn(arguments, variables);
  }
  int Spawn(std::vector<std::string> arguments, std::vector<std::string> variables) {
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    variables.insert(variables.end(), {"XDG_RUNTIME_DIR=" + (m_Folder / "runtime").string(),
                                       "XDG_DATA_HOME=" + (m_Folder / "data").string(), "TARN_LOG_STDERR=1",
                                       "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin"});
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (m_Folder / "log.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string Log() {
    std::ifstream file(m_Folder / "log.txt");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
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
  EXPECT_NE(Run({"--frames", "x"}), 0);
  EXPECT_NE(Log().find("usage"), std::string::npos);
  // The environment of the spawned program names no display.
  EXPECT_NE(Run({"--frames", "1"}), 0);
  EXPECT_NE(Log().find("--headless --frames N --screenshot F.png"), std::string::npos) << Log();
}

TEST_F(GameProgramTest, RunsInAWindowUntilTheWindowSystemClosesIt) {
  const fs::path closer = BuildFolder() / "tools" / "closewindow" / "closewindow";
  if (!fs::exists("/usr/bin/xvfb-run") || !fs::exists(closer)) GTEST_SKIP() << "no xvfb-run or closewindow";
  const fs::path shot = m_Folder / "shot.png";
  // The game starts, draws for a moment, and its window is closed as a window manager would.
  // The screen is too small for the 1024x768 window and its frame, so the window shrinks to
  // 1039x746 (the screen less the frame and a margin), wider than the game area's 4:3.
  const std::string script =
      "\"$1\" --screenshot \"$2\" & game=$!; sleep 1; "
      "\"$3\" \"Tarn Sample Game 1.0\" 20 || { kill $game; exit 90; }; wait $game";
  // The X and D-Bus client libraries keep allocations for the life of the process.
  const int status = Spawn({"/usr/bin/xvfb-run", "-a", "-s", "-screen 0 1060x790x24", "/bin/sh", "-c", script,
                            "sh", (m_Folder / "game" / "game").string(), shot.string(), closer.string()},
                           {"ASAN_OPTIONS=detect_leaks=0"});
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

}  // namespace
