#include "platform/SafeFile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>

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

}  // namespace tarn::platform
