// Runs the built program headless over small game folders that an author got wrong or a
// player's disk damaged: each mistake is named in the log, and the game still runs and ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "misc/ImagePackWriter.h"
#include "platform/Switches.h"
#include "platform/video/VideoSystem.h"
#include "support/ChildProcess.h"
#include "support/ProgramLink.h"

namespace {

namespace fs = std::filesystem;

// Long enough for a sanitizer build on a busy machine; a game that does not end is killed.
constexpr std::chrono::seconds kLimit(60);

// Each test gets a fresh folder that holds a game (the program, game.xml and a main.lua that does
// nothing) and its own runtime and data folders. The tests write the files that are wrong into it
// and start the program through RunAndLog or Check, which give back what it wrote.
class DamagedGameTest : public ::testing::Test {
 protected:
  // The folder lies under the TestRoot switch if that is set, else under the system's temporary
  // folder. The process id in its name keeps test processes that run at once apart, and remove_all
  // first clears what a killed earlier run left behind.
  void SetUp() override {
    const char* root = tarn::platform::ReadSwitch(tarn::platform::Switch::TestRoot);
    // ReadSwitch gives null when the switch is not set. For example, with no switch and pid 4242
    // the folder is /tmp/game-damaged-4242 on a usual Linux system.
    m_Folder = (root ? fs::path(root) : fs::temp_directory_path()) / ("game-damaged-" + std::to_string(getpid()));
    fs::remove_all(m_Folder);
    // "game" holds the game and its program. "runtime" and "data" become the child's
    // XDG_RUNTIME_DIR and XDG_DATA_HOME, so its runtime files and saves stay inside the test
    // folder and go when it is removed.
    for (const char* folder : {"game/scripts", "game/properties", "game/pictures", "runtime", "data"}) {
      fs::create_directories(m_Folder / folder);
    }
    // /proc/self/exe is the Linux path of this test binary, so the program "game" is looked for in
    // the test binary's own folder and placed in the game folder; every run then starts it from
    // there, beside its files.
    tarn::test::PlaceProgram(fs::read_symlink("/proc/self/exe").parent_path() / "game", m_Folder / "game" / "game");
    // The baseline game.xml names a company and a product, so a run without other changes logs
    // nothing about where its saves go. The last test relies on that.
    Write("game.xml", "<?xml version=\"1.0\"?>\n<settings debug=\"0\" company=\"Co\" product=\"Quest\" version=\"1\"/>");
    // The baseline script defines Init and Run, both empty, so a test that writes no script of its
    // own still runs without script errors and ends with status 0.
    Write("scripts/main.lua", "function Init() end\nfunction Run(quest) end\n");
  }
  // gtest runs TearDown after a failed test body as well, so a failing test still leaves no folder
  // behind.
  void TearDown() override { fs::remove_all(m_Folder); }

  // The name is relative to the game folder, and an earlier file of that name is overwritten. The
  // stream is a temporary, so it is closed and flushed at the end of the statement, before any run
  // reads the file. Its folder must already exist, or nothing is written and no error is raised.
  void Write(const std::string& name, const std::string& text) { std::ofstream(m_Folder / "game" / name) << text; }

  // A picture "red" in the resource group "later", which the loader loads after the loading window.
  void WriteLaterRedPicture() {
    // A 4 x 4 frame needs width times height = 16 pixels, all set to one value.
    tarn::platform::video::Frame red;
    red.width = red.height = 4;
    red.pixels.assign(16, 0xFFFF0000u);
    // An ASSERT in a void helper returns only from the helper. The callers wrap it in
    // ASSERT_NO_FATAL_FAILURE so that the test stops there too.
    ASSERT_TRUE(tarn::platform::video::SavePng((m_Folder / "game" / "pictures" / "red.png").string(), red));
    // The group is "later", not "loading", so the picture exists only once loading is done. That
    // lets a test tell a picture looked up too early from a name that no list has.
    Write("properties/resources.xml", R"(<?xml version="1.0"?>
<Resources><group id="later"><image id="red" file="pictures/red.png"/></group></Resources>)");
  }

  // A main script whose Run loads the window "menu" of gui.xml.
  void WriteMenuLoader() {
    // Run loads the window "menu" of gui.xml with the GUI templates, so that its widgets are built
    // and look up their pictures and fonts only after the loader has run. Without a menu window in
    // gui.xml the lookup finds nothing.
    Write("scripts/main.lua", R"(
function Init() end
function Run(quest)
  local settings = tarn.core.g_Application.GetSettings()
  tarn.gui.CWindow().Load(settings.GetChildByAttribute("window", "id", "menu", true),
                          settings.GetChild("GUITemplates", false))
end
)");
  }

  // Runs the game for some frames and gives its log; it must end by itself, with the status
  // given (1: the scripts reported errors, which a headless run fails on after its last frame).
  std::string RunAndLog(int status = 0, int frames = 5) {
    // The log is removed first, so a run that writes nothing cannot hand back the text of an
    // earlier run.
    const fs::path log = m_Folder / "log.txt";
    fs::remove(log);
    // The program runs headless for the given number of frames. Its environment names the folder's
    // own XDG folders and a fixed PATH, and SDL's dummy audio driver lets sounds load and play
    // without a sound device. Its output goes to the log file, and after kLimit the child is
    // killed.
    const tarn::test::ChildEnd end =
        tarn::test::RunChild({(m_Folder / "game" / "game").string(), "--headless", "--frames", std::to_string(frames)},
                             {"XDG_RUNTIME_DIR=" + (m_Folder / "runtime").string(),
                              "XDG_DATA_HOME=" + (m_Folder / "data").string(), "TARN_LOG_STDERR=1",
                              "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin"},
                             log.string(), kLimit);
    // rdbuf streams the whole file, so the log is read in one piece whatever its size. A file that
    // is not there reads as empty.
    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    // These are EXPECTs, not ASSERTs, so a wrong status still hands the log back to the caller's
    // checks. Each failure prints the whole log.
    EXPECT_FALSE(end.timedOut) << text.str();
    EXPECT_EQ(end.status, status) << text.str();
    // The run's last line, which names the first script error again, is kept apart from the log.
    std::string all = text.str();
    // The summary line begins with the words "The game in", the game folder's full path and "
    // reported ". Only its first occurrence is used.
    const std::size_t summary = all.find("The game in " + (m_Folder / "game").string() + " reported ");
    // The summary is there exactly when status 1 was asked for. A run that should end clean must
    // not report script errors, and a failing one must.
    EXPECT_EQ(summary != std::string::npos, status == 1) << all;
    // The line runs up to its newline. If there is none, find gives npos, and npos minus summary
    // is so large that substr takes the rest of the text.
    m_Summary = summary == std::string::npos ? std::string() : all.substr(summary, all.find('\n', summary) - summary);
    // Only the line's text is erased and its newline stays. For example "a\nThe game in … reported
    // 2 …\nb" becomes "a\n\nb". A search for the first error then finds only the place where the
    // run itself logged it, not its repeat in the summary.
    return summary == std::string::npos ? all : all.erase(summary, m_Summary.size());
  }

  // game --check over the folder: its status and output.
  std::pair<int, std::string> Check() {
    // The check writes to its own file, so it never mixes with log.txt. It is removed first for
    // the same reason as there.
    const fs::path log = m_Folder / "check.txt";
    fs::remove(log);
    // --check runs without --headless, --frames or TARN_LOG_STDERR. Its output file gets only the
    // check's report, which the caller splits into lines.
    const tarn::test::ChildEnd end =
        tarn::test::RunChild({(m_Folder / "game" / "game").string(), "--check"},
                             {"XDG_RUNTIME_DIR=" + (m_Folder / "runtime").string(),
                              "XDG_DATA_HOME=" + (m_Folder / "data").string(), "SDL_AUDIODRIVER=dummy",
                              "PATH=/usr/bin:/bin"},
                             log.string(), kLimit);
    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    // A timeout fails the test, but the status and output are still returned for the caller to
    // check.
    EXPECT_FALSE(end.timedOut) << text.str();
    return {end.status, text.str()};
  }

  // The test's folder. SetUp sets it, TearDown removes it, and every path of a test is built from
  // it.
  fs::path m_Folder;
  // Empty after a run that reported no script errors, as RunAndLog sets it.
  std::string m_Summary;  // the last run's line on its script errors
};

// Four pictures in the loading group fail to read in different ways: 3000 bytes of one repeated
// character under a .png name, an empty file, a PNG cut off after 18 bytes, and a two-byte file
// with a .bmp extension.
TEST_F(DamagedGameTest, NamesEveryPictureThatCannotBeRead) {
  Write("pictures/garbage.png", std::string(3000, '\x5a'));
  Write("pictures/empty.png", "");
  // The text holds NUL bytes, so its length of 18 is passed. Without it the string would stop at
  // the first NUL.
  Write("pictures/cut.png", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0", 18));
  Write("pictures/odd.bmp", "BM");
  Write("properties/resources.xml", R"(<?xml version="1.0"?>
<Resources><group id="loading">
  <image id="garbage" file="pictures/garbage.png"/>
  <image id="empty" file="pictures/empty.png"/>
  <image id="cut" file="pictures/cut.png"/>
  <image id="odd" file="pictures/odd.bmp"/>
</group></Resources>)");
  const std::string log = RunAndLog();
  // All three .png files must be named with the wording for a damaged file. The .bmp is the odd
  // one out: its extension is not one the loader takes, so its line says so instead.
  for (const char* picture : {"garbage.png", "empty.png", "cut.png"}) {
    EXPECT_NE(log.find(std::string(picture) + "' is damaged or not in the format its name says"), std::string::npos)
        << picture << "\n" << log;
  }
  EXPECT_NE(log.find("odd.bmp' is not there or not a .png, .jpg or .gif file"), std::string::npos) << log;
}

// The GIF reader tells a picture's size only by reading it: a GIF in a group that loads on
// demand is left out for that reason, not called damaged.
TEST_F(DamagedGameTest, AGifThatLoadsOnDemandIsNotCalledDamaged) {
  // A 1 x 1 picture, split where a hex escape would run on into the next letter.
  const std::string gif("GIF89a\x01\0\x01\0\x80\0\0\xff\xff\xff\0\0\0,\0\0\0\0\x01\0\x01\0\0\x02\x02"
                        "D\x01\0;",
                        35);
  // Both files hold the same valid bytes. "now" is in the loading group, and "late" is in a group
  // flagged load_on_demand.
  Write("pictures/now.gif", gif);
  Write("pictures/late.gif", gif);
  Write("properties/resources.xml", R"(<?xml version="1.0"?>
<Resources><group id="loading"><image id="now" file="pictures/now.gif"/></group>
<group id="later" flags="load_on_demand"><image id="late" file="pictures/late.gif"/></group></Resources>)");
  const std::string log = RunAndLog();
  // Neither GIF may be called damaged, since both hold the same readable picture.
  EXPECT_EQ(log.find("is damaged"), std::string::npos) << log;
  // Only the picture of the on-demand group is named, with the words for a file that cannot load
  // on demand.
  EXPECT_NE(log.find("late.gif' cannot load on demand"), std::string::npos) << log;
  // The GIF of the loading group loads normally and gets no "cannot load" line.
  EXPECT_EQ(log.find("\"now\" cannot load"), std::string::npos) << log;
}

// The templates and gui.xml hold two wrong names: the label_template "txet" of the button template
// and the button_template "buton" of the widget "quit". The widget "play" names a template that
// exists, and window_template is empty.
TEST_F(DamagedGameTest, NamesTheTemplatesThatTheGuiFilesLack) {
  Write("properties/guitemplates.xml", R"(<?xml version="1.0"?>
<GUITemplates>
  <label_template id="text"/>
  <button_template id="button" label_template="txet"/>
</GUITemplates>)");
  Write("properties/gui.xml", R"(<?xml version="1.0"?>
<GUI><window id="menu" window_template="" abs_pos="true">
  <button_widget id="play" button_template="button" x="0" y="0"/>
  <button_widget id="quit" button_template="buton" x="0" y="60"/>
  <label_widget id="title" label_template="text"/>
</window></GUI>)");
  const std::string log = RunAndLog();
  // The line names the file, the element by its id, the name that is wrong and the file that lacks
  // it, in this exact wording.
  EXPECT_NE(log.find("[core 30] properties/gui.xml: <button_widget id=\"quit\"> names the button_template \"buton\", "
                     "which properties/guitemplates.xml lacks"),
            std::string::npos)
      << log;
  // Only the start of this line is matched. The count below shows that it too ends with
  // "guitemplates.xml lacks".
  EXPECT_NE(log.find("properties/guitemplates.xml: <button_template id=\"button\"> names the label_template "
                     "\"txet\""),
            std::string::npos)
      << log;
  // Only those two: a template that is there and an empty name are no mistakes.
  std::size_t count = 0;
  // Each search starts one past the last hit, so every occurrence is counted once and the loop
  // ends when find gives npos.
  for (std::size_t at = log.find("guitemplates.xml lacks"); at != std::string::npos;
       at = log.find("guitemplates.xml lacks", at + 1)) {
    ++count;
  }
  // Two hits means the "buton" line and the "txet" line, and nothing for "play" or for the empty
  // window_template.
  EXPECT_EQ(count, 2u) << log;
}

// The pack names its pictures with backslashes, and the property files may name them with
// slashes, as the loose files are named.
TEST_F(DamagedGameTest, APackedGameFindsThePicturesItsFilesNameWithSlashes) {
  // The same 4 x 4 picture is saved as a loose file before the pack is built from the game folder.
  tarn::platform::video::Frame red;
  red.width = red.height = 4;
  red.pixels.assign(16, 0xFFFF0000u);
  ASSERT_TRUE(tarn::platform::video::SavePng((m_Folder / "game" / "pictures" / "red.png").string(), red));
  // The pack must be written before the loose pictures are removed. Otherwise the picture would
  // come from nowhere.
  ASSERT_TRUE(tarn::misc::BuildFolderPack((m_Folder / "game").string()).written);
  // With the pictures folder gone, "pictures/red.png" can only be found in the pack, where its
  // name uses backslashes.
  fs::remove_all(m_Folder / "game" / "pictures");
  fs::create_directories(m_Folder / "game" / "branch");
  // A branch folder and a Branding file, with a Branch whose id is "loading", are written after
  // the pack is built.
  Write("branch/branch.xml", "<?xml version=\"1.0\"?>\n<Branding><Branch id=\"loading\"/></Branding>");
  Write("properties/resources.xml", R"(<?xml version="1.0"?>
<Resources><group id="loading"><image id="red" file="pictures/red.png"/></group></Resources>)");
  // The script writes whether the texture "red" is known into found.txt. The test reads that file
  // from the game folder, so the script runs with the game folder as its working folder.
  Write("scripts/main.lua", R"(
function Init() end
function Run(quest)
  local found = tarn.core.g_Application.GetResourceManager().GetTexture("red") ~= nil
  local file = io.open("found.txt", "w")
  file:write(tostring(found))
  file:close()
end
)");
  const std::string log = RunAndLog();
  std::ifstream found(m_Folder / "game" / "found.txt");
  std::string text;
  // >> reads one word. If the file was never written, text stays empty and the check below fails
  // with the log.
  found >> text;
  EXPECT_EQ(text, "true") << log;
  // The log must not name red.png at all, so the picture was found with no complaint about the
  // name.
  EXPECT_EQ(log.find("red.png"), std::string::npos) << log;
}

// The misspelt id "clik" is played three times through a shared function, and the empty id once.
// The -2 arguments are passed to Play as they stand.
TEST_F(DamagedGameTest, NamesASoundThatIsNotThereOnceWhenItIsPlayed) {
  Write("scripts/main.lua", R"(
function Init() end
local function play(id)
  tarn.core.g_Application.GetAudioManager().Play(id, -2, -2, -2, -2, -2)
end
function Run(quest)
  for i = 1, 3 do play("clik") end
  play("")
end
)");
  // Said once with the script line that names the id, not the line of the shared function that
  // plays; the two repeats are counted and summed up.
  const std::string log = RunAndLog();
  const std::string line = "[core 20] scripts/main.lua:7: There is no sound 'clik' to play";
  // With the newline appended, the match is a line that ends there, the first one, not the summary
  // that repeats it.
  ASSERT_NE(log.find(line + "\n"), std::string::npos) << log;
  // Three calls give one full line and a summary of the other 2, in this exact wording.
  EXPECT_NE(log.find(line + " ... and 2 more times\n"), std::string::npos) << log;
  // Playing the empty id says nothing.
  EXPECT_EQ(log.find("There is no sound '' to play"), std::string::npos) << log;
}

// A particle template id that a script names and no template has is said with the script's line,
// once for each id; a known id and the empty one say nothing.
TEST_F(DamagedGameTest, NamesAParticleTemplateThatIsNotThereWithTheScriptLine) {
  // Only the template "glow" exists. "glwo" is named at construction and "smoke" by SetParticle on
  // the same object.
  Write("properties/particle.xml", R"(<?xml version="1.0"?>
<Particles><particle id="glow"/></Particles>)");
  Write("scripts/main.lua", R"(
function Init() end
function Run(quest)
  local anim = tarn.misc.anim
  local sparks = anim.CParticleObject("glwo")
  anim.CParticleObject("glow").SetParticle("")
  sparks.SetParticle("smoke")
end
)");
  const std::string log = RunAndLog();
  // The tail starts with the closing quote, so "glwo" and "smoke" must match whole. It ends with
  // the newline, so nothing may follow on the line.
  const std::string tail = "\" (properties/particle.xml, or properties/particles/*.xml)\n";
  EXPECT_NE(log.find("[core 20] scripts/main.lua:5: There is no particle template \"glwo" + tail), std::string::npos)
      << log;
  EXPECT_NE(log.find("[core 20] scripts/main.lua:7: There is no particle template \"smoke" + tail), std::string::npos)
      << log;
  // A known id says nothing.
  EXPECT_EQ(log.find("There is no particle template \"glow"), std::string::npos) << log;
  // The empty id says nothing either.
  EXPECT_EQ(log.find("There is no particle template \"\""), std::string::npos) << log;
}

// A sound whose file could not be read, or whose entry holds a value that is no number, is named
// once, by its list, not again when played.
TEST_F(DamagedGameTest, ASoundThatFailedToLoadIsNotNamedAgainWhenPlayed) {
  // "gone" names a file that is not there. "odd" has a volume that is no number, so its entry is
  // skipped before any file is read.
  Write("properties/sounds.xml", R"(<?xml version="1.0"?>
<Sounds><sound_group>
  <sound id="gone" file="sounds/gone.wav" group_template="sound" volume="100" max_concurrent_sound_play="1"/>
  <sound id="odd" file="sounds/click.wav" group_template="sound" volume="abc" max_concurrent_sound_play="1"/>
</sound_group></Sounds>)");
  Write("scripts/main.lua", R"(
function Init() end
function Run(quest)
  tarn.core.g_Application.GetAudioManager().Play("gone", -2, -2, -2, -2, -2)
  tarn.core.g_Application.GetAudioManager().Play("odd", -2, -2, -2, -2, -2)
end
)");
  const std::string log = RunAndLog();
  // The sound list names "gone" when it fails to load.
  EXPECT_NE(log.find("Cannot load sound 'gone'"), std::string::npos) << log;
  // The entry "odd" is named as skipped when the list is read.
  EXPECT_NE(log.find("Resource sound \"odd\" skipped"), std::string::npos) << log;
  // Playing either id adds no "There is no sound" line. The list already named both.
  EXPECT_EQ(log.find("There is no sound"), std::string::npos) << log;
}

TEST_F(DamagedGameTest, NamesASoundThatBelongsToNoVolumeGroup) {
  // "click" has a group_template. "ding" has none, and "dong" has an empty one.
  Write("properties/sounds.xml", R"(<?xml version="1.0"?>
<Sounds><sound_group>
  <sound id="click" file="sounds/click.wav" group_template="sound" volume="1"/>
  <sound id="ding" file="sounds/ding.wav" volume="1"/>
  <sound id="dong" file="sounds/dong.wav" group_template="" volume="1"/>
</sound_group></Sounds>)");
  const std::string log = RunAndLog();
  // A missing attribute and an empty one give the same line, each with its own id.
  for (const char* sound : {"ding", "dong"}) {
    EXPECT_NE(log.find("[core 30] Sound '" + std::string(sound) +
                       "' names no group_template: it belongs to no volume group, so no volume setting of the "
                       "options reaches it"),
              std::string::npos)
        << sound << "\n" << log;
  }
  // The sound with a group_template is not named.
  EXPECT_EQ(log.find("Sound 'click' names no group_template"), std::string::npos) << log;
}

TEST_F(DamagedGameTest, NamesASplashSlideWhoseImageIsNotLoaded) {
  // The picture is saved under branch/, the folder the Branding file's own Resources point at.
  tarn::platform::video::Frame red;
  red.width = red.height = 4;
  red.pixels.assign(16, 0xFFFF0000u);
  // SavePng is not relied on to make folders, so the branch folder is created first.
  fs::create_directories(m_Folder / "game" / "branch");
  ASSERT_TRUE(tarn::platform::video::SavePng((m_Folder / "game" / "branch" / "red.png").string(), red));
  // The loading branch shows two slides. The first uses the loaded "red", and the second names
  // "splsh", which no Resources entry has. The time values are passed as they stand.
  Write("branch/branch.xml", R"(<?xml version="1.0"?>
<Branding><Resources><image id="red" file="branch/red.png"/></Resources>
<Branch id="loading"><Splash image="red" time="20" show_time="5"/><Splash image="splsh" time="20"/></Branch>
</Branding>)");
  const std::string log = RunAndLog();
  // Only the slide with the unknown image is named and skipped.
  EXPECT_NE(log.find("[core 30] Branding: a slide of \"branch/branch.xml\" names the image \"splsh\", which is "
                     "not loaded; the slide is skipped"),
            std::string::npos)
      << log;
  // The slide of the loaded image is not named.
  EXPECT_EQ(log.find("names the image \"red\""), std::string::npos) << log;
}

// The loading window's pictures are looked up before the loader has run: only a picture still
// unknown once loading has ended is named.
TEST_F(DamagedGameTest, NamesAnImageWidgetWhosePictureIsNotLoaded) {
  // ASSERT_NO_FATAL_FAILURE stops the test when the helper's ASSERT on SavePng failed, since the
  // checks below need the picture.
  ASSERT_NO_FATAL_FAILURE(WriteLaterRedPicture());
  // The loading window's "early" names "red", which is only loaded later with its group. In the
  // menu window, "good" names "red", "typo" names the unknown "rde", and "none" names no image at
  // all.
  Write("properties/gui.xml", R"(<?xml version="1.0"?>
<GUI>
  <window id="loading" window_template=""><image_widget id="early" image="red"/></window>
  <window id="menu" window_template="">
    <image_widget id="good" image="red"/><image_widget id="typo" image="rde"/><image_widget id="none"/>
  </window>
</GUI>)");
  WriteMenuLoader();
  // The menu is loaded in Run, after all groups, so there "red" is known and only "rde" remains
  // unknown.
  const std::string log = RunAndLog();
  EXPECT_NE(log.find("[gui 30] The image_widget \"typo\" of window \"menu\" names the image \"rde\", which no resource list has loaded: "
                     "it shows nothing"),
            std::string::npos)
      << log;
  // The loading window shows before any other group is loaded, and looks for its pictures once.
  EXPECT_NE(log.find("The image_widget \"early\" of the loading window names the image \"red\", which is not "
                     "loaded before it (the window's pictures belong to the group \"loading\"): it shows nothing"),
            std::string::npos)
      << log;
  // The widget "good" appears in no line.
  EXPECT_EQ(log.find("\"good\""), std::string::npos) << log;
}

// A progress bar, a toolbar and an image box name their pictures in gui.xml itself, as an
// image_widget does.
TEST_F(DamagedGameTest, NamesAProgressBarToolbarOrImageBoxPictureThatIsNotLoaded) {
  // Each widget type names one unknown picture and one known one: "rde", "bakc" and "rd" against
  // "red".
  ASSERT_NO_FATAL_FAILURE(WriteLaterRedPicture());
  Write("properties/gui.xml", R"(<?xml version="1.0"?>
<GUI>
  <window id="menu" window_template="">
    <progress_bar_widget id="bar" frame="red" progress="rde"/>
    <toolbar_widget id="tools" back_image="bakc"/><toolbar_widget id="plain" back_image="red"/>
    <image_box_widget id="box" frame_image="rd"/><image_box_widget id="framed" frame_image="red"/>
  </window>
</GUI>)");
  WriteMenuLoader();
  const std::string log = RunAndLog();
  // A progress bar with an unknown picture shows without it, and the line says so.
  EXPECT_NE(log.find("[gui 30] The progress_bar_widget \"bar\" of window \"menu\" names the image \"rde\", which no "
                     "resource list has loaded: it shows without it"),
            std::string::npos)
      << log;
  // Only the start of the toolbar's line is matched, up to the unknown name.
  EXPECT_NE(log.find("[gui 30] The toolbar_widget \"tools\" of window \"menu\" names the image \"bakc\""),
            std::string::npos)
      << log;
  // Only the start of the image box's line is matched, up to the unknown name.
  EXPECT_NE(log.find("[gui 30] The image_box_widget \"box\" of window \"menu\" names the image \"rd\""),
            std::string::npos)
      << log;
  // None of the widgets that name "red" is named.
  EXPECT_EQ(log.find("names the image \"red\""), std::string::npos) << log;
}

// A frame counter asked for with a font that nothing loaded is named once, not drawn.
TEST_F(DamagedGameTest, NamesTheFrameCounterFontThatIsNotLoaded) {
  // debug="1" and show_fps ask for a frame counter in the font "tiny", and no resource list loads
  // a font. The other keys match the baseline.
  Write("game.xml", "<?xml version=\"1.0\"?>\n<settings debug=\"1\" show_fps=\"true\" show_fps_font=\"tiny\" "
                    "company=\"Co\" product=\"Quest\" version=\"1\"/>");
  WriteMenuLoader();
  // Five frames are run, so the missing font is met on more than one frame, yet it must be named
  // once.
  const std::string log = RunAndLog();
  const std::string line = "game.xml: show_fps_font names the font \"tiny\", which no resource list has loaded: the "
                           "frame counter does not show";
  const std::size_t at = log.find(line);
  EXPECT_NE(at, std::string::npos) << log;
  // A second search from one past the first hit must find nothing.
  EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "once only\n" << log;
}

// A time line names its pictures and its font in gui.xml itself.
TEST_F(DamagedGameTest, NamesATimeLinePictureOrFontThatIsNotLoaded) {
  ASSERT_NO_FATAL_FAILURE(WriteLaterRedPicture());
  Write("properties/gui.xml", R"(<?xml version="1.0"?>
<GUI>
  <window id="menu" window_template="">
    <time_line_widget id="line" back_image="red" thumb_image="thmb" keypoint_image="red" font="sanss"/>
  </window>
</GUI>)");
  WriteMenuLoader();
  const std::string log = RunAndLog();
  EXPECT_NE(log.find("[gui 30] The time_line_widget \"line\" of window \"menu\" names the image \"thmb\", which no "
                     "resource list has loaded: it shows without it"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("[gui 30] The time_line_widget \"line\" of window \"menu\" names the font \"sanss\", which no "
                     "resource list has loaded: its texts do not show"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("names the image \"red\""), std::string::npos) << log;
}

// The sample's way to build a window, with an id that gui.xml lacks.
TEST_F(DamagedGameTest, SaysThatAWindowIsLoadedFromAnIdTheGuiFileLacks) {
  // gui.xml has "loading" and "menu", and the script loads "menu" and then the unknown "menuu".
  Write("properties/gui.xml", R"(<?xml version="1.0"?>
<GUI><window id="loading" window_template=""/><window id="menu" window_template=""/></GUI>)");
  Write("scripts/main.lua", R"(
function Init() end
function Run(quest)
  local settings = tarn.core.g_Application.GetSettings()
  for _, id in ipairs({"menu", "menuu"}) do
    tarn.gui.CWindow().Load(settings.GetChildByAttribute("window", "id", id, true),
                            settings.GetChild("GUITemplates", false))
  end
end
)");
  const std::string log = RunAndLog();
  const std::string line = "[gui 30] scripts/main.lua:6: A window is loaded from no definition: GetChildByAttribute "
                           "found no <window id=\"menuu\">, so the window stays empty";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  // The second search starts one past the first hit, so a repeat anywhere later in the log fails
  // the test.
  EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;
}

// A game with one of each mistake that used to pass in silence or with a line that named no
// source: each is one line that names its file, element or object, once, and the game runs on.
TEST_F(DamagedGameTest, NamesTheSourceOfEachMistakeOnce) {
  // The picture "backdrop" is loaded, so the object "lamp" that names it must not be named.
  tarn::platform::video::Frame red;
  red.width = red.height = 4;
  red.pixels.assign(16, 0xFFFF0000u);
  ASSERT_TRUE(tarn::platform::video::SavePng((m_Folder / "game" / "pictures" / "backdrop.png").string(), red));
  // An empty clips folder is made, and then the clip file intro.xml is written into it.
  fs::create_directories(m_Folder / "game" / "clips");
  Write("properties/resources.xml", R"(<?xml version="1.0"?>
<Resources><group id="loading"><image id="backdrop" file="pictures/backdrop.png"/></group></Resources>)");
  Write("properties/gui.xml", R"(<?xml version="1.0"?>
<GUI>
  <window id="loading" window_template=""/>
  <window id="menu" window_template="" lua="main" lua_overload_table="Menu">
    <lua_widget id="hand" lua="main" lua_overload_table="Hand"/>
    <clip_widget id="intro" clip="intrro"/>
    <text_widget id="title"/>
    <button_widget id="play x="0"/>
  </window>
  <window id="quit" window_template="">
    <button_widget id="quit"/>
  </window>
</GUI>)");
  // The clip misspells one of its elements and gives "moon" a child that nothing reads.
  Write("clips/intro.xml", R"(<?xml version="1.0"?>
<Clip id="intro" w="10" h="10"><imgae id="star"/><image id="moon"><kpp t="0"/></image></Clip>)");
  // "ball" names the unknown image "bal". "lamp" names the loaded "backdrop".
  Write("properties/quest.xml", R"(<?xml version="1.0"?>
<Quest><level id="one"><scene id="study" size="1024 768"><objects>
  <object id="ball" type="image" image_id="bal"/><object id="lamp" type="image" image_id="backdrop"/>
</objects></scene></level></Quest>)");
  Write("scripts/main.lua", R"(Menu = { OnChildAction = function() end }
function Init() end
function Run(quest)
  local settings = tarn.core.g_Application.GetSettings()
  local window = tarn.gui.CWindow()
  window.Load(settings.GetChildByAttribute("window", "id", "menu", true), settings.GetChild("GUITemplates", false))
  Hand = {}
  tarn.core.g_Application.SetMainWindow(window)
  quest.GetLevelById("one")
  tarn.misc.anim.CClip().Load("intro")
  local quit = __cast(window.GetWidget("quitt", true).get(), tarn.gui.CButtonWidget)
  Fail()
end
function Fail()
  local missing = nil
  return missing.x
end
)");
  // Status 1 is expected because Fail raises a script error.
  const std::string log = RunAndLog(1);
  // Each entry is searched for as a part of the log. Some pin only a line's start, or, for the
  // traceback, the first lines of a message of several lines.
  const char* const lines[] = {
      "properties/gui.xml: line 8: the value of the attribute 0 of <button_widget> runs on over a \"<\" to line 10: a "
      "closing quote is probably missing",
      "scripts/main.lua:6: CallLuaFunction: error - can't find function Hand.__CreateInstance. lua_widget \"hand\" of "
      "window \"menu\": there is no Lua table Hand (lua_overload_table) in the script host \"main\" now",
      "clip_widget \"intro\" of window \"menu\" names the clip \"intrro\", which no clip definition has",
      "<text_widget id=\"title\"> of window \"menu\" is no widget type: it is left out",
      "properties/quest.xml: scene \"study\", object \"ball\" names the image \"bal\", which no resource list has "
      "loaded: it is not drawn and cannot be clicked",
      "clips/intro.xml: clip \"intro\": <imgae id=\"star\"> is no clip object (image, particle, clip, text or path) "
      "and is left out",
      "clips/intro.xml: clip \"intro\": <image id=\"moon\"> holds <kpp>, which nothing reads",
      "scripts/main.lua:11: GetWidget: the window \"menu\" has no widget \"quitt\" at any depth",
      "[lua 10] scripts/main.lua:11: LuaCast: missings parameters (it follows from the lookup that found nothing)",
      "scripts/main.lua:16: attempt to index local 'missing' (a nil value)\nstack traceback:\n"
      "\tscripts/main.lua:16: in function 'Fail'\n\tscripts/main.lua:12: in function <",
      "CallLuaFunction: error - can't find function Menu.",
  };
  // Every entry must be found once. The check for a second hit runs only when there was a first.
  for (const std::string line : lines) {
    const std::size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    if (at != std::string::npos) {
      EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "twice: " << line;
    }
  }
  // The failure text says that the loading group is loaded twice. Its second load must still add
  // no "already loaded" line.
  EXPECT_EQ(log.find("already loaded"), std::string::npos) << "the loading group is loaded twice, by design\n" << log;
  // No line about using a texture may appear.
  EXPECT_EQ(log.find("Error using texture"), std::string::npos) << log;
}

// A window whose DoUpdate fails on every frame, shown by Run.
const char kFailingHookGui[] = R"(<?xml version="1.0"?>
<GUI><window id="menu" window_template="" lua="main" lua_overload_table="Menu"/></GUI>)";
const char kFailingHook[] = R"(Menu = {}
for _, name in ipairs({"OnChar", "OnKeyDown", "OnKeyUp", "OnMouseMove", "OnMouseDown", "OnMouseUp",
                       "OnDoubleClick", "OnMouseWheel", "OnChildAction", "DoDraw"}) do
  Menu[name] = function() return false end
end
function Menu.DoUpdate(window)
  local missing = nil
  return missing + 1
end
function Init() end
function Run(quest)
  local settings = tarn.core.g_Application.GetSettings()
  Menu.window = tarn.gui.CWindow()
  Menu.window.Load(settings.GetChildByAttribute("window", "id", "menu", true), settings.GetChild("GUITemplates", false))
  tarn.core.g_Application.SetMainWindow(Menu.window)
end
)";

// Sound entries with one id, a number that is none, a misspelt entry.
const char kSoundMistakes[] = R"(<?xml version="1.0"?>
<Sounds>
  <sound id="click" file="sounds/click.wav" group_template="sound" volume="1"/>
  <sound id="click" file="sounds/other.wav" group_template="sound" volume="1"/>
  <sound id="loud" file="sounds/click.wav" group_template="sound" volume="loud"/>
  <sond id="ding" file="sounds/click.wav" group_template="sound" volume="1"/>
</Sounds>)";
// Templates naming pictures, fonts and sounds that nothing loads.
const char kTemplateMistakes[] = R"(<?xml version="1.0"?>
<GUITemplates>
  <label_template id="text" font="snas"/>
  <button_template id="button" image="buton" label_template="text" sound_on_press="clik"/>
  <edit_template id="name" font="snas" back_image=""/>
  <transformation_template id="gizmo" resize_point_image="hnadle" pivot_point_image="pviot"
                           resize_cursor_image="rezise" rotate_cursor_image="rotaet" distort_cursor_image="dsitort"/>
</GUITemplates>)";

// A WAV file of a few silent samples (16-bit mono PCM at 8000 Hz).
std::string SilentWav() {
  // word writes v in little-endian order over the given number of bytes. For example, word(8000,
  // 4) gives the bytes 0x40, 0x1F, 0, 0.
  auto word = [](std::uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  const std::string samples(16, '\0');
  // This is the standard RIFF/WAVE layout. The RIFF size is 36 + 16 = 52, the file's 60 bytes less
  // 8. The fmt chunk is 16 bytes long, with format 1 (PCM), 1 channel, 8000 samples a second,
  // 16000 bytes a second (8000 × 2), 2-byte blocks and 16 bits. Then come 16 data bytes, which
  // make 8 silent samples.
  return "RIFF" + word(36 + samples.size(), 4) + "WAVEfmt " + word(16, 4) + word(1, 2) + word(1, 2) + word(8000, 4) +
         word(16000, 4) + word(2, 2) + word(16, 2) + "data" + word(samples.size(), 4) + samples;
}

// Mistakes an author makes in a game's files and scripts, as the program meets them: each is one
// line that names its file, element or object (or the script line), even where the program
// meets it again and again (a hook it calls every frame, a window loaded for every showing).
TEST_F(DamagedGameTest, NamesEachMistakeOfAnAuthorOnce) {
  // The name is shown through SCOPED_TRACE. The files are written into the game folder, and each
  // line must appear in the log exactly once.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> lines;
    // Defaults to 0, so the run must also end clean and write no summary line.
    int status = 0;  // 1: a script error or a script's lookup that found nothing
  };
  // Init defines nothing and Run makes a script host "level" and hands it to the thread manager.
  // The expected line says that this host lacks ManageThreads, which is called every frame.
  const std::string level = R"(function Init() end
function Run(quest)
  Host = tarn.lua.CLua("level", false)
  qe.g_LuaThreadManager.Instance().SetLua(Host)
end
)";
  // The window "menu" is loaded twice. Warnings about its values must still appear once each, and
  // with two <window id="menu"> in gui.xml, Load finds the first each time.
  const std::string menuTwice = R"(function Init() end
function Run(quest)
  local settings = tarn.core.g_Application.GetSettings()
  for i = 1, 2 do
    Menu = tarn.gui.CWindow()
    Menu.Load(settings.GetChildByAttribute("window", "id", "menu", true), settings.GetChild("GUITemplates", false))
  end
end
)";
  const Case cases[] = {
      {"a hook called every frame that the host lacks",
       {{"scripts/main.lua", level}},
       {"[lua 30] CallLuaFunction: error - can't find function ManageThreads. The script host \"level\" has no "
        "function ManageThreads, so its calls do nothing (said once for this host)"},
       1},
      {"a window hook that fails every frame",
       {{"scripts/main.lua", kFailingHook},
        {"properties/gui.xml", kFailingHookGui}},
       {"[lua 30] scripts/main.lua:8: attempt to perform arithmetic on local 'missing' (a nil value)\n"},
       1},
      {"levels, scenes and objects that the quest file gets wrong, and lookups of ids it lacks",
       {{"scripts/main.lua", R"(function Init() end
function Run(quest)
  local level = quest.GetLevelById("one")
  level.GetSceneById("hall")
  quest.GetLevelById("three")
  quest.GetLevelById("empty")
end
)"},
        {"properties/quest.xml", R"(<?xml version="1.0"?>
<Quest>
  <level id="one"><scene id="study" size="1024 768"><objects>
    <object id="ball" type="image" imgae_id="ball" color="-1" offset="300,420"/>
    <object id="lamp" type="image" color="white" object_flags="one"/>
  </objects></scene></level>
  <level id="one"/>
  <level id="empty"/>
  <levle id="two"/>
</Quest>)"}},
       {"[core 20] properties/quest.xml: <levle id=\"two\"> is no level; it is left out",
        "[core 20] properties/quest.xml: more than one <level> has the id \"one\"; GetLevelById finds only the first",
        "[core 20] properties/quest.xml: level \"empty\" has no <scene>; it shows nothing",
        "[core 20] properties/quest.xml: scene \"study\", object \"ball\" names no image (image_id): it is not drawn "
        "and cannot be clicked",
        "[core 20] properties/quest.xml: <object id=\"lamp\">: attribute object_flags=\"one\" is no integer, read as 0",
        "[core 20] properties/quest.xml: <object id=\"ball\">: attribute offset=\"300,420\" is not numbers separated by "
        "blanks, read as 300 0",
        "[graphics 20] <object id=\"lamp\">: color=\"white\" is no colour (\"#A R G B\" or one number)",
        "[core 20] scripts/main.lua:4: GetSceneById: the level \"one\" has no scene \"hall\"",
        "[core 20] scripts/main.lua:5: GetLevelById: properties/quest.xml has no level \"three\""}},
      {"a script giving a scene object or a clip's object a picture or a clip that nothing has",
       {{"scripts/main.lua", R"(function Init() end
function Run(quest)
  Picture = qe.CImageObject()
  Picture.SetTextureId("nosuch")
  Film = qe.CClipObject()
  Film.SetClipId("noclip")
  local anim = tarn.misc.anim
  Inner = anim.CClipViewObject("nofilm")
  Inner.SetClip("nofilm2")
  Still = anim.CImageObject("nopic")
  Still.SetImage("nopic2")
end
)"}},
       {"[core 20] scripts/main.lua:4: SetTextureId: no resource list has loaded the image \"nosuch\": the object is "
        "not drawn and cannot be clicked",
        "[misc 20] scripts/main.lua:6: SetClipId names the clip \"noclip\", which no clip definition has (clips/*.xml, "
        "or properties/clips.xml): it shows nothing",
        "[misc 20] scripts/main.lua:8: CClipViewObject names the clip \"nofilm\", which no clip definition has",
        "[misc 20] scripts/main.lua:9: SetClip names the clip \"nofilm2\", which no clip definition has",
        "[core 20] scripts/main.lua:10: There is no picture \"nopic\" among the loaded resources: the image object "
        "shows nothing",
        "[core 20] scripts/main.lua:11: There is no picture \"nopic2\" among the loaded resources"}},
      {"a script framing a close-up with a scene_widget_template that the templates lack",
       {{"scripts/main.lua", R"(function Init() end
function Run(quest)
  local templates = tarn.core.g_Application.GetSettings().GetChild("GUITemplates", false)
  Framed = qe.CSceneWidget("closeup", true, templates)
  Lost = qe.CSceneWidget("closup", true, templates)
  Bare = qe.CSceneWidget("", false, templates)
end
)"},
        {"properties/guitemplates.xml", R"(<?xml version="1.0"?>
<GUITemplates><scene_widget_template id="closeup"/></GUITemplates>)"}},
       {"[core 20] scripts/main.lua:5: CSceneWidget: the GUI templates have no scene_widget_template \"closup\": the "
        "scene widget has no frame, and its close button shows nothing"}},
      {"sound entries with one id, a number that is none, a misspelt entry",
       {{"sounds/click.wav", SilentWav()},
        {"properties/sounds.xml", kSoundMistakes}},
       {"[core 20] Sound \"click\" already loaded. (Another <sound id=\"click\"> is left out.)",
        "[core 30] Resource sound \"loud\" skipped: volume=\"loud\" is not a number",
        "[core 20] <sond id=\"ding\" file=\"sounds/click.wav\"> is no image, font or sound entry: it is left out"}},
      {"values of a window that are no numbers or colours, in a window loaded twice",
       {{"scripts/main.lua", menuTwice},
        {"properties/gui.xml", R"(<?xml version="1.0"?>
<GUI><window id="menu" window_template="">
  <label_widget id="title" x="abc" color="#255 255 abc 0"/>
  <objects_box_widget id="box" visible_cells_count="three"/>
  <text_widget id="note"/>
</window>
<window id="menu" window_template=""/></GUI>)"}},
       {"[gui 20] Bad number \"abc\" for \"x\" in <label_widget id=\"title\"> of window \"menu\" ignored",
        "[graphics 20] <label_widget id=\"title\">: color=\"#255 255 abc 0\" is no colour (\"#A R G B\" or one number)",
        "[gui 30] objects box widget \"box\" of window \"menu\": bad \"visible_cells_count\" \"three\", using 1",
        "[gui 30] <text_widget id=\"note\"> of window \"menu\" is no widget type: it is left out",
        "[core 30] properties/gui.xml: more than one <window> has the id \"menu\"; a lookup by that id finds only the "
        "first"}},
      {"effect times that are no numbers, in a dialog shown and closed with those effects",
       {{"scripts/main.lua", R"(function Init() end
function Run(quest)
  local settings = tarn.core.g_Application.GetSettings()
  local templates = settings.GetChild("GUITemplates", false)
  Screen = tarn.gui.CWindow()
  Screen.Load(settings.GetChildByAttribute("window", "id", "screen", true), templates)
  tarn.core.g_Application.SetMainWindow(Screen)
  Dialog = tarn.gui.CWindow()
  Dialog.Load(settings.GetChildByAttribute("window", "id", "dialog", true), templates)
  Screen.AddChildWindow(Dialog)
  Screen.RemoveChildWindow()
end
)"},
        {"properties/effects.xml", R"(<?xml version="1.0"?>
<Effects>
  <gui_effect id="show_window_effect" begin_scale="0.5 0.5" end_scale="1 1" time="fast" shift_time="0"/>
  <gui_effect id="hide_window_effect" begin_scale="1 1" end_scale="0.5 0.5" time="100" shift_time="soon"/>
  <gui_effect id="shadow_window_effect" shadow_color="#96 0 0 0" no_shadow_color="#0 0 0 0"/>
</Effects>)"},
        {"properties/guitemplates.xml", R"(<?xml version="1.0"?>
<GUITemplates>
  <window_template id="dialog" show_effect="show_window_effect" hide_effect="hide_window_effect"/>
</GUITemplates>)"},
        {"properties/gui.xml", R"(<?xml version="1.0"?>
<GUI><window id="screen" window_template=""/><window id="dialog" window_template="dialog"/></GUI>)"}},
       {"[gui 30] Effects: the value \"time\" of \"show_window_effect\" is not a number",
        "[gui 30] Effects: the value \"shift_time\" of \"hide_window_effect\" is not a number"}},
      {"two strings with one id",
       {{"properties/strings.xml", "<?xml version=\"1.0\"?>\n<strings>\n<string id=\"7\">Key</string>\n"
                                   "<string id=\"7\">Apple</string>\n</strings>"}},
       {"[misc 20] properties/strings.xml: line 4: <string id=\"7\"> repeats the id of line 3; the later text is used"}},
      {"templates naming pictures, fonts and sounds that nothing loaded",
       {{"properties/guitemplates.xml", kTemplateMistakes}},
       {"[core 30] properties/guitemplates.xml names the font \"snas\", which nothing loaded, in <label_template "
        "id=\"text\">, <edit_template id=\"name\">: those controls show without it",
        "[core 30] properties/guitemplates.xml names the image \"buton\", which nothing loaded, in <button_template "
        "id=\"button\">",
        "[core 30] properties/guitemplates.xml names the sound \"clik\", which nothing loaded, in <button_template "
        "id=\"button\">",
        "[core 30] properties/guitemplates.xml names the image \"hnadle\", which nothing loaded, in "
        "<transformation_template id=\"gizmo\">",
        "names the image \"pviot\", which nothing loaded, in <transformation_template id=\"gizmo\">",
        "names the image \"rezise\", which nothing loaded, in <transformation_template id=\"gizmo\">",
        "names the image \"rotaet\", which nothing loaded, in <transformation_template id=\"gizmo\">",
        "names the image \"dsitort\", which nothing loaded, in <transformation_template id=\"gizmo\">"}},
  };
  // Before each case, properties and sounds are emptied and remade, and main.lua goes back to the
  // baseline. Otherwise a file of an earlier case would add its lines to this one.
  for (const Case& mistake : cases) {
    SCOPED_TRACE(mistake.name);
    for (const char* folder : {"properties", "sounds"}) {
      fs::remove_all(m_Folder / "game" / folder);
      fs::create_directories(m_Folder / "game" / folder);
    }
    Write("scripts/main.lua", "function Init() end\nfunction Run(quest) end\n");
    // Files go in after the folders are remade, so sounds/click.wav and files under properties
    // find their folders.
    for (const auto& [file, text] : mistake.files) Write(file, text);
    // Every case is run headless for five frames, and its status is checked against the case's
    // own.
    const std::string log = RunAndLog(mistake.status);
    for (const std::string& line : mistake.lines) {
      const std::size_t at = log.find(line);
      EXPECT_NE(at, std::string::npos) << line << "\n" << log;
      if (at != std::string::npos) {
        // A second hit for a line fails the case. That catches a line said again on each frame or
        // each load.
        EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "twice: " << line << "\n" << log;
      }
    }
  }
}

// game DIR --check over a folder per mistake (or per few mistakes of one kind): each mistake is
// one line of its output, named by its file, element or script line, with paths as the folder
// writes them; the status is 1. A folder without mistakes checks clean.
TEST_F(DamagedGameTest, CheckListsEachMistakeOfAFolderOnce) {
  // There is no status field. The check's status is 1 exactly when a case lists lines, and 0 for a
  // folder that should check clean.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> lines;  // one per mistake, each in one line of the output
  };
  // The sample's way to load a window: a shared function that the lines naming an id call.
  const std::string shared = R"(Game = {}
function Game.LoadWindow(id)
  local settings = tarn.core.g_Application.GetSettings()
  local window = tarn.gui.CWindow()
  window.Load(settings.GetChildByAttribute("window", "id", id, true), settings.GetChild("GUITemplates", false))
  return window
end
function Game.Widget(window, id, class)
  return __cast(window.GetWidget(id, true).get(), class)
end
function Run(quest) end
)";
  // This resource list refers to pictures/red.png, which the loop writes before each case.
  const std::string red = R"(<?xml version="1.0"?>
<Resources><group id="pictures"><image id="red" file="pictures/red.png"/></group></Resources>)";
  // This gui.xml defines only the window "menu", with one label widget.
  const std::string menu = R"(<?xml version="1.0"?>
<GUI><window id="menu" window_template=""><label_widget id="title"/></window></GUI>)";
  // Two cases write a quest.lua and expect no lines: one calls __g_InitScript, and in the other a
  // host made in Init has Board.OnLoad. The "nothing wrong" case checks that a valid on-demand
  // sound and picture give only the line saying there are no warnings or errors.
  const Case cases[] = {
      {"an entry without the key it needs",
       {{"properties/resources.xml", R"(<?xml version="1.0"?>
<Resources><group id="pictures"><image id="compass" flie="pictures/red.png"/></group></Resources>)"}},
       {"<image id=\"compass\"> has no file: it shows nothing (it has flie, which no image entry reads)"}},
      {"a syntax error in a one-line attribute script, and a hint that names no string",
       {{"properties/resources.xml", red},
        {"properties/strings.xml", "<?xml version=\"1.0\"?>\n<strings><string id=\"1\">Ball</string></strings>"},
        {"properties/quest.xml", R"q(<?xml version="1.0"?>
<Quest><level id="one"><scene id="study" size="1024 768"><objects>
  <object id="ball" type="image" image_id="red" hint="$1" s1="quest.take(wrone_item_click"/>
  <object id="lamp" type="image" image_id="red" hint="$199" s1="quest.take(self)"/>
</objects><areas><area id="door" hint="$198" s1="quest.open(self"><point offset="0 0"/><point offset="9 9"/></area>
</areas></scene></level></Quest>)q"}},
       {"properties/quest.xml: object \"ball\" s1:1: ')' expected near '<eof>'",
        "properties/quest.xml: object \"lamp\" hint: \"$199\" names no string of \"properties/strings.xml\"",
        "properties/quest.xml: area \"door\" s1:1: ')' expected near '<eof>'",
        "properties/quest.xml: area \"door\" hint: \"$198\" names no string of \"properties/strings.xml\""}},
      {"a sound file that is no sound",
       {{"sounds/noise.wav", std::string(3000, '\x5a')},
        {"properties/sounds.xml", R"(<?xml version="1.0"?>
<Sounds><sound_group><sound id="noise" file="sounds/noise.wav" group_template="sound"/>
  <sound id="gone" file="sounds/gone.wav" group_template="sound" max_concurrent_sound_play="1"/></sound_group></Sounds>)"}},
       {"Cannot load sound 'noise' (file \"sounds/noise.wav\"): it is no sound that the audio library can read",
        "Cannot load sound 'gone' (file \"sounds/gone.wav\"): the file cannot be opened"}},
      {"a sound that loads on demand and is no sound: the game reads it only when it first plays",
       {{"sounds/voice.ogg", std::string(3000, '\x5a')},
        {"properties/sounds.xml", R"(<?xml version="1.0"?>
<Sounds><sound_group flags="load_on_demand">
  <sound id="voice" file="sounds/voice.ogg" group_template="voice" max_concurrent_sound_play="2"/></sound_group></Sounds>)"}},
       {"Cannot load sound 'voice' (file \"sounds/voice.ogg\"): it is no sound that the audio library can read"}},
      {"a window id and a widget id that gui.xml lacks, and what follows from them",
       {{"properties/gui.xml", menu},
        {"scripts/main.lua", shared + R"(function Init()
  local log = Game.LoadWindow("logbok")
  Game.Widget(log, "title", tarn.gui.CLabelWidget).SetText("x")
end
local menu = Game.LoadWindow("menu")
Game.Widget(menu, "quitt", tarn.gui.CButtonWidget).SetText("x")
)"}},
       {"scripts/main.lua:13: A window is loaded from no definition: GetChildByAttribute found no <window id=\"logbok\">, "
        "so the window stays empty",
        "scripts/main.lua:17: GetWidget: the window \"menu\" has no widget \"quitt\" at any depth"}},
      {"pictures that cannot be read, and two entries with one id",
       {{"pictures/bad.png", std::string(100, '\x5a')},
        {"properties/resources.xml", R"(<?xml version="1.0"?>
<Resources><group id="pictures">
  <image id="sun" file="pictures/son.png"/><image id="bad" file="pictures/bad.png"/>
  <image id="red" file="pictures/red.png"/><image id="red" file="pictures/red.png"/>
</group></Resources>)"},
        {"properties/gui.xml", R"(<?xml version="1.0"?>
<GUI><window id="menu" window_template=""><image_widget id="sun" image="sun"/></window></GUI>)"}},
       {"The image \"sun\" cannot load its picture \"pictures/son.png\": it is left out (Cannot open file "
        "'pictures/son.png'",
        "The image \"bad\" cannot load its picture \"pictures/bad.png\": it is left out (Picture 'pictures/bad.png' is "
        "damaged",
        "Texture \"red\" already loaded. (Another <image id=\"red\"> is left out.)"}},
      {"windows: markup, widget types, clips, script tables, numbers, colours, strings, two windows of one id",
       {{"properties/strings.xml", "<?xml version=\"1.0\"?>\n<strings>\n<string id=\"7\">Key</string>\n"
                                   "<string id=\"7\">Apple</string>\n</strings>"},
        {"properties/gui.xml", R"(<?xml version="1.0"?>
<GUI>
  <window id="menu" window_template="">
    <text_widget id="note"/>
    <clip_widget id="intro" clip="intrro"/>
    <lua_widget id="hand" lua="main" lua_overload_table="Hand"/>
    <label_widget id="title" x="abc" color="#255 255 abc 0" text="$9999"/>
    <objects_box_widget id="box" visible_cells_count="three"/>
  </window>
  <window id="menu" window_template=""/>
</GUI>)"}},
       {"properties/strings.xml: line 4: <string id=\"7\"> repeats the id of line 3; the later text is used",
        "properties/gui.xml: more than one <window> has the id \"menu\"; a lookup by that id finds only the first",
        "<text_widget id=\"note\"> of window \"menu\" is no widget type: it is left out",
        "clip_widget \"intro\" of window \"menu\" names the clip \"intrro\", which no clip definition has",
        "CallLuaFunction: error - can't find function Hand.__CreateInstance.",
        "Bad number \"abc\" for \"x\" in <label_widget id=\"title\"> of window \"menu\" ignored",
        "<label_widget id=\"title\">: color=\"#255 255 abc 0\" is no colour",
        "window \"menu\": \"$9999\" names no string of \"properties/strings.xml\"",
        "objects box widget \"box\" of window \"menu\": bad \"visible_cells_count\" \"three\", using 1"}},
      {"window tables that their host lacks, or that lack hooks, while a whole table passes",
       {{"properties/gui.xml", R"(<?xml version="1.0"?>
<GUI>
  <window id="menu" window_template="" lua="main" lua_overload_table="Menu"/>
  <window id="quit" window_template="" lua="main" lua_overload_table="Qiut"/>
  <window id="help" window_template="" lua="main" lua_overload_table="Help"/>
</GUI>)"},
        {"scripts/main.lua", R"(Menu = {}
function Menu.DoDraw() end
Help = {}
for _, hook in ipairs({"OnChar", "OnKeyDown", "OnKeyUp", "OnMouseMove", "OnMouseDown", "OnMouseUp", "OnDoubleClick",
                       "OnMouseWheel", "OnChildAction", "DoDraw", "DoUpdate"}) do
  Help[hook] = function() return false end
end
function Init() end
function Run(quest) end
)"}},
       {"window \"menu\": its Lua table Menu (lua_overload_table) lacks OnChar, OnKeyDown, OnKeyUp, OnMouseMove, "
        "OnMouseDown, OnMouseUp, OnDoubleClick, OnMouseWheel, OnChildAction and DoUpdate",
        "window \"quit\": there is no Lua table Qiut (lua_overload_table) in the script host \"main\""}},
      {"markup that the XML file gets wrong",
       {{"properties/gui.xml", R"(<?xml version="1.0"?>
<GUI>
  <window id="menu" window_template="">
    <button_widget id="play x="0"/>
  </window>
  <window id="quit" window_template="">
    <button_widget id="quit"/>
  </window>
</GUI>)"}},
       {"properties/gui.xml: line 4: the value of the attribute 0 of <button_widget> runs on over a \"<\" to line 6: "
        "a closing quote is probably missing, and the markup up to there is read as part of that value (4 later "
        "notes on this file, at level 10, may follow from it)"}},
      {"clip objects that are none, keys that nothing reads, and a particle template that no file has",
       {{"clips/intro.xml", R"(<?xml version="1.0"?>
<Clip id="intro" w="10" h="10"><imgae id="star"/><image id="moon"><kpp t="0"/></image>
<particle id="trail" p_id="trial" vis="true"/><particle id="glow" p_id="glow" vis="true"/></Clip>)"},
        {"properties/particle.xml", R"(<?xml version="1.0"?>
<Particles><particle id="glow" tex_id="red"/></Particles>)"},
        {"properties/resources.xml", red}},
       {"clips/intro.xml: clip \"intro\": <imgae id=\"star\"> is no clip object",
        "clips/intro.xml: clip \"intro\": <image id=\"moon\"> holds <kpp>, which nothing reads",
        "clips/intro.xml: clip \"intro\", <particle id=\"trail\"> names the particle template \"trial\", which the "
        "templates (properties/particle.xml, or properties/particles/*.xml) lack: it shows nothing",
        "Error setting texture tex_id="}},  // the emitter's own line: it got no template, so no picture
      {"levels, scenes and objects that the quest file gets wrong",
       {{"properties/resources.xml", red},
        {"properties/quest.xml", R"(<?xml version="1.0"?>
<Quest>
  <level id="one"><scene id="study" size="1024 768"><objects>
    <object id="ball" type="image" imgae_id="red" offset="300,420"/>
    <object id="lamp" type="image" image_id="red" color="white" object_flags="one"/>
    <object id="cup" type="image" image_id="bal"/>
  </objects></scene></level>
  <level id="one"/>
  <level id="empty"/>
  <levle id="two"/>
</Quest>)"}},
       {"properties/quest.xml: <levle id=\"two\"> is no level; it is left out",
        "properties/quest.xml: more than one <level> has the id \"one\"; GetLevelById finds only the first",
        "properties/quest.xml: level \"empty\" has no <scene>; it shows nothing",
        "properties/quest.xml: scene \"study\", object \"ball\" names no image (image_id)",
        "properties/quest.xml: <object id=\"ball\">: attribute offset=\"300,420\" is not numbers separated by blanks",
        "properties/quest.xml: <object id=\"lamp\">: attribute object_flags=\"one\" is no integer, read as 0",
        "<object id=\"lamp\">: color=\"white\" is no colour",
        "properties/quest.xml: scene \"study\", object \"cup\" names the image \"bal\", which no resource list has "
        "loaded"}},
      {"sound entries with one id, a number that is none, a misspelt entry",
       {{"sounds/click.wav", SilentWav()},
        {"properties/sounds.xml", kSoundMistakes}},
       {"Sound \"click\" already loaded. (Another <sound id=\"click\"> is left out.)",
        "Resource sound \"loud\" skipped: volume=\"loud\" is not a number",
        "<sond id=\"ding\" file=\"sounds/click.wav\"> is no image, font or sound entry: it is left out"}},
      {"templates naming pictures, fonts and sounds that nothing loaded",
       {{"properties/guitemplates.xml", kTemplateMistakes}},
       {"properties/guitemplates.xml names the font \"snas\", which nothing loaded, in <label_template id=\"text\">",
        "properties/guitemplates.xml names the image \"buton\", which nothing loaded, in <button_template",
        "properties/guitemplates.xml names the sound \"clik\", which nothing loaded, in <button_template",
        "properties/guitemplates.xml names the image \"hnadle\", which nothing loaded, in <transformation_template",
        "properties/guitemplates.xml names the image \"pviot\", which nothing loaded, in <transformation_template",
        "properties/guitemplates.xml names the image \"rezise\", which nothing loaded, in <transformation_template",
        "properties/guitemplates.xml names the image \"rotaet\", which nothing loaded, in <transformation_template",
        "properties/guitemplates.xml names the image \"dsitort\", which nothing loaded, in <transformation_template"}},
      {"an achievement and a default option whose numbers are none",
       {{"properties/achievements.xml", R"(<?xml version="1.0"?>
<Achievements><ach id="sharp" score="5" image="" title="Sharp" description="" max_progress="five"/></Achievements>)"},
        {"properties/constants.xml", R"(<?xml version="1.0"?>
<Constants><default_options><option id="music_volume" value="sixty"/></default_options></Constants>)"}},
       {"properties/achievements.xml: <ach id=\"sharp\">: the value max_progress=\"five\" is not a number",
        "properties/constants.xml: <option id=\"music_volume\">: the value value=\"sixty\" is not a number"}},
      {"a splash slide after the first whose picture is not loaded",
       {{"branch/branch.xml", R"(<?xml version="1.0"?>
<Branding><Resources><image id="red" file="pictures/red.png"/></Resources>
<Branch id="loading"><Splash image="red"/><Splash image="splsh"/></Branch></Branding>)"}},
       {"Branding: a slide of \"branch/branch.xml\" names the image \"splsh\", which is not loaded; the slide is "
        "skipped"}},
      {"a level script that calls the init function, which every level start defines",
       {{"scripts/game_engine/quest.lua", "__g_InitScript()\nquest = {}\n"}},
       {}},
      {"a level host that Init makes, whose mini-game's load function the level script defines",
       {{"scripts/main.lua", "function Init() Host = tarn.lua.CLua(\"qe_level\", false) end\nfunction Run(quest) end\n"},
        {"scripts/game_engine/quest.lua", "Board = {}\nfunction Board.OnLoad(board) end\n"},
        {"properties/gui.xml", R"(<?xml version="1.0"?>
<GUI><window id="puzzle" window_template=""><minigame_widget lua="qe_level" on_load_script="Board.OnLoad"/></window></GUI>)"}},
       {}},
      {"nothing wrong",
       {{"properties/resources.xml", red},
        {"sounds/click.wav", SilentWav()},
        {"properties/sounds.xml", R"(<?xml version="1.0"?>
<Sounds><sound_group flags="load_on_demand">
  <sound id="click" file="sounds/click.wav" group_template="sound" max_concurrent_sound_play="2"/></sound_group></Sounds>)"}},
       {}},
  };
  // One frame is built before the loop and saved again in every case.
  tarn::platform::video::Frame picture;
  picture.width = picture.height = 4;
  picture.pixels.assign(16, 0xFFFF0000u);
  for (const Case& mistake : cases) {
    SCOPED_TRACE(mistake.name);
    // Every folder a case can write to is emptied, scripts/game_engine and branch included. That
    // way no quest.lua or branch.xml from an earlier case stays.
    for (const char* folder : {"properties", "sounds", "clips", "pictures", "scripts/game_engine", "branch"}) {
      fs::remove_all(m_Folder / "game" / folder);
      fs::create_directories(m_Folder / "game" / folder);
    }
    // The pictures folder was just emptied, so red.png is saved again for each case.
    ASSERT_TRUE(tarn::platform::video::SavePng((m_Folder / "game" / "pictures" / "red.png").string(), picture));
    Write("scripts/main.lua", "function Init() end\nfunction Run(quest) end\n");
    for (const auto& [file, text] : mistake.files) Write(file, text);
    // Check runs the program with --check, and returns its status and its whole output.
    const auto [status, output] = Check();
    EXPECT_EQ(status, mistake.lines.empty() ? 0 : 1) << output;
    std::vector<std::string> lines;
    std::istringstream read(output);
    // getline drops the newlines. A final newline adds no empty line.
    for (std::string line; std::getline(read, line);) lines.push_back(line);
    if (mistake.lines.empty()) {
      // A clean folder yields exactly one line, and it must hold the phrase saying there are no
      // warnings or errors.
      ASSERT_EQ(lines.size(), 1u) << output;
      EXPECT_NE(lines[0].find(": no warnings or errors in game.xml"), std::string::npos) << output;
      continue;
    }
    // The counts must match, so any extra line that no case entry expects fails the case.
    EXPECT_EQ(lines.size(), mistake.lines.size()) << output;
    for (const std::string& expected : mistake.lines) {
      // count_if counts the output lines that contain the expected text. It must be 1, so a line
      // that is missing or said twice fails.
      const auto count = std::count_if(lines.begin(), lines.end(),
                                       [&](const std::string& line) { return line.find(expected) != std::string::npos; });
      EXPECT_EQ(count, 1) << expected << "\n" << output;
    }
    // The folder's absolute path may not appear. Files are named as the folder writes them, such
    // as "properties/quest.xml".
    EXPECT_EQ(output.find(m_Folder.string()), std::string::npos) << "paths as the folder writes them\n" << output;
  }
}

// A hook that fails on every frame is shown once; then, on the headless run's clock (one frame
// period a frame), one line about once a second says how often it failed since, and the end of
// the run writes the rest: about one line a second, not sixty, and no failure unlogged.
TEST_F(DamagedGameTest, ARepeatedScriptErrorIsSummedUpAboutOnceASecond) {
  // The hook that fails every frame is the one from the table of mistakes above. Here it runs for
  // 200 frames.
  Write("properties/gui.xml", kFailingHookGui);
  Write("scripts/main.lua", kFailingHook);
  // Status 1 is expected, and RunAndLog keeps the summary line in m_Summary.
  const std::string log = RunAndLog(1, 200);
  const std::string text = "[lua 30] scripts/main.lua:8: attempt to perform arithmetic on local 'missing' (a nil value)";
  std::vector<std::string> said;
  long failures = 0;
  std::istringstream read(log);
  for (std::string line; std::getline(read, line);) {
    // Only lines that start with the error text count. Anything after it is the tail that tells
    // how often it was repeated.
    if (line.compare(0, text.size(), text) != 0) continue;
    // The first line is the error alone, so its tail is empty. Later lines have tails of the form
    // " ... and N more times".
    said.push_back(line.substr(text.size()));
    // The number is read after "and ", and stol stops at the space. For example, " ... and 63 more
    // times" adds 63.
    if (said.size() > 1) failures += std::stol(said.back().substr(said.back().find("and ") + 4));
  }
  // At least three lines are needed: the first one, at least one summary a second, and what the
  // end of the run writes.
  ASSERT_GE(said.size(), 3u) << log;
  EXPECT_EQ(said[0], "") << "shown once in full first\n" << log;
  // Every summary but the last must say exactly 63. The last holds whatever is left when the run
  // ends, so it is not checked here.
  for (std::size_t i = 1; i + 1 < said.size(); ++i) EXPECT_EQ(said[i], " ... and 63 more times") << log;
  // 200 frames give few enough seconds that no more than five lines may appear.
  EXPECT_LE(said.size(), 5u) << log;
  // The full first line counts as one more failure. For example, with summaries of 63, 63 and 9,
  // the summary must say "reported 136 script errors".
  const std::string end = "reported " + std::to_string(failures + 1) + " script errors; the first: scripts/main.lua:8:";
  // A summary that counted fewer or more failures than the log shows fails here.
  EXPECT_NE(m_Summary.find(end), std::string::npos) << "every failure counted and written\n" << m_Summary << log;
}

TEST_F(DamagedGameTest, SaysWhereTheSavesGoWhenGameXmlNamesNoProduct) {
  Write("game.xml", "<?xml version=\"1.0\"?>\n<settings debug=\"0\" company=\"Co\" product=\"Qu");
  const std::string log = RunAndLog();
  EXPECT_NE(log.find("CSettings::LoadXml failed on file game.xml: line 2:"), std::string::npos) << log;
  // The line must begin with the tag and the words saying where the saves go, up to the opening
  // quote of the path.
  EXPECT_NE(log.find("[core 30] game.xml names no company or no product: the saves go to \""), std::string::npos) << log;
  // The company read before the cut stays; the product does not. The path is written as the system writes it.
  EXPECT_NE(log.find("/data/Co\", which every game that names none shares, and a second instance is not refused"),
            std::string::npos)
      << log;
  // Named by its product alone, a second instance is still refused.
  Write("game.xml", "<?xml version=\"1.0\"?>\n<settings debug=\"0\" company=\"\" product=\"Quiet\"/>");
  // A file that names only a product gets the line ending "shares" followed directly by its
  // newline. It lacks the clause about a second instance, which is still refused.
  const std::string named = RunAndLog();
  EXPECT_NE(named.find("which every game that names none shares\n"), std::string::npos) << named;
}

}  // namespace
