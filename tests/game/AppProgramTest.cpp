// Runs the built program headless over a small game folder with its own scripts.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
    posix_spawn_file_actions_addopen(&actions, 2, (m_Folder / "log.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return -1;
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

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

}  // namespace
