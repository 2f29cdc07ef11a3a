/*
 * Exercises CFileWatcher in its polling and threaded modes. Polling tests pass in a CManualClock,
 * so a change is only reported once the clock has been advanced. Write gives each version of a
 * file a fixed modification time of its own, so a change does not depend on how fine the file
 * system clock is. Threaded tests wait in real time, but with a limit.
 */
#include "misc/FileWatcher.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/Clock.h"

namespace tarn::misc {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

class FileWatcherTest : public ::testing::Test {
 protected:
  // Every test starts with a.xml holding "one" at time 1000000.
  void SetUp() override {
    m_Dir = fs::temp_directory_path() / ("tarn_watch_" + std::to_string(getpid()));
    fs::create_directories(m_Dir);
    Write("a.xml", "one");
  }
  void TearDown() override {
    // The disable switch is static, so it is reset here; otherwise it would carry into later
    // tests.
    CFileWatcher::SetWatchingDisabled(false);
    fs::remove_all(m_Dir);
  }

  std::wstring Path(const char* name) const { return (m_Dir / name).wstring(); }
  // Writes the file and gives it a modification time of its own, since two writes in
  // a row may share one clock tick of the file system.
  void Write(const char* name, const std::string& text, long seconds = 0) {
    std::ofstream((m_Dir / name).string(), std::ios::binary | std::ios::trunc) << text;
    // Both the access and the modification time are set to 1000000 plus seconds. Tests pass a new
    // seconds value for each write they expect to be noticed.
    const timespec times[2] = {{1000000 + seconds, 0}, {1000000 + seconds, 0}};
    utimensat(AT_FDCWD, (m_Dir / name).c_str(), times, 0);
  }
  // Replaces a.xml by renaming another file over it, keeping size and time the same.
  void ReplaceByRename() {
    // Size and time match the first a.xml, so a watcher that reports this must notice that the
    // file itself was swapped.
    Write("new.xml", "one");
    fs::rename(m_Dir / "new.xml", m_Dir / "a.xml");
  }
  // Threaded watchers report from their own threads. This waits up to ten real seconds, then
  // returns false, so a lost change fails the test instead of hanging it.
  static bool WaitForChange(CFileWatcher& watcher) {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!watcher.IsFilesChanged()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(1ms);
    }
    return true;
  }

  fs::path m_Dir;
};

TEST_F(FileWatcherTest, DisabledSwitchRefusesEveryWatch) {
  CFileWatcher::SetWatchingDisabled(true);
  for (bool threaded : {false, true}) {
    CFileWatcher watcher(threaded, 0);
    // With watching disabled, WatchFile refuses in both modes, and later writes are never
    // reported.
    EXPECT_FALSE(watcher.WatchFile(Path("a.xml"), 0));
    Write("a.xml", "two", 1);
    EXPECT_FALSE(watcher.IsFilesChanged());
  }
}

// A relative path names the file it named when the watch began, wherever the current folder
// goes after.
TEST_F(FileWatcherTest, ARelativeWatchStaysOnItsFileWhenTheCurrentFolderChanges) {
  const fs::path before = fs::current_path();
  for (bool threaded : {false, true}) {
    platform::CManualClock clock(0.0);
    CFileWatcher watcher(threaded, 0, clock, 1ms);
    fs::current_path(m_Dir);
    ASSERT_TRUE(watcher.WatchFile(L"a.xml", 0));
    fs::current_path(m_Dir.parent_path());
    // The same a.xml is rewritten in both passes, so the threaded pass writes "three" at +2 to
    // differ from what the polling pass left.
    Write("a.xml", threaded ? "three" : "two", threaded ? 2 : 1);
    clock.Advance(1.0);
    EXPECT_TRUE(WaitForChange(watcher)) << (threaded ? "threaded" : "polling");
  }
  fs::current_path(before);
}

TEST_F(FileWatcherTest, PollingReportsChangesOnlyAfterTheInterval) {
  platform::CManualClock clock(5000.0);
  CFileWatcher watcher(false, 10000, clock, 1ms);
  ASSERT_TRUE(watcher.WatchFile(Path("a.xml"), 3));
  // Watching the same path again under another id is accepted.
  EXPECT_TRUE(watcher.WatchFile(Path("a.xml"), 4));
  Write("a.xml", "two", 1);
  clock.Advance(10000.0);
  // Advancing exactly the 10000 interval is not enough; one more unit brings the report.
  EXPECT_FALSE(watcher.IsFilesChanged());
  clock.Advance(1.0);
  EXPECT_TRUE(watcher.IsFilesChanged());
  EXPECT_EQ(watcher.GetChangedFiles(), std::vector<std::wstring>{Path("a.xml")});
  watcher.ResetChanges();
  EXPECT_FALSE(watcher.IsFilesChanged());
  ReplaceByRename();
  // The rename is reported with no further advance of the clock.
  EXPECT_TRUE(watcher.IsFilesChanged());
}

TEST_F(FileWatcherTest, PollingNeverReportsAFileMissingWhenWatched) {
  platform::CManualClock clock;
  CFileWatcher watcher(false, 0, clock, 1ms);
  // A file missing when polled watching starts is refused, and its later creation and changes are
  // never reported.
  EXPECT_FALSE(watcher.WatchFile(Path("late.xml"), 0));
  Write("late.xml", "x");
  clock.Advance(100.0);
  Write("late.xml", "xy", 5);
  EXPECT_FALSE(watcher.IsFilesChanged());
}

TEST_F(FileWatcherTest, ThreadsSeeWritesAndRenamesAndCanBeWatchedAgainAfterAClear) {
  CFileWatcher watcher(true, 1000, platform::SteadyClock(), 1ms);
  ASSERT_TRUE(watcher.WatchFile(Path("a.xml"), 0));
  Write("a.xml", "two", 1);
  ASSERT_TRUE(WaitForChange(watcher));
  watcher.ResetChanges();

  // After ClearWatches(false), the same path can be watched again and a rename is still seen.
  watcher.ClearWatches(false);
  ASSERT_TRUE(watcher.WatchFile(Path("a.xml"), 0));
  ReplaceByRename();
  ASSERT_TRUE(WaitForChange(watcher));
  EXPECT_EQ(watcher.GetChangedFiles(), std::vector<std::wstring>{Path("a.xml")});
}

TEST_F(FileWatcherTest, ClearingWithWaitEndsThreadsWithoutWaitingOutTheirSleep) {
  CFileWatcher watcher(true, 1000);
  ASSERT_TRUE(watcher.WatchFile(Path("a.xml"), 0));
  // Unlike polling, threaded mode accepts a missing file.
  ASSERT_TRUE(watcher.WatchFile(Path("missing.xml"), 0));  // its thread ends at once
  // Waiting for the threads must return without sitting out their 1000 interval. Afterwards
  // nothing is reported and watching works again.
  watcher.ClearWatches(true);
  EXPECT_FALSE(watcher.IsFilesChanged());
  EXPECT_TRUE(watcher.WatchFile(Path("a.xml"), 0));
}

}  // namespace tarn::misc
