/*
 * Checks how quest XML files load, save and reload through CQuest, CLevel, CScene and their
 * objects, judging both the model built and the log lines that name each mistake together with the
 * file path. kQuest supplies a file with every element kind. LoadQuestText writes a text into a
 * TempFolder, loads it and returns the captured log. ExpectLines then checks that each expected
 * line appears in that log. The round-trip tests compare bytes between saves, and the lite tests
 * build their output directly with CXmlWriter and CXmlElement.
 */
#include <gtest/gtest.h>

#include "QuestTestUtil.h"
#include "core/Settings.h"
#include "misc/XmlElement.h"
#include "misc/XmlWriter.h"
#include "qe/Area.h"
#include "qe/ClipObject.h"
#include "qe/ImageObject.h"
#include "qe/Quest.h"
#include "qe/SceneGroup.h"

namespace qe {
namespace {

using tarn::misc::FloatVector;
using test::ReadFile;
using test::TempFolder;
using test::WriteFile;

// Every element kind, text that needs escaping, fractional and whole numbers, a selected
// object, an object without user data, a group and an area.
const char* const kQuest =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Quest>\n"
    "<level id=\"l1\" s1=\"a = 1 &lt; 2\" s2=\"\" sound1=\"box\" sound2=\"open\">\n"
    "<scene id=\"main\" size=\"1024 768\" offset=\"0.5 -1.25\" flags=\"1\" script=\"x()\">\n"
    "<objects>\n"
    "<object object_flags=\"2\" id=\"cup\" hint=\"A cup\" ud=\"data\" editor_flags=\"3\" s1=\"click()\" "
    "s2=\"\" s3=\"\" s4=\"\" sound=\"ding\" offset=\"10 20.5\" angle=\"0.25\" size=\"64 32\" type=\"image\" "
    "color=\"-1\" image_id=\"cup_tex\"/>\n"
    "<group object_flags=\"0\" id=\"door\" hint=\"Door\" editor_flags=\"8\" s1=\"\" s2=\"\" s3=\"\" s4=\"\">\n"
    "<object object_flags=\"0\" id=\"open\" hint=\"\" offset=\"1 2\" type=\"clip\" color=\"-16777216\" "
    "clip_id=\"door_open\" use_alpha=\"true\"/>\n"
    "<object object_flags=\"2\" id=\"closed\" hint=\"\" offset=\"3 4\" type=\"image\" color=\"2130706432\"/>\n"
    "</group>\n"
    "<object id=\"odd\" type=\"text\"/>\n"
    "<objet id=\"typo\" type=\"image\"/>\n"
    "</objects>\n"
    "<areas>\n"
    "<area object_flags=\"1\" id=\"exit\" hint=\"Exit\" sound=\"steps\">\n"
    "<point offset=\"0 0\"/>\n"
    "<point offset=\"10.125 0\"/>\n"
    "<point offset=\"10 10\"/>\n"
    "</area>\n"
    "</areas>\n"
    "</scene>\n"
    "</level>\n"
    "<level id=\"l2\"/>\n"
    "</Quest>\n";

// Writes a quest file of the given text into the folder and loads it; the log it gave, each line
// of which names the file.
std::string LoadQuestText(const TempFolder& folder, const char* text, CQuest& quest, std::string& file) {
  // The path is returned through file so the caller can build expected log lines from it; the load
  // must succeed, or the test stops inside the log capture.
  WriteFile(folder / "quest.xml", text);
  file = (folder / "quest.xml").string();
  return test::CaptureLog([&] { ASSERT_TRUE(quest.Load((folder / "quest.xml").wstring())); });
}

// Each line is searched for separately, so the order of the lines in the log does not matter.
void ExpectLines(const std::string& log, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
}

TEST(QuestFile, LoadReadsTheModel) {
  TempFolder folder;
  WriteFile(folder / "quest.xml", kQuest);
  CQuest quest;
  const std::string log = test::CaptureLog([&] { ASSERT_TRUE(quest.Load((folder / "quest.xml").wstring())); });
  // What the game leaves out, and what an object names that is not there, is named with the
  // file, so that the author finds the mistake.
  const std::string file = (folder / "quest.xml").string();
  // Each message starts with the file path, as LoadQuestText and ExpectLines also expect.
  for (const std::string& line :
       {file + ": <object id=\"odd\"> has the type \"text\", not image or clip; it is left out",
        file + ": <objet id=\"typo\"> among a scene's objects is no object or group",
        file + ": scene \"main\", object \"cup\" names the image \"cup_tex\", which no resource list has loaded: "
               "it is not drawn and cannot be clicked",
        file + ": scene \"main\", object \"open\" names the clip \"door_open\", which no clip definition has",
        file + ": scene \"main\", object \"closed\" names no image (image_id): it is not drawn and cannot be clicked",
        file + ": level \"l2\" has no <scene>; it shows nothing"}) {
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  }
  ASSERT_EQ(quest.EnumLevels(), 2u);
  CLevel* level = quest.GetLevelById(L"l1");
  ASSERT_NE(level, nullptr);
  EXPECT_EQ(level->GetLuaScript(CLevel::ScriptLevel), "a = 1 < 2");
  EXPECT_EQ(level->GetSound(CLevel::SoundOpenScene), L"open");
  // Sound 2 is the level's sound1 attribute, "box", only if sounds are counted from 1; the empty
  // result shows they are not read that way.
  EXPECT_EQ(level->GetSound(2), L"");
  CScene* scene = level->GetSceneById(L"main");
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->GetParentLevel(), level);
  EXPECT_EQ(scene->GetOffset(), FloatVector(0.5f, -1.25f));
  EXPECT_EQ(scene->GetFlags(), CScene::FlagMainScene);
  EXPECT_EQ(scene->EnumObjects(), 2u) << "the object of an unknown type and the unknown element are skipped";
  EXPECT_EQ(scene->EnumChilds(), 3u) << "the group is opened up";
  EXPECT_EQ(scene->EnumAreas(), 1u);

  CBaseSceneObject* cup = scene->FindObjectById(L"cup", false, false);
  ASSERT_NE(cup, nullptr);
  EXPECT_FALSE(cup->IsSelected()) << "selection is never loaded";
  EXPECT_EQ(cup->GetFlags(), CBaseSceneObject::FlagNoDrag);
  EXPECT_EQ(cup->GetLuaScript(CBaseSceneObject::ScriptMouseClick), "click()");
  EXPECT_EQ(cup->GetPos(), FloatVector(10.0f, 20.5f));
  EXPECT_FLOAT_EQ(cup->GetAngle(), 0.25f);
  EXPECT_EQ(cup->GetColor(), tarn::graphics::Color());

  auto* door = dynamic_cast<CSceneGroup*>(scene->FindObjectById(L"door", false, false));
  ASSERT_NE(door, nullptr);
  ASSERT_EQ(door->EnumChilds(), 2u);
  // Every child of the loaded group points back at the group as its parent.
  for (const auto& child : door->GetChildList()) EXPECT_EQ(child->GetParentGroup(), door);
  auto* open = dynamic_cast<CClipObject*>(door->GetStateById(L"open"));
  ASSERT_NE(open, nullptr);
  EXPECT_TRUE(open->IsUsingAlpha());
  EXPECT_EQ(open->GetColor(), tarn::graphics::Color(255, 0, 0, 0)) << "the colour survives the clip load";
  EXPECT_EQ(door->GetFirstVisibleState(), L"open");

  auto* exit = dynamic_cast<CArea*>(scene->FindObjectById(L"exit", true, true));
  ASSERT_NE(exit, nullptr);
  EXPECT_EQ(exit->EnumPoints(), 3u);
  EXPECT_EQ(exit->GetSound(), L"steps");
}

// The second-generation file is compared with the first rather than with kQuest, because saving
// rewrites the formatting. Fractional numbers are written to three decimals, so "0.5 -1.25"
// becomes "0.500 -1.250", while whole numbers stay bare. "10.125 0" therefore keeps its form.
TEST(QuestFile, SaveLoadSaveGivesTheSameBytes) {
  TempFolder folder;
  WriteFile(folder / "in.xml", kQuest);
  CQuest first;
  ASSERT_TRUE(first.Load((folder / "in.xml").wstring()));
  ASSERT_TRUE(first.Save((folder / "one.xml").wstring()));
  CQuest second;
  ASSERT_TRUE(second.Load((folder / "one.xml").wstring()));
  ASSERT_TRUE(second.Save((folder / "two.xml").wstring()));
  const std::string one = ReadFile(folder / "one.xml");
  EXPECT_EQ(one, ReadFile(folder / "two.xml"));

  EXPECT_EQ(one.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  EXPECT_NE(one.find("s1=\"a = 1 &lt; 2\""), std::string::npos);
  EXPECT_NE(one.find("offset=\"0.500 -1.250\""), std::string::npos);
  EXPECT_NE(one.find("size=\"1024 768\""), std::string::npos);
  EXPECT_NE(one.find("editor_flags=\"2\""), std::string::npos) << "the selected bit is not written";
  EXPECT_NE(one.find("color=\"-1\""), std::string::npos);
  EXPECT_NE(one.find("offset=\"10.125 0\""), std::string::npos);
  EXPECT_EQ(one.find("ud=\"\""), std::string::npos) << "empty user data is not written";
  // A group's start tag is written with a space before the closing ">".
  EXPECT_NE(one.find("<group object_flags=\"0\" id=\"door\" hint=\"Door\" editor_flags=\"8\" s1=\"\" s2=\"\" "
                     "s3=\"\" s4=\"\" >"),
            std::string::npos)
      << one;
}

// A quest with no levels saves its root as a tag closed at once.
TEST(QuestFile, EmptyQuestIsAnEmptyRootClosedAtOnce) {
  TempFolder folder;
  CQuest quest;
  ASSERT_TRUE(quest.Save((folder / "q.xml").wstring()));
  const std::string text = ReadFile(folder / "q.xml");
  EXPECT_NE(text.find("<Quest />"), std::string::npos) << text;
}

// The level is found two elements below the root, and <other> beside it is read as a second level
// with id "b", whatever its tag says.
TEST(QuestFile, LevelsAreFoundBelowAnyRootAndLaterSiblingsCount) {
  TempFolder folder;
  WriteFile(folder / "q.xml",
            "<?xml version=\"1.0\"?>\n<Root><Pack><level id=\"a\"><scene id=\"s\"><objects/></scene></level>"
            "<other id=\"b\"/></Pack></Root>");
  CQuest quest;
  ASSERT_TRUE(quest.Load((folder / "q.xml").wstring()));
  ASSERT_EQ(quest.EnumLevels(), 2u);
  EXPECT_EQ(quest.GetLevelList()[1]->GetId(), L"b");
  EXPECT_EQ(quest.GetLevelList()[0]->EnumScenes(), 1u);
}

TEST(QuestFile, BrokenOrMissingFileIsLoggedAndChangesNothing) {
  TempFolder folder;
  WriteFile(folder / "good.xml", kQuest);
  WriteFile(folder / "broken.xml", "<Quest><level id=\"x\"><scene");
  CQuest quest;
  ASSERT_TRUE(quest.Load((folder / "good.xml").wstring()));
  // The file ends in the middle of a tag, so the parse fails and Load returns false.
  std::string log = test::CaptureLog([&] { EXPECT_FALSE(quest.Load((folder / "broken.xml").wstring())); });
  EXPECT_NE(log.find("LoadXml failed"), std::string::npos) << log;
  // A missing file is noted, not reported as an error.
  log = test::CaptureLog([&] { EXPECT_FALSE(quest.Load((folder / "missing.xml").wstring())); });
  EXPECT_NE(log.find("[core 10] CSettings::LoadXml: there is no file"), std::string::npos) << log;
  // Neither failed load changed the two levels read from good.xml.
  EXPECT_EQ(quest.EnumLevels(), 2u);
}

// Only the CSettings tree is parsed here, and the object is loaded straight from its first child.
// Unreadable values leave what was there before: the position stays 7, 8. The flags and angle read
// 0, and the valid size still loads as 4, 4.
TEST(QuestFile, BadNumbersAreLoggedAndIgnored) {
  tarn::core::CSettings tree;
  const std::string text =
      "<?xml version=\"1.0\"?>\n<object object_flags=\"lots\" id=\"x\" offset=\"nan 1\" angle=\"wide\" size=\"4 4\" type=\"image\"/>";
  ASSERT_TRUE(tree.ParseXml(text.data(), text.size()));
  CImageObject object;
  object.SetPos(FloatVector(7.0f, 8.0f));
  const std::string log = test::CaptureLog([&] { object.Load(&tree.GetFirstChild(), false); });
  EXPECT_EQ(object.GetObjectFlags(), 0);
  EXPECT_EQ(object.GetPos(), FloatVector(7.0f, 8.0f));
  EXPECT_EQ(object.GetAngle(), 0.0f);
  EXPECT_EQ(object.GetSize(), FloatVector(4.0f, 4.0f));
  EXPECT_NE(log.find("object_flags"), std::string::npos) << log;
  EXPECT_NE(log.find("offset"), std::string::npos) << log;
}

// Objects and areas of one scene share the lookup by id; a group's states and other scenes do not.
TEST(QuestFile, IdsSharedWithinASceneAreNamedAndEveryObjectStays) {
  TempFolder folder;
  WriteFile(folder / "quest.xml",
            "<?xml version=\"1.0\"?>\n<Quest><level id=\"l1\">\n"
            "<scene id=\"hall\"><objects>\n"
            "<object id=\"cup\" type=\"image\"/><object id=\"cup\" type=\"image\"/><object id=\"cup\" type=\"image\"/>\n"
            "<object id=\"lamp\" type=\"image\"/><object type=\"image\"/><object type=\"image\"/>\n"
            "<group id=\"door\"><object id=\"lamp\" type=\"image\"/></group>\n"
            "</objects><areas><area id=\"door\"/><area id=\"exit\"/></areas></scene>\n"
            "<scene id=\"yard\"><objects><object id=\"cup\" type=\"image\"/></objects></scene>\n"
            "</level></Quest>\n");
  CQuest quest;
  const std::string log = test::CaptureLog([&] { ASSERT_TRUE(quest.Load((folder / "quest.xml").wstring())); });
  const auto count = [&](const std::string& line) {
    std::size_t found = 0;
    // Each search starts one past the last match, so every occurrence is counted, including any
    // that overlap.
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++found;
    return found;
  };
  for (const char* id : {"cup", "door"}) {
    EXPECT_EQ(count((folder / "quest.xml").string() + ": scene \"hall\" has more than one object or area with the id \"" + id +
                    "\"; a lookup by that id finds only one of them"),
              1u)
        << id << "\n" << log;
  }
  EXPECT_EQ(count("has more than one object or area"), 2u) << log;
  CScene* hall = quest.GetLevelById(L"l1")->GetSceneById(L"hall");
  ASSERT_NE(hall, nullptr);
  EXPECT_EQ(hall->EnumObjects(), 7u);
  EXPECT_EQ(hall->EnumAreas(), 2u);
}

// Mistakes that quietly change what a scene shows or what a lookup finds are named: a vector
// with one number or three, a misspelt <point> (before the first point or among them), and
// two scenes of one level with one id.
TEST(QuestFile, MistakesThatChangeAShapeOrALookupAreNamed) {
  TempFolder folder;
  WriteFile(folder / "quest.xml",
            "<?xml version=\"1.0\"?>\n<Quest><level id=\"l1\">\n"
            "<scene id=\"hall\" size=\"800\"><objects>\n"
            "<object id=\"cup\" type=\"image\" offset=\"1 2 3\" size=\" 4  5 \"/>\n"
            "</objects><areas>\n"
            "<area id=\"door\"><piont offset=\"9 9\"/><point offset=\"0 0\"/><point offset=\"10 0\"/>"
            "<pointt offset=\"10 10\"/><point offset=\"0 10\"/></area>\n"
            "</areas></scene>\n"
            "<scene id=\"hall\"><objects/></scene><scene id=\"yard\" size=\"800 600\"><objects/></scene>\n"
            "</level></Quest>\n");
  CQuest quest;
  const std::string log = test::CaptureLog([&] { ASSERT_TRUE(quest.Load((folder / "quest.xml").wstring())); });
  const std::string file = (folder / "quest.xml").string();
  for (const std::string& line :
       {file + ": <scene id=\"hall\">: attribute size=\"800\" is not two numbers, read as 800 0",
        file + ": <object id=\"cup\">: attribute offset=\"1 2 3\" is not two numbers, read as 1 2",
        file + ": area \"door\": <piont> among its points is no <point>; it is left out",
        file + ": area \"door\": <pointt> among its points is no <point>; it is left out",
        file + ": scene \"hall\" has no size (size=\"width height\"): it shows nothing and takes no clicks",
        file + ": level \"l1\" has more than one <scene> with the id \"hall\"; GetSceneById finds only the first"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
  EXPECT_EQ(log.find("size=\" 4  5 \""), std::string::npos) << log;
  EXPECT_EQ(log.find("\"yard\""), std::string::npos) << log;

  CLevel* level = quest.GetLevelById(L"l1");
  ASSERT_NE(level, nullptr);
  // A duplicate scene id is named, but all three scenes are kept.
  EXPECT_EQ(level->EnumScenes(), 3u);
  CScene* hall = level->GetSceneById(L"hall");
  EXPECT_EQ(hall->GetSize(), FloatVector(800.0f, 0.0f));
  ASSERT_EQ(hall->EnumAreas(), 1u);
  const auto& area = static_cast<const CArea&>(*hall->GetAreaList()[0]);
  ASSERT_EQ(area.EnumPoints(), 3u);
  EXPECT_EQ(area.GetPointList()[2]->GetPos(), FloatVector(0.0f, 10.0f));
}

// A group reads the first <object> below it and the elements beside it after it, an area the
// same of its points; a member or point lying elsewhere (beside the wrapper of the first, or
// in a wrapper of its own) is left out, and named, so that a state or a corner does not go
// missing without a word.
TEST(QuestFile, MembersAndPointsApartFromTheFirstAreNamed) {
  TempFolder folder;
  CQuest quest;
  std::string file;
  const char* const text =
      "<?xml version=\"1.0\"?>\n<Quest><level id=\"l1\">\n"
      "<scene id=\"hall\"><objects>\n"
      "<group id=\"lamp\"><states><object id=\"off\" type=\"image\"/></states>"
      "<object id=\"on\" type=\"image\"/></group>\n"
      "<group id=\"vase\"><object id=\"whole\" type=\"image\"/><object id=\"broken\" type=\"image\"/></group>\n"
      "</objects><areas>\n"
      "<area id=\"door\"><corners><point offset=\"0 0\"/><point offset=\"10 0\"/></corners>"
      "<point offset=\"10 10\"/><more><point offset=\"0 10\"/></more></area>\n"
      "</areas></scene>\n"
      "</level></Quest>\n";
  const std::string log = LoadQuestText(folder, text, quest, file);
  CLevel* level = quest.GetLevelById(L"l1");
  ASSERT_NE(level, nullptr);
  ExpectLines(log, {
      file + ": group \"lamp\": <object id=\"on\"> is not beside the first <object> below it; it is left out",
      file + ": area \"door\": <point offset=\"10 10\"> is not beside the first <point> below it; it is left out",
      file + ": area \"door\": <point offset=\"0 10\"> is not beside the first <point> below it; it is left out",
  });
  EXPECT_EQ(log.find("\"vase\""), std::string::npos) << log;

  CScene* hall = level->GetSceneById(L"hall");
  ASSERT_NE(hall, nullptr);
  const auto* lamp = dynamic_cast<const CSceneGroup*>(hall->FindObjectById(L"lamp", false, true));
  ASSERT_NE(lamp, nullptr);
  ASSERT_EQ(lamp->EnumChilds(), 1u);
  EXPECT_EQ(lamp->GetChildList()[0]->GetIdRef(), L"off");
  ASSERT_EQ(hall->EnumAreas(), 1u);
  EXPECT_EQ(static_cast<const CArea&>(*hall->GetAreaList()[0]).EnumPoints(), 2u);
}

// A level reads the first <scene> below it and the elements beside it after it, and the areas of
// a scene the same way: a scene or an area lying elsewhere is left out, and named, so that a
// room or a way into it does not go missing without a word.
TEST(QuestFile, ScenesAndAreasApartFromTheFirstAreNamed) {
  TempFolder folder;
  CQuest quest;
  std::string file;
  const char* const text =
      "<?xml version=\"1.0\"?>\n<Quest><level id=\"l1\">\n"
      "<rooms><scene id=\"hall\"><objects/><areas>"
      "<doors><area id=\"front\"/><area id=\"back\"/></doors><area id=\"side\"/>"
      "</areas></scene></rooms>\n"
      "<scene id=\"garden\"><objects/></scene>\n"
      "</level></Quest>\n";
  const std::string log = LoadQuestText(folder, text, quest, file);
  CLevel* level = quest.GetLevelById(L"l1");
  ASSERT_NE(level, nullptr);
  ExpectLines(log, {
      file + ": level \"l1\": <scene id=\"garden\"> is not beside the first <scene> below it; it is left out",
      file + ": scene \"hall\": <area id=\"side\"> is not beside the first <area> below it; it is left out",
  });
  EXPECT_EQ(log.find("\"back\""), std::string::npos) << log;

  ASSERT_EQ(level->EnumScenes(), 1u);
  const CScene* hall = level->GetSceneById(L"hall");
  ASSERT_NE(hall, nullptr);
  EXPECT_EQ(hall->EnumAreas(), 2u);
}

// Whatever lies beside the scenes is read as one; its own warnings would call it a scene without an
// id, so the element is named.
TEST(QuestFile, AnElementAmongTheScenesIsNamed) {
  TempFolder folder;
  CQuest quest;
  std::string file;
  const char* const text =
      "<?xml version=\"1.0\"?>\n<Quest><level id=\"l1\">\n"
      "<scene id=\"hall\" size=\"10 10\"><objects/></scene>\n"
      "<note text=\"the garden comes next\"/>\n"
      "<scene id=\"garden\" size=\"10 10\"><objects/></scene>\n"
      "</level></Quest>\n";
  const std::string log = LoadQuestText(folder, text, quest, file);
  ExpectLines(log, {file + ": level \"l1\": <note> beside the scenes is read as a scene"});
  EXPECT_EQ(log.find("<scene> beside"), std::string::npos) << log;
  EXPECT_EQ(quest.GetLevelById(L"l1")->EnumScenes(), 3u);
}

// A scene reads its first <objects> and its first <areas>; a scene split over more lists loses
// what the later ones hold, and says so.
TEST(QuestFile, FurtherObjectsAndAreasListsOfASceneAreNamed) {
  TempFolder folder;
  CQuest quest;
  std::string file;
  const char* const text =
      "<?xml version=\"1.0\"?>\n<Quest><level id=\"l1\">\n"
      "<scene id=\"hall\" size=\"10 10\"><objects><object id=\"a\" type=\"image\"/></objects>"
      "<areas><area id=\"front\"/></areas>"
      "<objects><object id=\"b\" type=\"image\"/></objects><areas><area id=\"back\"/></areas></scene>\n"
      "<scene id=\"yard\" size=\"10 10\"><objects/><areas/></scene>\n"
      "</level></Quest>\n";
  const std::string log = LoadQuestText(folder, text, quest, file);
  const std::string leftOut = ">; only the first is read, and what the others hold is left out";
  ExpectLines(log, {file + ": scene \"hall\" has 2 <objects" + leftOut,
                   file + ": scene \"hall\" has 2 <areas" + leftOut});
  EXPECT_EQ(log.find("\"yard\""), std::string::npos) << log;
  const CScene* hall = quest.GetLevelById(L"l1")->GetSceneById(L"hall");
  ASSERT_NE(hall, nullptr);
  EXPECT_EQ(hall->EnumObjects(), 1u);
  EXPECT_EQ(hall->EnumAreas(), 1u);
}

// Lite mode writes and reads only the play state.
TEST(QuestFile, LiteSaveAndLoadKeepOnlyThePlayState) {
  TempFolder folder;
  WriteFile(folder / "in.xml", kQuest);
  CQuest quest;
  ASSERT_TRUE(quest.Load((folder / "in.xml").wstring()));
  const auto saveLite = [&](const CLevel& level, const std::string& name) {
    tarn::misc::CXmlWriter writer(true);
    {
      tarn::misc::CXmlElement root(writer, "Quest");
      level.Save(root, true);
    }
    ASSERT_TRUE(writer.SaveToFile((folder / name).wstring()));
  };
  saveLite(*quest.GetLevelList()[0], "lite1.xml");
  const std::string lite = ReadFile(folder / "lite1.xml");
  EXPECT_NE(lite.find("<level id=\"l1\" >"), std::string::npos) << lite;
  EXPECT_NE(lite.find("<scene id=\"main\" >"), std::string::npos) << lite;
  EXPECT_NE(lite.find("<object object_flags=\"2\" id=\"cup\" hint=\"A cup\" ud=\"data\" type=\"image\" color=\"-1\" />"),
            std::string::npos)
      << lite;
  EXPECT_NE(lite.find("<area object_flags=\"1\" id=\"exit\" hint=\"Exit\" />"), std::string::npos) << lite;
  EXPECT_EQ(lite.find("point"), std::string::npos);

  tarn::core::CSettings tree;
  ASSERT_TRUE(tree.LoadXml((folder / "lite1.xml").wstring()));
  CLevel level;
  // A lite load of the lite file saves back to the same bytes. The size, the source id and the
  // total child list stay empty because none of them are read.
  level.Load(tree.GetChildRef(L"level", true), true);
  saveLite(level, "lite2.xml");
  EXPECT_EQ(ReadFile(folder / "lite2.xml"), lite);
  CBaseSceneObject* cup = level.FindObjectById(L"cup", false, true);
  ASSERT_NE(cup, nullptr);
  EXPECT_EQ(cup->GetUserData(), "data");
  EXPECT_EQ(cup->GetSize(), FloatVector(0.0f, 0.0f));
  EXPECT_EQ(cup->GetSourceId(), L"");
  EXPECT_EQ(level.GetSceneList()[0]->EnumChilds(), 0u) << "a lite load builds no total child list";
}

}  // namespace
}  // namespace qe
