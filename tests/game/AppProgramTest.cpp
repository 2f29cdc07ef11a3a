// Runs the built program headless over a small game folder with its own scripts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/video/VideoSystem.h"

namespace {

namespace fs = std::filesystem;

const char kMainLua[] = R"(
local function note(name, text)
  local file = io.open(name, "w")
  file:write(text)
  file:close()
end
function Init() note("init.txt", type(tarn) == "table" and "init with engine" or "init") end
function Run(quest) note("run.txt", type(quest)) end
quest = {}
function quest.OnClose() return true end
)";

class AppProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* root = std::getenv("TARN_TEST_ROOT");
    m_Folder = (root ? fs::path(root) : fs::temp_directory_path()) / ("game-app-" + std::to_string(getpid()));
    fs::remove_all(m_Folder);
    fs::create_directories(m_Folder / "game" / "scripts");
    fs::create_directories(m_Folder / "game" / "properties");
    fs::create_directories(m_Folder / "runtime");
    fs::create_directories(m_Folder / "data");
    fs::copy_file(fs::read_symlink("/proc/self/exe").parent_path() / "game", m_Folder / "game" / "game");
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

  int Run(std::vector<std::string> arguments) {
    const pid_t child = Start(std::move(arguments), "log.txt");
    if (child <= 0) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Starts the program without waiting; its standard error goes to the file log.
  pid_t Start(std::vector<std::string> arguments, const std::string& log) {
    arguments.insert(arguments.begin(), (m_Folder / "game" / "game").string());
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> variables = {"XDG_RUNTIME_DIR=" + (m_Folder / "runtime").string(),
                                          "XDG_DATA_HOME=" + (m_Folder / "data").string(), "TARN_LOG_STDERR=1",
                                          "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (std::string& variable : variables) envp.push_back(variable.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, (m_Folder / log).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : -1;
  }
  std::string Log() { return Read(m_Folder / "log.txt"); }

  fs::path m_Folder;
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
}

TEST_F(AppProgramTest, NamesTheFolderThatHasNoGameScripts) {
  fs::remove(m_Folder / "game" / "scripts" / "main.lua");
  EXPECT_NE(Run({"--headless", "--frames", "3"}), 0);
  EXPECT_NE(Log().find("The game folder " + (m_Folder / "game").string() + " has no scripts/main.lua"),
            std::string::npos)
      << Log();
}

TEST_F(AppProgramTest, StopsWhenTheStartUpScriptsFail) {
  Write("scripts/main.lua", "function Init( end");
  EXPECT_NE(Run({"--headless", "--frames", "3"}), 0);
  EXPECT_NE(Log().find("The game in " + (m_Folder / "game").string() + " could not start"), std::string::npos)
      << Log();
  EXPECT_FALSE(fs::exists(m_Folder / "game" / "run.txt"));
}

TEST_F(AppProgramTest, ASecondInstanceSaysThatOneIsRunning) {
  Write("replay.txt", "1000000 quit\n");
  const pid_t first = Start({"--headless", "--replay", (m_Folder / "game" / "replay.txt").string()}, "first.txt");
  ASSERT_GT(first, 0);
  for (int i = 0; i < 3000 && !fs::exists(m_Folder / "game" / "run.txt"); ++i) usleep(10000);
  EXPECT_EQ(Run({"--headless", "--frames", "3"}), 0);
  EXPECT_NE(Log().find("Quest is already running"), std::string::npos) << Log();
  kill(first, SIGTERM);
  waitpid(first, nullptr, 0);
}

// The same replay gives the same pictures: time moves one frame period per frame and the
// resources load between frames. A replay that outlasts the game fails the run.
TEST_F(AppProgramTest, ReplaysRepeatablyAndReportsWhatWasNotPlayed) {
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
  Write("replay.txt", "5 jump 1 2\n");
  EXPECT_NE(Run({"--headless", "--replay", replay}), 0);
  EXPECT_NE(Log().find("Line 1 of the replay cannot be read"), std::string::npos) << Log();
}

}  // namespace
