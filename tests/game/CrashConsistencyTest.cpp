// A game killed in the middle of saving: a child process saves profiles, options, records
// and achievements over and over, one generation number in each, and is killed at random
// moments. After every kill each file loads and holds the previous or the new generation;
// at the end nothing but the files themselves is left in the saves folder.
//
// The count of kills is TARN_CRASH_KILLS (20 by default; tools/crash-saves runs 300).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

#include "Fixture.h"
#include "core/Settings.h"
#include "game/Achievements.h"
#include "game/GameOptions.h"
#include "game/Persistence.h"
#include "game/ProfileManager.h"
#include "game/RecordTable.h"
#include "platform/Switches.h"

namespace game {
namespace {

constexpr wchar_t kProfileName[] = L"crash-test";

// Saves generation after generation from firstGeneration on (only that one when once is
// set), telling the parent through the pipe which one it starts; never returns.
[[noreturn]] void KeepSaving(const std::wstring& folder, const std::wstring& definitions, int firstGeneration,
                             bool once, int report) {
  CGameOptions& options = g_GameOptions::Instance();
  options.SetSavesFolder(folder);
  options.Load();
  CProfileManager& profiles = g_ProfileManager::Instance();
  profiles.SetSavesFolder(folder);
  profiles.Load();
  CRecordTable& records = g_RecordTable::Instance();
  records.SetSavesFolder(folder);
  records.Load();
  g_Achievements::Instance().LoadSettings(definitions);
  profiles.SetCurrentProfile(kProfileName);
  CProfile* profile = profiles.GetCurrentProfile();
  if (!profile || profile->GetName() != kProfileName) profile = profiles.CreateProfile(kProfileName, true);
  profile->SetGameGUID(L"game");
  CProfileAchievements& achievements = g_Achievements::Instance().GetProfileAchievements(*profile);
  for (int generation = firstGeneration;; ++generation) {
    if (write(report, &generation, sizeof generation) != sizeof generation) _exit(2);
    profile->SetPointsCount(generation);
    options.SetDificultyLevel(generation);
    options.UpdateLocalSettings();
    records.Clear();
    records.AddRecord(*profile, generation);
    achievements.AddProgress("count", static_cast<unsigned>(generation - achievements.GetProgress("count")));
    if (!profiles.Save() || !options.Save() || !records.Save()) _exit(3);
    if (once) _exit(0);
  }
}

class CrashConsistencyTest : public test::SavesFolderTest {
 protected:
  static constexpr int kFiles = 4;  // saves.xml, the profile's ".ach", options.xml, records.xml

  void SetUp() override {
    SavesFolderTest::SetUp();
    m_Definitions = tarn::platform::Utf8ToWide((m_Dir / "achievements.xml").string());
    std::ofstream(m_Dir / "achievements.xml", std::ios::binary)
        << test::kDeclaration
        << "<Achievements><ach id=\"count\" max_progress=\"1000000000\" score=\"1\" image=\"\" title=\"\" "
           "description=\"\"/></Achievements>";
  }

  // Starts a saver from firstGeneration and kills it the delay after it starts its first
  // generation; with no delay it saves that one generation and ends. Returns the last
  // generation it started.
  int RunSaver(int firstGeneration, std::chrono::microseconds delay) {
    int pipeFds[2];
    EXPECT_EQ(pipe(pipeFds), 0);
    const pid_t child = fork();
    if (child == 0) {
      close(pipeFds[0]);
      KeepSaving(Saves(), m_Definitions, firstGeneration, delay.count() == 0, pipeFds[1]);
    }
    close(pipeFds[1]);
    int last = -1, generation = 0;
    if (read(pipeFds[0], &generation, sizeof generation) == sizeof generation) last = generation;
    if (delay.count() > 0) {
      std::this_thread::sleep_for(delay);
      kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (delay.count() == 0) EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    if (delay.count() > 0) EXPECT_TRUE(WIFSIGNALED(status)) << "the saver stopped by itself: " << status;
    while (read(pipeFds[0], &generation, sizeof generation) == sizeof generation) last = generation;
    close(pipeFds[0]);
    return last;
  }

  // The generation each file holds (-1 for a file not yet written); every file present
  // must load whole.
  std::array<int, kFiles> ReadGenerations() {
    std::array<int, kFiles> generations{-1, -1, -1, -1};
    tarn::core::CSettings saves, progress, options, records;
    const tarn::core::CSettingsGroup* profile = nullptr;
    if (Load(saves, "saves.xml", L"Profiles")) {
      for (auto* p = saves.GetFirstChild().GetFirstChildRef(); p; p = p->GetNextSiblingRef())
        if (p->GetValue(L"name") == kProfileName) profile = p;
      if (!profile) ADD_FAILURE() << "saves.xml lost the profile";
    }
    if (!profile) return generations;
    generations[0] = GetIntValue(*profile, L"points_count");
    const std::wstring guid = profile->GetValue(L"guid");
    if (Load(progress, tarn::platform::WideToUtf8(guid) + ".ach", L"Achievements"))
      generations[1] = GetIntValue(progress.GetFirstChild().GetChild(L"ach"), L"progress");
    if (Load(options, "options.xml", L"Options")) {
      const auto& all = options.GetFirstChild().GetChild(L"Profiles_Options");
      for (auto* p = all.GetFirstChildRef(); p; p = p->GetNextSiblingRef()) {
        if (p->GetValue(L"guid") != guid) continue;
        for (auto* option = p->GetFirstChildRef(); option; option = option->GetNextSiblingRef())
          if (option->GetValue(L"id") == L"dificulty_level") generations[2] = GetIntValue(*option, L"value");
      }
    }
    if (Load(records, "records.xml", L"Records"))
      generations[3] = GetIntValue(records.GetFirstChild().GetChild(L"record"), L"score");
    return generations;
  }

  bool Load(tarn::core::CSettings& tree, const std::string& name, const wchar_t* root) {
    const LoadResult result =
        LoadSettingsFile(tree, tarn::platform::Utf8ToWide(SavesPath(name).string()), root);
    EXPECT_NE(result, LoadResult::Unreadable) << name << " is torn:\n" << Read(name);
    return result == LoadResult::Loaded;
  }

  // Names in the saves folder that are not the four files.
  std::vector<std::string> Leftovers(const std::string& guid) {
    std::vector<std::string> names;
    for (const std::string& name : Files()) {
      if (name != "saves.xml" && name != "options.xml" && name != "records.xml" && name != guid + ".ach")
        names.push_back(name);
    }
    return names;
  }

  std::wstring m_Definitions;
};

TEST_F(CrashConsistencyTest, EveryKillLeavesThePreviousOrTheNewFiles) {
  const char* requested = tarn::platform::ReadSwitch(tarn::platform::Switch::CrashKills);
  const int kills = requested ? std::atoi(requested) : 20;
  std::mt19937 random(18);
  std::uniform_int_distribution<int> delay(0, 80000);
  std::array<int, kFiles> held{-1, -1, -1, -1};
  int next = 1;
  for (int kill = 0; kill < kills; ++kill) {
    const int last = RunSaver(next, std::chrono::microseconds(1 + delay(random)));
    ASSERT_EQ(last >= next, true) << "the saver never started";
    const std::array<int, kFiles> now = ReadGenerations();
    const bool started = last >= next;
    for (int file = 0; file < kFiles; ++file) {
      const bool previous = now[file] == held[file] || (started && now[file] == last - 1 && last - 1 >= next);
      const bool fresh = started && now[file] == last;
      EXPECT_TRUE(previous || fresh) << "kill " << kill << ", file " << file << " holds " << now[file]
                                     << "; before it held " << held[file] << ", generations " << next << "-"
                                     << last << " were started";
    }
    held = now;
    if (last >= next) next = last + 1;
  }
  // One save by a saver that runs to its end clears what the killed ones left.
  RunSaver(next, std::chrono::microseconds(0));
  tarn::core::CSettings saves;
  ASSERT_TRUE(Load(saves, "saves.xml", L"Profiles"));
  std::string guid;
  for (auto* p = saves.GetFirstChild().GetFirstChildRef(); p; p = p->GetNextSiblingRef())
    if (p->GetValue(L"name") == kProfileName) guid = tarn::platform::WideToUtf8(p->GetValue(L"guid"));
  EXPECT_EQ(Leftovers(guid), std::vector<std::string>());
  const std::array<int, kFiles> last = ReadGenerations();
  for (int file = 0; file < kFiles; ++file) EXPECT_EQ(last[file], next) << "file " << file;
}

}  // namespace
}  // namespace game
