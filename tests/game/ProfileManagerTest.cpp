/*
 * Tests CProfileManager against a temporary saves folder. Each test writes or builds saves.xml,
 * then reloads it through a fresh manager to check the profiles, the current profile and the bytes
 * written back. The fixture points the global manager at the folder and replaces the game options'
 * target with a fake that logs what is applied, so selecting a current profile can be watched
 * through g_GameOptions. Unreadable or partly readable files must be set aside as saves.xml.bad,
 * then .bad2, before a save replaces them. Failing writes are forced through a file size limit.
 */
#include "game/ProfileManager.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "Fixture.h"
#include "game/Achievements.h"
#include "game/GameOptions.h"
#include "game/Persistence.h"
#include "misc/FileUtils.h"

namespace game {
namespace {

// Gives each test a fresh saves folder, with the global profile manager and the options' fake
// target set up before the body runs and the target detached after it.
class ProfileManagerTest : public test::SavesFolderTest {
 protected:
  void SetUp() override {
    // The base folder is set up first, because Saves() is handed on just below.
    SavesFolderTest::SetUp();
    // The fake logs each application into m_Applied; its volumes list lets a test count how often
    // options were applied.
    g_GameOptions::Instance().SetTarget(std::make_unique<test::FakeOptionsTarget>(m_Applied));
    g_ProfileManager::Instance().SetSavesFolder(Saves());
  }
  void TearDown() override {
    // The target was built on this fixture's m_Applied, so it is detached before the fixture and
    // its folder go.
    test::DetachOptionsTarget();
    SavesFolderTest::TearDown();
  }
  // A manager of its own that starts from the files.
  std::unique_ptr<CProfileManager> Reload() const {
    auto manager = std::make_unique<CProfileManager>();
    manager->SetSavesFolder(Saves());
    manager->Load();
    return manager;
  }

  test::FakeOptionsTarget::Log m_Applied;
};

// Golden saves.xml with CRLF line ends, a space before each '>' and an entity-escaped name; the
// first test expects Save to give back exactly these bytes, so any change in the writer's spacing
// or attribute order shows up there.
const char kOneProfile[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<Profiles current_profile_name=\"A&amp;&lt;&quot;\" >\r\n"
    "<profile name=\"A&amp;&lt;&quot;\" guid=\"c0ffee\" game_guid=\"g1\" step=\"L2\" points_count=\"10\" "
    "hints_count=\"3\" thermometer_points=\"4\" alpha_thermometer_points=\"5\" step_type=\"0\" level_state=\"1\" "
    "hints_use_count=\"6\" hints_use_flag=\"1\" >\r\n"
    "<var name=\"coins\" value=\"-12\" />\r\n"
    "<step id=\"intro\" type=\"comics\" />\r\n"
    "<step id=\"L1\" type=\"level\" />\r\n"
    "<ach_stats right_clicks=\"7\" hog_objects=\"8\" game_time=\"9\" hog_time=\"11\" >\r\n"
    "<easy >\r\n"
    "<level id=\"L1\" />\r\n"
    "</easy>\r\n"
    "<hard />\r\n"
    "</ach_stats>\r\n"
    "</profile>\r\n"
    "</Profiles>\r\n";

TEST_F(ProfileManagerTest, GoldenFileLoadsAndSavesByteForByte) {
  Write("saves.xml", kOneProfile);
  auto manager = Reload();
  ASSERT_EQ(manager->EnumProfiles(), 1u);
  const CProfile* p = manager->GetCurrentProfile();
  ASSERT_NE(p, nullptr);
  // The escaped name A&amp;&lt;&quot; reads back as the four characters A&<".
  EXPECT_EQ(p->GetName(), L"A&<\"");
  EXPECT_EQ(p->GetGUID(), L"c0ffee");
  EXPECT_EQ(p->GetStepType(), 0);
  EXPECT_EQ(p->GetVariableValue("coins"), -12);
  EXPECT_TRUE(p->IsComicsStepAvailable("intro"));
  EXPECT_FALSE(p->IsLevelStepAvailable("intro"));
  EXPECT_EQ(p->GetAchievementsStats().EnumEasyLevels(), 1);
  EXPECT_EQ(p->GetAchievementsStats().HogTime, 11);
  // Loading selected the current profile's options.
  EXPECT_EQ(g_GameOptions::Instance().GetOptionsMap().count(L"c0ffee"), 1u);

  // Emptying the file first makes the comparison prove that Save rewrote it, rather than leaving
  // the loaded bytes in place.
  Write("saves.xml", "");
  manager->Save();
  EXPECT_EQ(Read("saves.xml"), kOneProfile);
}

TEST_F(ProfileManagerTest, NewProfilesRoundTrip) {
  CProfileManager manager;
  manager.SetSavesFolder(Saves());
  CProfile* first = manager.CreateProfile(L"Ann", false);
  // A name with an accented letter, a CJK character and a character outside the Basic Multilingual
  // Plane checks that wide text survives writing and reading.
  CProfile* second = manager.CreateProfile(L"Bob \u00e9 \u65e5\U0001F600", true);
  // A freshly created profile reports step type -1, unlike the 0 read from the golden file.
  EXPECT_EQ(first->GetStepType(), -1);
  EXPECT_NE(first->GetGUID(), second->GetGUID());
  EXPECT_EQ(manager.GetCurrentProfile(), second);
  // Variables, steps and hard levels are each set twice, to check that the last value wins and
  // that repeats are not stored twice.
  second->SetVariableValue("x", 1);
  second->SetVariableValue("x", 2);
  second->SetComicsStepAvailable("a");
  second->SetComicsStepAvailable("a");
  second->SetLevelStepAvailable("b");
  second->GetAchievementsStats().AddHardLevel(L"h1");
  second->GetAchievementsStats().AddHardLevel(L"h1");
  second->GetAchievementsStats().GameTime = 99;
  manager.Save();
  // find equal to rfind means step a, marked available twice, was written only once.
  EXPECT_EQ(Read("saves.xml").find("<step id=\"a\""), Read("saves.xml").rfind("<step id=\"a\""));

  auto loaded = Reload();
  ASSERT_EQ(loaded->EnumProfiles(), 2u);
  // Profiles reload in creation order, so index 0 is still Ann.
  EXPECT_EQ(loaded->GetProfile(0u)->GetGUID(), first->GetGUID());
  const CProfile* bob = loaded->GetCurrentProfile();
  ASSERT_NE(bob, nullptr);
  EXPECT_EQ(bob->GetName(), L"Bob \u00e9 \u65e5\U0001F600");
  EXPECT_EQ(bob->GetGUID(), second->GetGUID());
  EXPECT_EQ(bob->GetVariableValue("x"), 2);
  // A variable that was never set reads as 0.
  EXPECT_EQ(bob->GetVariableValue("never"), 0);
  EXPECT_TRUE(bob->IsComicsStepAvailable("a"));
  // Steps of one kind do not count as the other kind: a comics step is no level step.
  EXPECT_FALSE(bob->IsLevelStepAvailable("a"));
  EXPECT_TRUE(bob->IsLevelStepAvailable("b"));
  EXPECT_EQ(bob->GetAchievementsStats().EnumHardLevels(), 1);
  EXPECT_EQ(bob->GetAchievementsStats().GameTime, 99);
}

// Three profiles are created with a duplicate name between them; lookups, renames and deletes by
// name reach the first one created, and the index still reaches the later one.
TEST_F(ProfileManagerTest, NamesAlikeActOnTheFirstCreated) {
  CProfileManager manager;
  manager.SetSavesFolder(Saves());
  CProfile* a1 = manager.CreateProfile(L"Al", false);
  CProfile* other = manager.CreateProfile(L"Zed", false);
  CProfile* a2 = manager.CreateProfile(L"Al", true);
  EXPECT_EQ(manager.GetProfile(L"Al"), a1);
  EXPECT_EQ(manager.GetProfile(2u), a2);
  manager.Rename(L"Al", L"Al1");
  EXPECT_EQ(a1->GetName(), L"Al1");
  manager.Rename(L"Al1", L"Al");

  manager.DeleteProfile(L"Al");  // removes a1; a2 was current and shares the name
  // The current profile is cleared even though a2 itself stays in the list.
  EXPECT_EQ(manager.GetCurrentProfile(), nullptr);
  ASSERT_EQ(manager.EnumProfiles(), 2u);
  EXPECT_EQ(manager.GetProfile(0u), other);
  EXPECT_EQ(manager.GetProfile(1u), a2);
  EXPECT_EQ(manager.GetProfile(2u), nullptr);
  EXPECT_EQ(manager.GetProfile(L"nobody"), nullptr);

  // An index equal to the count is past the end and an unknown name matches nothing; neither
  // selects a profile, and deleting an unknown name changes nothing.
  manager.SetCurrentProfile(manager.EnumProfiles());
  manager.SetCurrentProfile(L"nobody");
  manager.DeleteProfile(L"nobody");
  EXPECT_EQ(manager.GetCurrentProfile(), nullptr);

  manager.SetCurrentProfile(1u);
  // Deleting another profile keeps the current one and moves the later profiles down, so a2 goes
  // from index 1 to 0.
  manager.DeleteProfile(L"Zed");
  EXPECT_EQ(manager.GetCurrentProfile(), a2);
  EXPECT_EQ(manager.GetProfile(0u), a2);

  // With the last profile gone, Save writes an empty Profiles element with an empty current name,
  // and a reload has no current profile.
  manager.DeleteProfile(L"Al");
  manager.Save();
  EXPECT_NE(Read("saves.xml").find("<Profiles current_profile_name=\"\" />"), std::string::npos);
  EXPECT_EQ(Reload()->GetCurrentProfile(), nullptr);
}

TEST_F(ProfileManagerTest, CurrentProfileHandsItsGuidToTheOptions) {
  CProfileManager manager;
  manager.SetSavesFolder(Saves());
  CGameOptions& options = g_GameOptions::Instance();
  for (const wchar_t* name : {L"a", L"b", L"c"}) manager.CreateProfile(name, false);
  // Profiles created without being made current apply no options.
  EXPECT_TRUE(m_Applied.volumes.empty());
  options.SetSoundVolume(42);
  // Making d current creates an options entry under its GUID and loads that entry, so the volume
  // 42 set just before is replaced by the entry's default.
  CProfile* fourth = manager.CreateProfile(L"d", true);
  EXPECT_EQ(manager.GetCurrentProfile(), manager.GetProfile(3u));
  ASSERT_EQ(options.GetOptionsMap().count(fourth->GetGUID()), 1u);
  EXPECT_EQ(options.GetSoundVolume(), 0) << "the new entry's defaults became the working options";
  EXPECT_EQ(m_Applied.volumes.size(), 3u);
  // A profile that was never current gets no entry in the options map.
  EXPECT_EQ(options.GetOptionsMap().count(manager.GetProfile(0u)->GetGUID()), 0u);
}

TEST_F(ProfileManagerTest, MissingFileHasNoProfiles) {
  auto manager = Reload();
  EXPECT_EQ(manager->EnumProfiles(), 0u);
  EXPECT_EQ(manager->GetCurrentProfile(), nullptr);
}

TEST_F(ProfileManagerTest, CorruptFileIsKeptAsideBeforeItIsReplaced) {
  Write("saves.xml", "<Profiles><profile name=\"A\"");  // no declaration, cut short
  auto manager = Reload();
  EXPECT_EQ(manager->EnumProfiles(), 0u);
  // The corrupt bytes are set aside only at the next save.
  EXPECT_EQ(Read("saves.xml"), "<Profiles><profile name=\"A\"") << "loading never writes";
  manager->CreateProfile(L"New", true);
  manager->Save();
  EXPECT_EQ(Read("saves.xml.bad"), "<Profiles><profile name=\"A\"");
  EXPECT_EQ(Reload()->EnumProfiles(), 1u);
  // A second corrupt file does not replace the first one set aside.
  Write("saves.xml", "junk");
  // Even a manager with no profiles sets the junk aside when it saves; .bad is taken, so the junk
  // goes to .bad2.
  Reload()->Save();
  EXPECT_EQ(Read("saves.xml.bad"), "<Profiles><profile name=\"A\"");
  EXPECT_EQ(Read("saves.xml.bad2"), "junk");
}

// A file that reads only in part (an end tag lost in an edit hides the players after it; a
// file cut short at a tag ends early) gives what could be read, and is kept aside before the
// next save replaces it: the players it no longer shows are still in that copy.
TEST_F(ProfileManagerTest, FileReadInPartIsKeptAsideBeforeItIsReplaced) {
  const std::string head = std::string(test::kDeclaration) + "<Profiles current_profile_name=\"B\">";
  // In the first case profile A never closes, so B becomes its child and is lost. In the second
  // case the closing Profiles tag is missing.
  const struct {
    const char* what;
    std::string file;
  } cases[] = {
      {"an end tag lost", head + "<profile name=\"A\" guid=\"g1\"><ach_stats/><profile name=\"B\" guid=\"g2\"/></Profiles>"},
      {"cut short at a tag", head + "<profile name=\"A\" guid=\"g1\"><ach_stats/></profile>\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removing .bad each round lets the second case's copy land under .bad again rather than
    // .bad2.
    test::fs::remove(SavesPath("saves.xml.bad"));
    Write("saves.xml", c.file);
    auto manager = Reload();
    ASSERT_EQ(manager->EnumProfiles(), 1u) << "what could be read is used";
    EXPECT_EQ(manager->GetProfile(0u)->GetGUID(), L"g1");
    // The save succeeds, and afterwards the file holds only what could be read, so a reload finds
    // one profile.
    EXPECT_TRUE(manager->Save());
    EXPECT_EQ(Read("saves.xml.bad"), c.file);
    EXPECT_EQ(Reload()->EnumProfiles(), 1u);
  }
}

// A write that fails (the disk takes nothing above 1 KiB) after a damaged file was read leaves
// that file where the next start reads it; the next write that succeeds sets it aside once.
TEST_F(ProfileManagerTest, FailedWriteLeavesAnUnreadableFileInPlace) {
  std::string cut = std::string(test::kDeclaration) + "<Profiles current_profile_name=\"A\"><profile name=\"A\" guid=\"g1\">";
  // Eighty variables push the rewritten file well past the 1 KiB limit set below, so the save
  // cannot fit.
  for (int i = 0; i < 80; ++i) cut += "<var name=\"v" + std::to_string(i) + "\" value=\"1\"/>";
  cut += "</profile><profile name=\"B\" po";  // damaged: cut short after a readable profile
  Write("saves.xml", cut);
  auto manager = Reload();
  // The profile cut short in the middle of an attribute still loads, giving two.
  ASSERT_EQ(manager->EnumProfiles(), 2u);
  // The disk takes no file above 1 KiB: the write fails (EFBIG instead of a signal).
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  // The signal handler and the limit are both restored right after Save, so the reads and saves
  // that follow run without the limit.
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 1024;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool saved = manager->Save();
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);
  EXPECT_FALSE(saved);
  EXPECT_EQ(Read("saves.xml"), cut) << "a failed write leaves the damaged file where the next start reads it";
  EXPECT_EQ(Reload()->EnumProfiles(), 2u);
  // Once the write succeeds, the damaged file is kept aside exactly once.
  EXPECT_TRUE(Reload()->Save());
  EXPECT_EQ(Read("saves.xml.bad"), cut);
  // The absence of .bad2 shows that the failed save left no copy of its own that would push the
  // later one along.
  EXPECT_FALSE(test::fs::exists(SavesPath("saves.xml.bad2")));
}

TEST_F(ProfileManagerTest, MalformedEntriesAreReportedAndReadAsFarAsTheyGo) {
  Write("saves.xml", std::string(test::kDeclaration) +
        "<Profiles current_profile_name=\"P\">"
        "<other/>"
        "<profile name=\"P\" guid=\"..\\..\\evil\" step=\"\" points_count=\"lots\" hints_count=\"99999999999\">"
        "<var name=\"v\"/><step id=\"s\" type=\"Level\"/><step type=\"comics\"/>"
        "<ach_stats><easy><anything id=\"e1\"/><level id=\"e2\"/></easy></ach_stats>"
        "</profile></Profiles>");
  // Stderr is captured around the load alone, so the log holds only what loading reported.
  testing::internal::CaptureStderr();
  auto manager = Reload();
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("child->IsValue(L\"value\"), ProfileManager(302)"), std::string::npos) << log;
  EXPECT_NE(log.find("saves.xml: <profile name=\"P\">: the value points_count=\"lots\" is not a number"),
            std::string::npos)
      << "a value that is no number names its file and its profile\n" << log;
  EXPECT_NE(log.find("(314)"), std::string::npos);
  EXPECT_NE(log.find("(311)"), std::string::npos);
  // The unknown other element is skipped, and the one profile still loads.
  ASSERT_EQ(manager->EnumProfiles(), 1u);
  const CProfile* p = manager->GetProfile(0u);
  EXPECT_TRUE(IsSafeFileGuid(p->GetGUID())) << "a GUID naming a path is replaced by a fresh one";
  // A value that is no number reads as 0, and one too large for int is clamped to 2147483647.
  EXPECT_EQ(p->GetPointsCount(), 0);
  EXPECT_EQ(p->GetHintsCount(), 2147483647);
  // A var without a value reads as 0.
  EXPECT_EQ(p->GetVariableValue("v"), 0);
  // Step types match without regard to case: type Level counts as a level step.
  EXPECT_TRUE(p->IsLevelStepAvailable("s"));
  // A step with no id is kept under the empty id.
  EXPECT_TRUE(p->IsComicsStepAvailable(""));
  // Any child of easy counts as a level, so anything plus level gives 2.
  EXPECT_EQ(p->GetAchievementsStats().EnumEasyLevels(), 2);
  // The save file name is built from the replacement GUID, so no part of the path-like GUID
  // reaches it.
  EXPECT_EQ(p->GetSaveFileName().find(L"evil"), std::wstring::npos);
}

TEST_F(ProfileManagerTest, SaveFileNameIsInTheSavesFolder) {
  CProfile* p = g_ProfileManager::Instance().CreateProfile(L"x", false);
  // The file name is the profile's GUID with .sav appended, placed in the saves folder.
  EXPECT_EQ(p->GetSaveFileName(), tarn::misc::AppendPath(Saves(), p->GetGUID() + L".sav"));
  // The path is joined with backslashes, and the folder Saves() names ends in saves.
  EXPECT_NE(p->GetSaveFileName().find(L"\\saves\\" + p->GetGUID() + L".sav"), std::wstring::npos);
  EXPECT_EQ(CProfile().GetSaveFileName(), L"") << "no GUID, no file";
}

}  // namespace
}  // namespace game
