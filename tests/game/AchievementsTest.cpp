/*
 * Tests CAchievements from end to end. It reads achievement definitions from XML, with defaults,
 * "$" references into the string table and duplicate ids. It hands out one progress object per
 * profile GUID, which numbers completions in order and keeps a clamped score. It saves and reloads
 * one .ach file per profile in the saves folder, and the tests cover stale, foreign, corrupt and
 * unwritable files. The fixture sets the saves folder and the string table before the definitions
 * are loaded, because definitions resolve strings as they load and progress files are read from
 * and written to that folder.
 */
#include "game/Achievements.h"

#include <gtest/gtest.h>

#include "Fixture.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "misc/StringTable.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "support/CollectedLog.h"

namespace game {
namespace {

class AchievementsTest : public test::SavesFolderTest {
 protected:
  void SetUp() override {
    SavesFolderTest::SetUp();
    // The .ach files that the tests write, read and list land in Saves().
    g_ProfileManager::Instance().SetSavesFolder(Saves());
    const std::string strings = m_Dir / "strings.xml";
    std::ofstream(strings, std::ios::binary) << test::kDeclaration
                                              << "<strings><string id=\"12\">Sharp eye</string></strings>";
    // The string table must be set before Define so that title "$12" resolves to "Sharp eye".
    tarn::misc::CStringTable::Instance().SetFileName(tarn::platform::Utf8ToWide(strings));
    // There are five entries and "one" appears twice. "one" has no max_progress, and "zero" has a
    // maximum of 0.
    Define(
        "<Achievements>"
        "<ach id=\"three\" max_progress=\"3\" show_progress_step=\"1\" score=\"30\" image=\"i3\" title=\"$12\" "
        "description=\"d3\"/>"
        "<ach id=\"one\" score=\"5\" image=\"\" title=\"\" description=\"\"/>"
        "<ach id=\"two\" max_progress=\"2\" score=\"7\" image=\"\" title=\"\" description=\"\"/>"
        "<ach id=\"zero\" max_progress=\"0\" score=\"1\" image=\"\" title=\"\" description=\"\"/>"
        "<ach id=\"one\" score=\"99\" image=\"\" title=\"\" description=\"\"/>"
        "</Achievements>");
  }
  // Define rewrites achievements.xml and loads it into m_Achievements. It keeps stderr in
  // m_DefinitionLog so that the duplicate's message can be checked.
  void Define(const std::string& xml) {
    const std::string path = m_Dir / "achievements.xml";
    std::ofstream(path, std::ios::binary) << test::kDeclaration << xml;
    testing::internal::CaptureStderr();
    m_Achievements.LoadSettings(tarn::platform::Utf8ToWide(path));
    m_DefinitionLog = testing::internal::GetCapturedStderr();
  }
  // Only the GUID decides which progress object and which file a profile gets.
  CProfile MakeProfile(const wchar_t* guid) const { return CProfile(L"p", guid); }

  CAchievements m_Achievements;
  std::string m_DefinitionLog;
};

TEST_F(AchievementsTest, DefinitionsAreReadWithDefaultsAndStringReferences) {
  const auto& three = m_Achievements.GetAchievementSettings("three");
  EXPECT_EQ(three.MaxProgress, 3);
  EXPECT_EQ(three.ShowProgressStep, 1);
  EXPECT_EQ(three.Image, L"i3");
  EXPECT_EQ(three.Title, L"Sharp eye");
  // Without max_progress the maximum defaults to 1.
  EXPECT_EQ(m_Achievements.GetAchievementSettings("one").MaxProgress, 1);
  EXPECT_EQ(m_Achievements.GetAchievementSettings("one").Score, 5) << "the first definition stays";
  // The duplicate "one" is reported, and its score of 99 is not used.
  EXPECT_NE(m_DefinitionLog.find("is_inserted.second, achievements(103)"), std::string::npos);
  int count = 0;
  for (auto it = m_Achievements.GetAchievementSettingsIterator(); !it.IsEnd(); it.Next()) ++count;
  // Four entries remain because the duplicate "one" is not added.
  EXPECT_EQ(count, 4);

  testing::internal::CaptureStderr();
  // An unknown id yields settings with a score of 0 and a logged message, not a failure.
  EXPECT_EQ(m_Achievements.GetAchievementSettings("nope").Score, 0);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("(159)"), std::string::npos);
}

// A title or description naming a string the strings file lacks is logged with the file, the
// achievement and the key, so that a translator finds the entry.
TEST_F(AchievementsTest, AMissingStringNamesTheAchievementAndItsKey) {
  tarn::test::CollectedLog collected;
  Define(
      "<Achievements><ach id=\"late\" score=\"1\" image=\"\" title=\"$41\" description=\"$42!\"/></Achievements>");
  // The missing key "$42" is dropped and the rest of the text is kept, so "$42!" becomes "!".
  EXPECT_EQ(m_Achievements.GetAchievementSettings("late").Description, L"!");
  const std::string file = tarn::platform::WideToUtf8(tarn::platform::ToLogPath(
      tarn::platform::Utf8ToWide((m_Dir / "achievements.xml").string())));
  for (const char* line :
       {": ach \"late\" title: \"$41\" names no string", ": ach \"late\" description: \"$42\" names no string"})
    EXPECT_NE(collected.Text().find(file + line), std::string::npos) << collected.Text();
}

TEST_F(AchievementsTest, ProgressCompletesOnceInCompletionOrder) {
  CProfileAchievements& a = m_Achievements.GetProfileAchievements(MakeProfile(L"aa"));
  // This traces "three" with its maximum of 3: adding 1, 0 and 1 brings it to 2, and 0 means not
  // completed. "two" then completes first (1). The third step on "three" completes it second (2),
  // and a further add repeats that number.
  EXPECT_EQ(a.AddProgress("three", 1), 0);
  EXPECT_EQ(a.AddProgress("three", 0), 0);
  EXPECT_EQ(a.AddProgress("three", 1), 0);
  // 4294967295 is capped at the maximum of 2, so the progress does not wrap.
  EXPECT_EQ(a.AddProgress("two", 4294967295u), 1) << "a huge amount is capped, not wrapped";
  EXPECT_EQ(a.GetProgress("two"), 2);
  EXPECT_EQ(a.AddProgress("three", 1), 2);
  EXPECT_EQ(a.AddProgress("three", 1), 2);
  EXPECT_EQ(a.AddProgress("one", 1), 3);
  EXPECT_EQ(a.GetProgress("three"), 3);
  EXPECT_EQ(a.IsCompleted("two"), 1);
  // Each completion adds its score once: 30 + 7 + 5 = 42.
  EXPECT_EQ(a.GetScore(), 30 + 7 + 5);
  EXPECT_EQ(a.AddProgress("zero", 5), 0) << "a maximum of 0 never completes";
  EXPECT_EQ(a.GetScore(), 42);

  CProfileAchievements& b = m_Achievements.GetProfileAchievements(MakeProfile(L"bb"));
  EXPECT_EQ(b.GetProgress("three"), 0);
  // Asking again for the same GUID returns the same object, so progress is shared across calls.
  EXPECT_EQ(&m_Achievements.GetProfileAchievements(MakeProfile(L"aa")), &a) << "one object per GUID";

  testing::internal::CaptureStderr();
  // Each call with an unknown id returns 0 and logs a message. The test only checks that each
  // message appears.
  EXPECT_EQ(a.AddProgress("nope", 1), 0);
  EXPECT_EQ(a.GetProgress("nope"), 0);
  EXPECT_EQ(a.IsCompleted("nope"), 0);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("(19)"), std::string::npos);
  EXPECT_NE(log.find("(121)"), std::string::npos);
  EXPECT_NE(log.find("(128)"), std::string::npos);
}

// "bb" is only created, yet the save still writes a file for it.
TEST_F(AchievementsTest, ProgressFilesRoundTripPerProfile) {
  m_Achievements.GetProfileAchievements(MakeProfile(L"aa")).AddProgress("three", 2);
  m_Achievements.GetProfileAchievements(MakeProfile(L"aa")).AddProgress("one", 1);
  m_Achievements.GetProfileAchievements(MakeProfile(L"bb"));
  m_Achievements.SaveProfilesAchievements();
  EXPECT_EQ(Files(), (std::vector<std::string>{"aa.ach", "bb.ach"}));
  const std::string aa = Read("aa.ach");
  // The header carries the total score: 5, from "one" alone. Lines end in CRLF, and every defined
  // achievement is listed, "zero" included.
  EXPECT_EQ(aa.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Achievements score=\"5\" >\r\n", 0), 0u) << aa;
  EXPECT_NE(aa.find("<ach id=\"three\" progress=\"2\" completion=\"0\" />\r\n"), std::string::npos);
  EXPECT_NE(aa.find("<ach id=\"one\" progress=\"1\" completion=\"1\" />\r\n"), std::string::npos);
  EXPECT_NE(aa.find("<ach id=\"zero\" progress=\"0\" completion=\"0\" />\r\n"), std::string::npos);

  // A second CAchievements reads aa.ach back. Adding 1 to "three" takes it from 2 to 3 and
  // completes it second, because "one" already holds completion 1.
  CAchievements fresh;
  fresh.LoadSettings(tarn::platform::Utf8ToWide((m_Dir / "achievements.xml").string()));
  CProfileAchievements& again = fresh.GetProfileAchievements(MakeProfile(L"aa"));
  EXPECT_EQ(again.GetScore(), 5);
  EXPECT_EQ(again.GetProgress("three"), 2);
  EXPECT_EQ(again.AddProgress("three", 1), 2);
  EXPECT_EQ(fresh.GetProfileAchievements(MakeProfile(L"bb")).GetProgress("three"), 0);
}

TEST_F(AchievementsTest, GoldenFileOfOneAchievement) {
  Define("<Achievements><ach id=\"solo\" max_progress=\"2\" score=\"4\" image=\"\" title=\"\" description=\"\"/>"
         "</Achievements>");
  CAchievements solo;
  solo.LoadSettings(tarn::platform::Utf8ToWide((m_Dir / "achievements.xml").string()));
  solo.GetProfileAchievements(MakeProfile(L"cc")).AddProgress("solo", 2);
  solo.SaveProfilesAchievements();
  EXPECT_EQ(Read("cc.ach"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
            "<Achievements score=\"4\" >\r\n"
            "<ach id=\"solo\" progress=\"2\" completion=\"1\" />\r\n"
            "</Achievements>\r\n");
  testing::internal::CaptureStderr();
  // A null id gives 0 from AddProgress and default settings with a maximum of 1. The captured log
  // is discarded.
  EXPECT_EQ(solo.GetProfileAchievements(MakeProfile(L"cc")).AddProgress(nullptr, 1), 0);
  EXPECT_EQ(solo.GetAchievementSettings(nullptr).MaxProgress, 1);
  testing::internal::GetCapturedStderr();
}

// "gone" is not defined, so it is logged and dropped. "two" is kept as read, with progress 9 over
// a maximum of 2 and completion 2.
TEST_F(AchievementsTest, StaleAndForeignEntriesInAFile) {
  Write("aa.ach", std::string(test::kDeclaration) +
                      "<Achievements score=\"12\"><ach id=\"gone\" progress=\"1\" completion=\"1\"/>"
                      "<ach id=\"two\" progress=\"9\" completion=\"2\"/></Achievements>");
  tarn::test::CollectedLog collected;
  CProfileAchievements& a = m_Achievements.GetProfileAchievements(MakeProfile(L"aa"));
  const std::string file = tarn::platform::WideToUtf8(
      tarn::platform::ToLogPath(tarn::platform::Utf8ToWide(SavesPath("aa.ach").string())));
  EXPECT_NE(collected.Text().find(file + ": the achievement \"gone\" is not defined; its progress is dropped at the "
                                         "next save"),
            std::string::npos)
      << collected.Text();
  EXPECT_EQ(a.GetScore(), 12);
  EXPECT_EQ(a.GetProgress("two"), 9) << "values read are not compared with the definitions";
  testing::internal::CaptureStderr();
  // The stored completion 2 is returned unchanged. Adding progress to "two" logs again because 9
  // exceeds its maximum.
  EXPECT_EQ(a.IsCompleted("two"), 2);
  EXPECT_EQ(a.AddProgress("two", 1), 2);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("(131)"), std::string::npos);
  EXPECT_NE(log.find("(23)"), std::string::npos);
  m_Achievements.SaveProfilesAchievements();
  // The undefined entry is not written back.
  EXPECT_EQ(Read("aa.ach").find("gone"), std::string::npos);
}

// A file written by an earlier version of the game, whose achievements were defined otherwise:
// "three" had a greater maximum and the player went past today's, "two" was completed under a
// smaller maximum, and "gone" (completed first) is no longer defined.
TEST_F(AchievementsTest, AFileOfAnotherVersionKeepsEveryAchievementWinnableOnce) {
  Write("aa.ach", std::string(test::kDeclaration) +
                      "<Achievements score=\"60\"><ach id=\"gone\" progress=\"1\" completion=\"1\"/>"
                      "<ach id=\"two\" progress=\"1\" completion=\"2\"/>"
                      "<ach id=\"three\" progress=\"5\" completion=\"0\"/></Achievements>");
  CProfileAchievements& a = m_Achievements.GetProfileAchievements(MakeProfile(L"aa"));
  testing::internal::CaptureStderr();
  // "two" keeps completion 2 and progress 1, and its score of 7 is not added again.
  EXPECT_EQ(a.AddProgress("two", 1), 2) << "completed once stays completed";
  EXPECT_EQ(a.GetProgress("two"), 1);
  EXPECT_EQ(a.GetScore(), 60) << "its score is not counted again";
  // Progress 5 already exceeds the maximum of 3, so one more add completes "three" with progress
  // clamped to 3. It takes number 3 because 1 and 2 are in use, and the score becomes 60 + 30 =
  // 90.
  EXPECT_EQ(a.AddProgress("three", 1), 3) << "a progress past a lowered maximum completes it, after the third";
  EXPECT_EQ(a.GetProgress("three"), 3);
  EXPECT_EQ(a.GetScore(), 90);
  EXPECT_EQ(a.AddProgress("one", 1), 4) << "no completion number is given twice";
  EXPECT_EQ(a.AddProgress("zero", 1), 0) << "a maximum of 0 still never completes";
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("(23)"), std::string::npos) << "the progress past its maximum is still reported";
}

// 2000000000 + 2000000000 overflows int, so the score stops at 2147483647.
TEST_F(AchievementsTest, ScoreStopsAtTheEndsOfInt) {
  Define("<Achievements>"
         "<ach id=\"big\" score=\"2000000000\" image=\"\" title=\"\" description=\"\"/>"
         "<ach id=\"huge\" score=\"2000000000\" image=\"\" title=\"\" description=\"\"/>"
         "<ach id=\"low\" score=\"-2000000000\" image=\"\" title=\"\" description=\"\"/>"
         "</Achievements>");
  CProfileAchievements& a = m_Achievements.GetProfileAchievements(MakeProfile(L"aa"));
  a.AddProgress("big", 1);
  a.AddProgress("huge", 1);
  EXPECT_EQ(a.GetScore(), 2147483647);

  // "bb" starts at INT_MIN, and adding -2000000000 keeps it there. INT_MIN is written as
  // -2147483647 - 1 because 2147483648 is not an int literal.
  Write("bb.ach", std::string(test::kDeclaration) + "<Achievements score=\"-2147483648\"></Achievements>");
  CProfileAchievements& b = m_Achievements.GetProfileAchievements(MakeProfile(L"bb"));
  b.AddProgress("low", 1);
  EXPECT_EQ(b.GetScore(), -2147483647 - 1);
}

// An unreadable file gives a score of 0. On save it is kept as aa.ach.bad, and a fresh aa.ach is
// written holding the new score of 5.
TEST_F(AchievementsTest, CorruptFileStartsFromZeroAndIsKept) {
  Write("aa.ach", "<Achievements score=\"12\">");
  CProfileAchievements& a = m_Achievements.GetProfileAchievements(MakeProfile(L"aa"));
  EXPECT_EQ(a.GetScore(), 0);
  a.AddProgress("one", 1);
  m_Achievements.SaveProfilesAchievements();
  EXPECT_EQ(Read("aa.ach.bad"), "<Achievements score=\"12\">");
  EXPECT_NE(Read("aa.ach").find("score=\"5\""), std::string::npos);
}

// A GUID with path separators, or an empty one, still keeps its progress in memory. No file is
// written, inside or above m_Dir.
TEST_F(AchievementsTest, GuidThatIsNoFileNameStaysInMemory) {
  CProfileAchievements& a = m_Achievements.GetProfileAchievements(MakeProfile(L"..\\..\\x"));
  EXPECT_EQ(a.AddProgress("one", 1), 1);
  m_Achievements.GetProfileAchievements(MakeProfile(L"")).AddProgress("one", 1);
  m_Achievements.SaveProfilesAchievements();
  EXPECT_TRUE(Files().empty());
  EXPECT_FALSE(test::fs::exists(m_Dir.parent_path() / "x.ach"));
}

// A missing definitions file is a level-10 note and no assertion, and nothing is defined.
TEST_F(AchievementsTest, MissingDefinitionsFileDefinesNothing) {
  // A game without achievements: noted, no fault.
  CAchievements none;
  testing::internal::CaptureStderr();
  none.LoadSettings(L"no\\such\\achievements.xml");
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("[core 10] There is no achievements file"), std::string::npos) << log;
  EXPECT_EQ(log.find("Assertion failed"), std::string::npos) << log;
  EXPECT_TRUE(none.GetSettings().empty());
  // A broken one is a fault of the game.
  Write("broken.xml", "<?xml version=\"1.0\"?><Achievements><ach");
  CAchievements broken;
  testing::internal::CaptureStderr();
  broken.LoadSettings(tarn::platform::Utf8ToWide(SavesPath("broken.xml").string()));
  log = testing::internal::GetCapturedStderr();
  // Broken XML is reported through the failed check that the load succeeded, and it leaves the
  // settings empty.
  EXPECT_NE(log.find("success, achievements(72)"), std::string::npos) << log;
  EXPECT_TRUE(broken.GetSettings().empty());
}

}  // namespace
}  // namespace game
