// Plays the examples of the documents through the game program, headless, as an author would:
// - docs/examples/smallest, the smallest game, as it stands; the guide's blocks of the example
//   "smallest" must be parts of its files, word for word;
// - every fenced block of docs/*.md whose info string names an example and a game file, as in
//       ```xml list properties/gui.xml
//   The blocks of one example make one game folder. A block without its file's top element is
//   put inside one (<GUI> for properties/gui.xml ...). The folder gets the sample game's pictures,
//   fonts and sounds with their lists, a game.xml, and scripts/main.lua, which shows the window
//   "main" (an empty one when the example has no gui.xml) and, at kCheckFrame, runs the example's
//   check below. Every example must load without an error line in the log; those with a check
//   must also do what the documents say they do.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/Switches.h"
#include "platform/video/VideoSystem.h"
#include "support/ChildProcess.h"
#include "support/ProgramLink.h"

namespace {

namespace fs = std::filesystem;
using tarn::platform::video::Frame;

constexpr std::chrono::seconds kLimit(120);
// Replaces CHECK_FRAME in main.lua, and ManageThreads counts its calls, so Check runs on the
// fortieth. It stays below kFrames so the check runs before the game is told to stop; otherwise
// "example checked" never reaches the log and the test fails.
constexpr int kCheckFrame = 40;
constexpr int kFrames = 45;

// Takes three parent_path steps up from TARN_TEST_DATA. For instance, /src/tests/game/data would
// give /src, under which docs/ is read.
fs::path SourceRoot() { return fs::path(TARN_TEST_DATA).parent_path().parent_path().parent_path(); }
// The folder of the running test binary, read through /proc/self/exe. The game program and
// sample-game are looked up there.
fs::path BuildFolder() { return fs::read_symlink("/proc/self/exe").parent_path(); }

// Reads the whole file as bytes. A file that cannot be opened yields an empty string, so Log()
// before any run is "".
std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// Makes the parent folders first. The ofstream truncates, so a later write to the same path
// replaces the earlier text entirely, which the parameterized test relies on for gui.xml and the
// copied lists.
void WriteFile(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// Pixels are row-major with width pixels per row; masking off the top eight bits leaves 0xRRGGBB
// for comparisons. x and y are not checked against the frame's size.
std::uint32_t Rgb(const Frame& frame, int x, int y) {
  return frame.pixels[static_cast<std::size_t>(y) * frame.width + static_cast<std::size_t>(x)] & 0xFFFFFFu;
}

// Pixels of the rectangle that are not black.
int LitPixels(const Frame& frame, int left, int top, int right, int bottom) {
  // The rectangle is half-open, x in [left, right) and y in [top, bottom). For example, 312..712
  // by 234..534 is 400 by 300 = 120000 pixels centred on 512,384, the point the smallest-game test
  // takes as the window's middle.
  int lit = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) lit += Rgb(frame, x, y) != 0;
  return lit;
}

// ---------------------------------------------------------------------------------------------
// The examples of the documents.

struct Example {
  // The second word of the fence's info string.
  std::string name;
  std::string where;                         // document and line of its first block
  // Blocks for the same file are appended in the order the documents are read, so an example may
  // build one file from several blocks.
  std::map<std::string, std::string> files;  // game file -> the blocks' text, in order
};

// Lets gtest print a failing parameter as its name and place instead of as raw bytes.
void PrintTo(const Example& example, std::ostream* out) { *out << example.name << " (" << example.where << ")"; }

// What an example must do besides loading cleanly: a Lua body run at kCheckFrame as
// Check(window), which raises an error when the example does not do it, and a look at the
// picture of the last frame.
struct Expectation {
  // Placed between "function Check(window)" and "end" in scripts/check.lua. An empty string gives
  // a Check that does nothing.
  std::string lua;
  // May be null. It is only called when set, and then with the screenshot of the last of kFrames
  // frames.
  std::function<void(const Frame&)> picture;
};

const std::map<std::string, Expectation>& Expectations() {
  // Keyed by example name. An example without an entry only has to load cleanly and reach "example
  // checked". EveryExpectationHasItsExample catches keys whose example has left the documents.
  static const std::map<std::string, Expectation> expectations = {
      {"list",
       {R"(local list = __cast(window.GetWidget("levels", true).get(), tarn.gui.CListWidget)
           assert(list.EnumLines() == 3, "the list has " .. list.EnumLines() .. " lines")
           assert(tostring(list.GetLine(1)) == "Normal"))",
        nullptr}},
      {"clip-image", {"", [](const Frame& shot) { EXPECT_GT(LitPixels(shot, 312, 234, 712, 534), 300); }}},
      {"clip-without-polygon",
       {"", [](const Frame& shot) { EXPECT_EQ(LitPixels(shot, 312, 234, 712, 534), 0); }}},
      {"clip-path",
       {"",
        [](const Frame& shot) {
          // This is 400 by 400 around the middle; the two rectangles below must stay dark.
          // 452..572 is the 120 by 120 centre, and 312..372 is the top-left corner.
          EXPECT_GT(LitPixels(shot, 312, 184, 712, 584), 300) << "the star is not drawn";
          EXPECT_EQ(LitPixels(shot, 452, 324, 572, 444), 0) << "the star is not on the ring";
          EXPECT_EQ(LitPixels(shot, 312, 184, 372, 244), 0) << "the star is at the clip's corner";
        }}},
      {"clip-text", {"", [](const Frame& shot) { EXPECT_GT(LitPixels(shot, 212, 100, 812, 200), 200); }}},
      {"particles", {"", [](const Frame& shot) { EXPECT_GT(LitPixels(shot, 212, 284, 812, 484), 50); }}},
      {"controls",
       {R"(local function get(id, class)
             local held = window.GetWidget(id, true)
             assert(held ~= nil, "no widget " .. id)
             return __cast(held.get(), class)
           end
           assert(tostring(get("title", tarn.gui.CLabelWidget).GetText()) == "Options")
           assert(tostring(get("name", tarn.gui.CEditWidget).GetText()) == "Mira")
           local volume = get("volume", tarn.gui.CSliderWidget).GetValue()
           assert(math.abs(volume - 0.5) < 0.001, "the slider is at " .. volume)
           assert(get("cursor", tarn.gui.CCheckboxWidget).IsChecked(), "the box is not checked")
           local level = get("level", tarn.gui.CComboBoxWidget)
           assert(level.EnumLines() == 3, "the combo box has " .. level.EnumLines() .. " lines")
           assert(level.GetSelectedLine() == 1, "the combo box shows line " .. level.GetSelectedLine()))",
        [](const Frame& shot) { EXPECT_GT(LitPixels(shot, 40, 400, 260, 446), 5000) << "the button is not drawn"; }}},
      {"layout",
       {R"(window.UpdateLayout()
           local function at(id, x, y)
             local offset = window.GetWidget(id, true).get().GetOffset()
             assert(offset.X == x and offset.Y == y, id .. " stands at " .. offset.X .. " " .. offset.Y)
           end
           at("first", 40, 40)
           at("second", 40, 100)
           at("pinned", 800, 600))",
        nullptr}},
      {"lua-widget",
       {R"(assert(Dial.loaded, "Dial.Load was not called"))",
        [](const Frame& shot) { EXPECT_GT(LitPixels(shot, 800, 80, 901, 181), 50) << "the widget drew no line"; }}},
      {"tabs",
       {R"(local pages = __cast(window.GetWidget("pages", true).get(), tarn.gui.CTabWidget)
           assert(pages.EnumPanels() == 2, "the tab widget has " .. pages.EnumPanels() .. " panels")
           assert(pages.GetSelectedPanel() == 0, "the panel shown is " .. pages.GetSelectedPanel())
           local loudness = __cast(window.GetWidget("loudness", true).get(), tarn.gui.CRadioButtonGroupWidget)
           assert(loudness.GetChecked() == -1, "a choice is checked: " .. loudness.GetChecked()))",
        nullptr}},
      {"sounds",
       {R"(local audio = tarn.core.g_Application.GetAudioManager()
           assert(audio.GetVolume("music") == 70, "the music's volume is " .. audio.GetVolume("music"))
           assert(audio.GetVolume("click") == 100, "the click's volume is " .. audio.GetVolume("click")))",
        nullptr}},
      {"achievements",
       {R"(local settings = game.g_Achievements.Instance().GetAchievementSettings("first_night")
           assert(settings.Score == 100, "the achievement is worth " .. tostring(settings.Score)))",
        nullptr}},
      {"quest",
       {R"(local scene = Quest.GetLevelById("study").GetSceneById("study")
           assert(scene.EnumObjects() == 2, "the scene has " .. scene.EnumObjects() .. " objects")
           assert(scene.EnumAreas() == 1, "the scene has " .. scene.EnumAreas() .. " areas"))",
        nullptr}},
  };
  return expectations;
}

// The top element of each game file that examples give in parts.
const std::map<std::string, std::string>& TopElements() {
  // Files missing from this map are never wrapped; GameFile only adds the XML declaration to them.
  static const std::map<std::string, std::string> tops = {
      {"properties/gui.xml", "GUI"},           {"properties/guitemplates.xml", "GUITemplates"},
      {"properties/clips.xml", "Clips"},       {"properties/particle.xml", "Particles"},
      {"properties/resources.xml", "Resources"}, {"properties/sounds.xml", "Sounds"},
      {"properties/fonts.xml", "Fonts"},       {"properties/quest.xml", "Quest"},
      {"properties/achievements.xml", "Achievements"}, {"properties/constants.xml", "Constants"},
      {"properties/effects.xml", "Effects"},   {"properties/strings.xml", "strings"},
  };
  return tops;
}

// Splits on any whitespace. "xml list properties/gui.xml" gives three words: language, example and
// game file.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Every tagged block of the documents, gathered by example; untagged blocks are prose.
std::vector<Example> ReadExamples() {
  // A std::map, so examples come out sorted by name and the test parameters keep a stable order.
  std::map<std::string, Example> byName;
  std::vector<fs::path> documents;
  // Not recursive: only .md files directly in docs/ are read.
  for (const auto& entry : fs::directory_iterator(SourceRoot() / "docs"))
    if (entry.path().extension() == ".md") documents.push_back(entry.path());
  // Sorted so an example whose blocks span several documents concatenates them in file-name order,
  // and its where names the earliest block.
  std::sort(documents.begin(), documents.end());
  for (const fs::path& document : documents) {
    std::ifstream in(document);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      // A fence may be indented (inside a list item); its lines lose that indentation.
      const std::size_t indent = line.find_first_not_of(' ');
      // Blank lines give npos and are skipped. Only spaces count as indentation.
      if (indent == std::string::npos || line.compare(indent, 3, "```") != 0) continue;
      const std::vector<std::string> info = Words(line.substr(indent + 3));
      // The line number here is that of the opening fence.
      const std::string where = document.filename().string() + ":" + std::to_string(number);
      std::string body;
      // ++number is never zero, so it only counts lines. Any line containing ``` ends the block,
      // and so does the end of the file.
      while (std::getline(in, line) && ++number && line.find("```") == std::string::npos)
        body += line.substr(std::min({indent, line.find_first_not_of(' '), line.size()})) + "\n";
      // The body is consumed before this test, so fences inside an untagged block (plain ```xml)
      // are never taken as new blocks.
      if (info.size() != 3) continue;
      Example& example = byName[info[1]];
      // Only the first block seen names the example and sets where.
      if (example.name.empty()) {
        example.name = info[1];
        example.where = where;
      }
      example.files[info[2]] += body;
    }
  }
  std::vector<Example> examples;
  for (auto& [name, example] : byName) examples.push_back(std::move(example));
  return examples;
}

constexpr char kSmallest[] = "smallest";

std::vector<Example> ExamplesToPlay() {
  std::vector<Example> examples = ReadExamples();
  // The smallest game is tested by its own case against docs/examples/smallest, not built from
  // blocks.
  examples.erase(std::remove_if(examples.begin(), examples.end(), [](const Example& e) { return e.name == kSmallest; }),
                 examples.end());
  return examples;
}

// The file as the game reads it: the declaration, and the top element around parts.
std::string GameFile(const std::string& file, const std::string& text) {
  const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  // Text that already begins with a declaration is written unchanged.
  if (text.rfind("<?xml", 0) == 0) return text;
  const auto top = TopElements().find(file);
  // Text that already mentions the top element is only given the declaration, to avoid nesting a
  // second one.
  if (top == TopElements().end() || text.find("<" + top->second) != std::string::npos) return declaration + text;
  // For example, "<window id=\"main\" />\n" for properties/gui.xml becomes the declaration,
  // "<GUI>\n", the window line and "</GUI>\n".
  return declaration + "<" + top->second + ">\n" + text + "</" + top->second + ">\n";
}

// Init probes scripts/example.lua with io.open before running it with dofile, because examples
// need not have one. It then loads check.lua, which defines Check. Run keeps the quest in the
// global Quest that the "quest" check reads. CHECK_FRAME is replaced with a number before the
// script is written.
const char kMainLua[] = R"(-- Shows the window "main" and checks the example at the check frame.
local app = tarn.core.g_Application
local frame = 0
function Init()
  qe.g_LuaThreadManager.Instance().SetLua(tarn.lua.CLua.GetLua("main"))
  local example = io.open("scripts/example.lua")
  if example then example:close() dofile("scripts/example.lua") end
  dofile("scripts/check.lua")
end
function Run(gameQuest)
  Quest = gameQuest
  local settings = app.GetSettings()
  Main = tarn.gui.CWindow()
  Main.Load(settings.GetChildByAttribute("window", "id", "main", true), settings.GetChild("GUITemplates", false))
  app.SetMainWindow(Main)
end
function ManageThreads()
  frame = frame + 1
  if frame == CHECK_FRAME then
    Check(Main)
    print("example checked")
  end
end
)";

class ExampleFolder {
 public:
  explicit ExampleFolder(const std::string& name) {
    // The process id in the folder name keeps concurrent test processes apart. remove_all clears
    // what an earlier run with the same id left behind.
    const char* root = tarn::platform::ReadSwitch(tarn::platform::Switch::TestRoot);
    m_Root = (root ? fs::path(root) : fs::temp_directory_path()) / ("docs-" + name + "-" + std::to_string(getpid()));
    fs::remove_all(m_Root);
    // runtime and data become XDG_RUNTIME_DIR and XDG_DATA_HOME in Play, so what the game writes
    // there stays under m_Root and is removed with it.
    for (const char* folder : {"game", "runtime", "data"}) fs::create_directories(m_Root / folder);
    tarn::test::PlaceProgram(BuildFolder() / "game", Game() / "game");
  }
  ~ExampleFolder() {
    // On failure the folder, log and screenshot are kept for inspection.
    if (!::testing::Test::HasFailure()) fs::remove_all(m_Root);
  }

  fs::path Game() const { return m_Root / "game"; }
  fs::path Shot() const { return m_Root / "shot.png"; }
  std::string Log() const { return ReadFile(m_Root / "log.txt"); }

  // Plays the folder for a number of frames and keeps the last picture.
  int Play(int frames) const {
    // The game writes its log to log.txt under the root, and kLimit bounds the run. SDL's dummy
    // audio driver lets the game start without a sound device.
    const tarn::test::ChildEnd end = tarn::test::RunChild(
        {(Game() / "game").string(), "--headless", "--frames", std::to_string(frames), "--screenshot", Shot().string()},
        {"XDG_RUNTIME_DIR=" + (m_Root / "runtime").string(), "XDG_DATA_HOME=" + (m_Root / "data").string(),
         "TARN_LOG_STDERR=1", "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin"},
        (m_Root / "log.txt").string(), kLimit);
    // A timeout is an EXPECT, so the status is still returned for the caller's ASSERT.
    EXPECT_FALSE(end.timedOut) << "the game did not end within its time limit";
    return end.status;
  }

 private:
  fs::path m_Root;
};

void ExpectCleanLog(const std::string& log) {
  // Finding any one of these markers fails the test and prints the whole log.
  for (const char* error : {" 30]", " 40]", "Lua Error", "Assertion failed"})
    EXPECT_EQ(log.find(error), std::string::npos) << "the log has \"" << error << "\":\n" << log;
}

TEST(DocsExamplesTest, TheSmallestGameShowsItsPicture) {
  const fs::path source = SourceRoot() / "docs" / "examples" / kSmallest;
  const std::vector<Example> examples = ReadExamples();
  const auto quoted = std::find_if(examples.begin(), examples.end(), [](const Example& e) { return e.name == kSmallest; });
  ASSERT_NE(quoted, examples.end()) << "the guide quotes no file of the smallest game";
  for (const auto& [file, text] : quoted->files)
    EXPECT_NE(ReadFile(source / file).find(text), std::string::npos) << "the guide's " << file << " is not the folder's";
  ExampleFolder folder(kSmallest);
  fs::copy(source, folder.Game(), fs::copy_options::recursive);
  // ASSERT stops the test here, so the log and shot are not inspected after a failed run.
  ASSERT_EQ(folder.Play(30), 0) << folder.Log();
  ExpectCleanLog(folder.Log());
  Frame shot;
  ASSERT_TRUE(tarn::platform::video::LoadPng(folder.Shot().string(), shot)) << folder.Log();
  EXPECT_EQ(Rgb(shot, 512, 384), 0xFAC83Cu) << "the sun is not in the middle of the window";
  // The corner must be black, so the picture does not fill the window.
  EXPECT_EQ(Rgb(shot, 10, 10), 0u);
}

class DocsExampleTest : public ::testing::TestWithParam<Example> {};

TEST_P(DocsExampleTest, LoadsCleanlyAndDoesWhatTheDocumentsSay) {
  const Example& example = GetParam();
  SCOPED_TRACE("the example \"" + example.name + "\" of " + example.where);
  const fs::path sample = BuildFolder() / "sample-game";
  // Skipped rather than failed when the build has not produced the sample game.
  if (!fs::exists(sample / "scripts" / "main.lua")) GTEST_SKIP() << "the sample game folder is not built";
  ExampleFolder folder(example.name);
  const fs::path game = folder.Game();
  for (const char* shared : {"pictures", "fonts", "sounds"})
    fs::copy(sample / shared, game / shared, fs::copy_options::recursive | fs::copy_options::create_hard_links);
  fs::create_directories(game / "properties");
  for (const char* list : {"resources.xml", "fonts.xml", "sounds.xml"})
    fs::copy_file(sample / "properties" / list, game / "properties" / list);
  WriteFile(game / "game.xml", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                               "<settings company=\"Docs\" product=\"Example\" />\n");
  // An empty "main" window for examples without gui.xml. An example's gui.xml overwrites it in the
  // loop below.
  WriteFile(game / "properties" / "gui.xml", GameFile("properties/gui.xml", "<window id=\"main\" />\n"));
  for (const auto& [file, text] : example.files) {
    // Only .xml files go through GameFile; others, such as scripts/example.lua, are written as
    // given. The size test keeps substr from running on names shorter than ".xml".
    WriteFile(game / file, file.size() > 4 && file.substr(file.size() - 4) == ".xml" ? GameFile(file, text) : text);
  }
  const auto expectation = Expectations().find(example.name);
  std::string main = kMainLua;
  const std::string placeholder = "CHECK_FRAME";
  // kMainLua holds exactly one CHECK_FRAME, so find never returns npos here.
  main.replace(main.find(placeholder), placeholder.size(), std::to_string(kCheckFrame));
  WriteFile(game / "scripts" / "main.lua", main);
  WriteFile(game / "scripts" / "check.lua",
            "function Check(window)\n" + (expectation == Expectations().end() ? "" : expectation->second.lua) +
                "\nend\n");

  ASSERT_EQ(folder.Play(kFrames), 0) << folder.Log();
  const std::string log = folder.Log();
  ExpectCleanLog(log);
  // Printed only after Check returns without raising, so this proves the check ran and passed.
  EXPECT_NE(log.find("example checked"), std::string::npos) << log;
  // Examples without a picture check end here, and their screenshot is not read.
  if (expectation == Expectations().end() || !expectation->second.picture) return;
  Frame shot;
  ASSERT_TRUE(tarn::platform::video::LoadPng(folder.Shot().string(), shot)) << log;
  expectation->second.picture(shot);
}

// Each expectation belongs to an example that the documents still have.
TEST(DocsExamplesTest, EveryExpectationHasItsExample) {
  const std::vector<Example> examples = ReadExamples();
  for (const auto& [name, expectation] : Expectations()) {
    EXPECT_TRUE(std::any_of(examples.begin(), examples.end(), [&](const Example& e) { return e.name == name; }))
        << "no block of docs/*.md belongs to the example \"" << name << "\"";
  }
}

// ExamplesToPlay runs when the suite is instantiated, so the documents are read before any test
// starts.
INSTANTIATE_TEST_SUITE_P(Docs, DocsExampleTest, ::testing::ValuesIn(ExamplesToPlay()),
                         [](const ::testing::TestParamInfo<Example>& info) {
                           std::string name = info.param.name;
                           // Test names allow only letters, digits and underscores, so
                           // "clip-image" becomes "clip_image".
                           for (char& c : name)
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           return name;
                         });

}  // namespace
