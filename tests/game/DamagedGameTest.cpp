// Runs the built program headless over small game folders that an author got wrong or a
// player's disk damaged: each mistake is named in the log, and the game still runs and ends.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../support/ChildProcess.h"
#include "../support/ProgramLink.h"
#include "misc/ImagePackWriter.h"
#include "platform/Switches.h"
#include "platform/video/VideoSystem.h"

namespace {

namespace fs = std::filesystem;

// Long enough for a sanitizer build on a busy machine; a game that does not end is killed.
constexpr std::chrono::seconds kLimit(60);

class DamagedGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* root = tarn::platform::ReadSwitch(tarn::platform::Switch::TestRoot);
    m_Folder = (root ? fs::path(root) : fs::temp_directory_path()) / ("game-damaged-" + std::to_string(getpid()));
    fs::remove_all(m_Folder);
    for (const char* folder : {"game/scripts", "game/properties", "game/pictures", "runtime", "data"}) {
      fs::create_directories(m_Folder / folder);
    }
    tarn::test::PlaceProgram(fs::read_symlink("/proc/self/exe").parent_path() / "game", m_Folder / "game" / "game");
    Write("game.xml", "<?xml version=\"1.0\"?>\n<settings debug=\"0\" company=\"Co\" product=\"Quest\" version=\"1\"/>");
    Write("scripts/main.lua", "function Init() end\nfunction Run(quest) end\n");
  }
  void TearDown() override { fs::remove_all(m_Folder); }

  void Write(const std::string& name, const std::string& text) { std::ofstream(m_Folder / "game" / name) << text; }

  // Runs the game for a few frames and gives its log; it must end by itself, successfully.
  std::string RunAndLog() {
    const fs::path log = m_Folder / "log.txt";
    const tarn::test::ChildEnd end =
        tarn::test::RunChild({(m_Folder / "game" / "game").string(), "--headless", "--frames", "5"},
                             {"XDG_RUNTIME_DIR=" + (m_Folder / "runtime").string(),
                              "XDG_DATA_HOME=" + (m_Folder / "data").string(), "TARN_LOG_STDERR=1",
                              "SDL_AUDIODRIVER=dummy", "PATH=/usr/bin:/bin"},
                             log.string(), kLimit);
    std::ifstream file(log);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_FALSE(end.timedOut) << text.str();
    EXPECT_EQ(end.status, 0) << text.str();
    return text.str();
  }

  fs::path m_Folder;
};

TEST_F(DamagedGameTest, NamesEveryPictureThatCannotBeRead) {
  Write("pictures/garbage.png", std::string(3000, '\x5a'));
  Write("pictures/empty.png", "");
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
  for (const char* picture : {"garbage.png", "empty.png", "cut.png"}) {
    EXPECT_NE(log.find(std::string(picture) + "' is damaged or not in the format its name says"), std::string::npos)
        << picture << "\n" << log;
  }
  EXPECT_NE(log.find("odd.bmp' is not there or not a .png, .jpg, .gif or .tga file"), std::string::npos) << log;
}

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
  EXPECT_NE(log.find("[core 30] properties/gui.xml: <button_widget id=\"quit\"> names the button_template \"buton\", "
                     "which properties/guitemplates.xml lacks"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("properties/guitemplates.xml: <button_template id=\"button\"> names the label_template "
                     "\"txet\""),
            std::string::npos)
      << log;
  // Only those two: a template that is there and an empty name are no mistakes.
  std::size_t count = 0;
  for (std::size_t at = log.find("guitemplates.xml lacks"); at != std::string::npos;
       at = log.find("guitemplates.xml lacks", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 2u) << log;
}

// The pack names its pictures with backslashes, and the property files may name them with
// slashes, as the loose files are named.
TEST_F(DamagedGameTest, APackedGameFindsThePicturesItsFilesNameWithSlashes) {
  tarn::platform::video::Frame red;
  red.width = red.height = 4;
  red.pixels.assign(16, 0xFFFF0000u);
  ASSERT_TRUE(tarn::platform::video::SavePng((m_Folder / "game" / "pictures" / "red.png").string(), red));
  ASSERT_TRUE(tarn::misc::BuildFolderPack((m_Folder / "game").string()).written);
  fs::remove_all(m_Folder / "game" / "pictures");
  fs::create_directories(m_Folder / "game" / "branch");
  Write("branch/branch.xml", "<?xml version=\"1.0\"?>\n<Branding><Branch id=\"loading\"/></Branding>");
  Write("properties/resources.xml", R"(<?xml version="1.0"?>
<Resources><group id="loading"><image id="red" file="pictures/red.png"/></group></Resources>)");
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
  found >> text;
  EXPECT_EQ(text, "true") << log;
  EXPECT_EQ(log.find("red.png"), std::string::npos) << log;
}

TEST_F(DamagedGameTest, NamesASoundThatIsNotThereOnceWhenItIsPlayed) {
  Write("scripts/main.lua", R"(
function Init() end
function Run(quest)
  local audio = tarn.core.g_Application.GetAudioManager()
  for i = 1, 3 do audio.Play("clik", -2, -2, -2, -2, -2) end
  audio.Play("", -2, -2, -2, -2, -2)
end
)");
  const std::string log = RunAndLog();
  const std::string line = "There is no sound 'clik' to play";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;
  EXPECT_EQ(log.find("There is no sound '' to play"), std::string::npos) << log;
}

TEST_F(DamagedGameTest, NamesASoundThatBelongsToNoVolumeGroup) {
  Write("properties/sounds.xml", R"(<?xml version="1.0"?>
<Sounds><sound_group>
  <sound id="click" file="sounds/click.wav" group_template="sound" volume="1"/>
  <sound id="ding" file="sounds/ding.wav" volume="1"/>
  <sound id="dong" file="sounds/dong.wav" group_template="" volume="1"/>
</sound_group></Sounds>)");
  const std::string log = RunAndLog();
  for (const char* sound : {"ding", "dong"}) {
    EXPECT_NE(log.find("[core 30] Sound '" + std::string(sound) +
                       "' names no group_template: it belongs to no volume group, so no volume setting of the "
                       "options reaches it"),
              std::string::npos)
        << sound << "\n" << log;
  }
  EXPECT_EQ(log.find("Sound 'click' names no group_template"), std::string::npos) << log;
}

TEST_F(DamagedGameTest, NamesASplashSlideWhoseImageIsNotLoaded) {
  tarn::platform::video::Frame red;
  red.width = red.height = 4;
  red.pixels.assign(16, 0xFFFF0000u);
  fs::create_directories(m_Folder / "game" / "branch");
  ASSERT_TRUE(tarn::platform::video::SavePng((m_Folder / "game" / "branch" / "red.png").string(), red));
  Write("branch/branch.xml", R"(<?xml version="1.0"?>
<Branding><Resources><image id="red" file="branch/red.png"/></Resources>
<Branch id="loading"><Splash image="red" time="20" show_time="5"/><Splash image="splsh" time="20"/></Branch>
</Branding>)");
  const std::string log = RunAndLog();
  EXPECT_NE(log.find("[core 30] Branding: a slide of \"branch/branch.xml\" names the image \"splsh\", which is "
                     "not loaded; the slide is skipped"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("names the image \"red\""), std::string::npos) << log;
}

// The loading window's pictures are looked up before the loader has run: only a picture still
// unknown once loading has ended is named.
TEST_F(DamagedGameTest, NamesAnImageWidgetWhosePictureIsNotLoaded) {
  tarn::platform::video::Frame red;
  red.width = red.height = 4;
  red.pixels.assign(16, 0xFFFF0000u);
  ASSERT_TRUE(tarn::platform::video::SavePng((m_Folder / "game" / "pictures" / "red.png").string(), red));
  Write("properties/resources.xml", R"(<?xml version="1.0"?>
<Resources><group id="later"><image id="red" file="pictures/red.png"/></group></Resources>)");
  Write("properties/gui.xml", R"(<?xml version="1.0"?>
<GUI>
  <window id="loading" window_template=""><image_widget id="early" image="red"/></window>
  <window id="menu" window_template="">
    <image_widget id="good" image="red"/><image_widget id="typo" image="rde"/><image_widget id="none"/>
  </window>
</GUI>)");
  Write("scripts/main.lua", R"(
function Init() end
function Run(quest)
  local settings = tarn.core.g_Application.GetSettings()
  tarn.gui.CWindow().Load(settings.GetChildByAttribute("window", "id", "menu", true),
                          settings.GetChild("GUITemplates", false))
end
)");
  const std::string log = RunAndLog();
  EXPECT_NE(log.find("[gui 30] The image_widget \"typo\" of window \"menu\" names the image \"rde\", which no resource list has loaded: "
                     "it shows nothing"),
            std::string::npos)
      << log;
  EXPECT_EQ(log.find("The image_widget \"", log.find("The image_widget \"") + 1), std::string::npos) << log;
}

// The sample's way to build a window, with an id that gui.xml lacks.
TEST_F(DamagedGameTest, SaysThatAWindowIsLoadedFromAnIdTheGuiFileLacks) {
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
  const std::string line = "[gui 30] scripts/main.lua:6: A window is loaded from no definition: the window id looked "
                           "up is not in the GUI file, so the window stays empty";
  ASSERT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find(line, log.find(line) + 1), std::string::npos) << log;
}

// A game with one of each mistake that used to pass in silence or with a line that named no
// source: each is one line that names its file, element or object, once, and the game runs on.
TEST_F(DamagedGameTest, NamesTheSourceOfEachMistakeOnce) {
  tarn::platform::video::Frame red;
  red.width = red.height = 4;
  red.pixels.assign(16, 0xFFFF0000u);
  ASSERT_TRUE(tarn::platform::video::SavePng((m_Folder / "game" / "pictures" / "backdrop.png").string(), red));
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
  Write("clips/intro.xml", R"(<?xml version="1.0"?>
<Clip id="intro" w="10" h="10"><imgae id="star"/><image id="moon"><kpp t="0"/></image></Clip>)");
  Write("properties/quest.xml", R"(<?xml version="1.0"?>
<Quest><level id="one"><scene id="study"><objects>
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
  const std::string log = RunAndLog();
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
      "scripts/main.lua:11: LuaCast: missings parameters\nstack traceback:\n\tscripts/main.lua:11: in function <",
      "scripts/main.lua:16: attempt to index local 'missing' (a nil value)\nstack traceback:\n"
      "\tscripts/main.lua:16: in function 'Fail'\n\tscripts/main.lua:12: in function <",
      "CallLuaFunction: error - can't find function Menu.",
  };
  for (const std::string line : lines) {
    const std::size_t at = log.find(line);
    EXPECT_NE(at, std::string::npos) << line << "\n" << log;
    if (at != std::string::npos) {
      EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "twice: " << line;
    }
  }
  EXPECT_EQ(log.find("already loaded"), std::string::npos) << "the loading group is loaded twice, by design\n" << log;
  EXPECT_EQ(log.find("Error using texture"), std::string::npos) << log;
}

// A WAV file of a few silent samples (16-bit mono PCM at 8000 Hz).
std::string SilentWav() {
  auto word = [](std::uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
  };
  const std::string samples(16, '\0');
  return "RIFF" + word(36 + samples.size(), 4) + "WAVEfmt " + word(16, 4) + word(1, 2) + word(1, 2) + word(8000, 4) +
         word(16000, 4) + word(2, 2) + word(16, 2) + "data" + word(samples.size(), 4) + samples;
}

// Mistakes an author makes in a game's files and scripts, as the program meets them: each is one
// line that names its file, element or object (or the script line), even where the program
// meets it again and again (a hook it calls every frame, a window loaded for every showing).
TEST_F(DamagedGameTest, NamesEachMistakeOfAnAuthorOnce) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> lines;
  };
  const std::string level = R"(function Init() end
function Run(quest)
  Host = tarn.lua.CLua("level", false)
  qe.g_LuaThreadManager.Instance().SetLua(Host)
end
)";
  const std::string failingHook = R"(Menu = {}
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
        "function ManageThreads, so its calls do nothing (said once for this host)"}},
      {"a window hook that fails every frame",
       {{"scripts/main.lua", failingHook},
        {"properties/gui.xml", R"(<?xml version="1.0"?>
<GUI><window id="menu" window_template="" lua="main" lua_overload_table="Menu"/></GUI>)"}},
       {"[lua 30] scripts/main.lua:8: attempt to perform arithmetic on local 'missing' (a nil value)"}},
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
  <level id="one"><scene id="study"><objects>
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
      {"sound entries with one id, a number that is none, a misspelt entry",
       {{"sounds/click.wav", SilentWav()},
        {"properties/sounds.xml", R"(<?xml version="1.0"?>
<Sounds>
  <sound id="click" file="sounds/click.wav" group_template="sound" volume="1"/>
  <sound id="click" file="sounds/other.wav" group_template="sound" volume="1"/>
  <sound id="loud" file="sounds/click.wav" group_template="sound" volume="loud"/>
  <sond id="ding" file="sounds/click.wav" group_template="sound" volume="1"/>
</Sounds>)"}},
       {"[core 20] Sound \"click\" already loaded. (Another <sound id=\"click\"> is left out.)",
        "[core 30] Resource sound \"loud\" skipped: a value is not a number (volume=\"loud\")",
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
        "[gui 30] objects box widget \"box\" of window \"menu\": bad \"visible_cells_count\" \"three\"",
        "[gui 30] <text_widget id=\"note\"> of window \"menu\" is no widget type: it is left out",
        "[core 30] properties/gui.xml: more than one <window> has the id \"menu\"; a lookup by that id finds only the "
        "first"}},
      {"two strings with one id",
       {{"properties/strings.xml", "<?xml version=\"1.0\"?>\n<strings>\n<string id=\"7\">Key</string>\n"
                                   "<string id=\"7\">Apple</string>\n</strings>"}},
       {"[misc 20] properties/strings.xml: line 4: <string id=\"7\"> repeats the id of line 3; the later text is used"}},
      {"templates naming pictures, fonts and sounds that nothing loaded",
       {{"properties/guitemplates.xml", R"(<?xml version="1.0"?>
<GUITemplates>
  <label_template id="text" font="snas"/>
  <button_template id="button" image="buton" label_template="text" sound_on_press="clik"/>
  <edit_template id="name" font="snas" back_image=""/>
</GUITemplates>)"}},
       {"[core 30] properties/guitemplates.xml names the font \"snas\", which nothing loaded, in <label_template "
        "id=\"text\">, <edit_template id=\"name\">: those controls show without it",
        "[core 30] properties/guitemplates.xml names the image \"buton\", which nothing loaded, in <button_template "
        "id=\"button\">",
        "[core 30] properties/guitemplates.xml names the sound \"clik\", which nothing loaded, in <button_template "
        "id=\"button\">"}},
  };
  for (const Case& mistake : cases) {
    SCOPED_TRACE(mistake.name);
    for (const char* folder : {"properties", "sounds"}) {
      fs::remove_all(m_Folder / "game" / folder);
      fs::create_directories(m_Folder / "game" / folder);
    }
    Write("scripts/main.lua", "function Init() end\nfunction Run(quest) end\n");
    for (const auto& [file, text] : mistake.files) Write(file, text);
    const std::string log = RunAndLog();
    for (const std::string& line : mistake.lines) {
      const std::size_t at = log.find(line);
      EXPECT_NE(at, std::string::npos) << line << "\n" << log;
      if (at != std::string::npos) EXPECT_EQ(log.find(line, at + 1), std::string::npos) << "twice: " << line << "\n" << log;
    }
  }
}

TEST_F(DamagedGameTest, SaysWhereTheSavesGoWhenGameXmlNamesNoProduct) {
  Write("game.xml", "<?xml version=\"1.0\"?>\n<settings debug=\"0\" company=\"Co\" product=\"Qu");
  const std::string log = RunAndLog();
  EXPECT_NE(log.find("CSettings::LoadXml failed on file game.xml: line 2:"), std::string::npos) << log;
  EXPECT_NE(log.find("[core 30] game.xml names no company or no product: the saves go to \""), std::string::npos) << log;
  EXPECT_NE(log.find("\\data\", which every game that names none shares"), std::string::npos) << log;
}

}  // namespace
