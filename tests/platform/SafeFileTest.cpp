#include "platform/SafeFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "platform/Text.h"

namespace tarn::platform {
namespace fs = std::filesystem;

class SafeFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Root = fs::temp_directory_path() / ("tarn_safefile_" + std::to_string(getpid()));
    fs::create_directories(m_Root);
  }
  void TearDown() override { fs::remove_all(m_Root); }

  std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::size_t FileCount() {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(m_Root), {}));
  }

  fs::path m_Root;
};

TEST_F(SafeFileTest, ReplacesWholeFileAndKeepsPermissions) {
  const fs::path target = m_Root / "options.xml";
  std::ofstream(target) << "old contents that are longer";
  chmod(target.c_str(), 0640);
  EXPECT_TRUE(WriteOsFileSafely(target, "new"));
  EXPECT_EQ(Read(target), "new");
  struct stat info {};
  ASSERT_EQ(stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  EXPECT_EQ(FileCount(), 1u);  // no temporary file left
}

TEST_F(SafeFileTest, FailedWriteLeavesOldFileWhole) {
  const fs::path target = m_Root / "save.xml";
  std::ofstream(target) << "precious";
  // A file size limit makes the write fail part way, as a full disk would.
  std::signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  small.rlim_cur = 16;
  setrlimit(RLIMIT_FSIZE, &small);
  const bool written = WriteOsFileSafely(target, std::string(4096, 'x'));
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_FALSE(written);
  EXPECT_EQ(Read(target), "precious");
  EXPECT_EQ(FileCount(), 1u);
}

// A file that may not be written is refused as opening it would be, and stays as it was.
TEST_F(SafeFileTest, ReadOnlyTargetIsRefusedAndKept) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
  const fs::path target = m_Root / "kept.xml";
  std::ofstream(target) << "precious";
  chmod(target.c_str(), 0444);
  EXPECT_FALSE(WriteOsFileSafely(target, "new"));
  EXPECT_EQ(Read(target), "precious");
  EXPECT_EQ(FileCount(), 1u);
}

TEST_F(SafeFileTest, MissingFolderFailsAndUncommittedFileIsDropped) {
  EXPECT_FALSE(WriteOsFileSafely(m_Root / "missing" / "x", "data"));
  {
    SafeFile file(m_Root / "never");
    EXPECT_TRUE(file.Write("abc"));
  }
  EXPECT_EQ(FileCount(), 0u);
  EXPECT_TRUE(WriteFileSafely(Utf8ToWide(m_Root.string()) + L"\\Wide\u00e9", ""));
  EXPECT_TRUE(fs::exists(m_Root / "Wide\xC3\xA9"));
}

// A writer killed before its rename leaves its temporary file; the next save into the
// folder removes it, and leaves alone what a running writer or someone else put there.
TEST_F(SafeFileTest, TemporariesOfEndedWritersAreRemovedByTheNextSave) {
  const fs::path saves = m_Root / "saves";
  fs::create_directories(saves);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SafeFile file(saves / "saves.xml");
    file.Write("half written");
    _exit(0);  // as if killed: no destructor removes the temporary file
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  const std::string running = ".records.xml.tmp" + std::to_string(getpid()) + "-7-0";
  const std::vector<std::string> foreign = {running, ".notes.tmp", "saves.xml.tmp1-0-0", ".a.tmp1-x-0"};
  for (const std::string& name : foreign) std::ofstream(saves / name) << "kept";
  ASSERT_EQ(std::distance(fs::directory_iterator(saves), {}), 5);

  EXPECT_TRUE(WriteOsFileSafely(saves / "options.xml", "new"));
  std::set<std::string> left;
  for (const auto& entry : fs::directory_iterator(saves)) left.insert(entry.path().filename());
  std::set<std::string> expected(foreign.begin(), foreign.end());
  expected.insert("options.xml");
  EXPECT_EQ(left, expected);
}

}  // namespace tarn::platform
