#include "misc/FileUtils.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "misc/MappedFileSystem.h"

namespace tarn::misc {
namespace fs = std::filesystem;

class FileUtilsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Old = fs::current_path();
    m_Root = fs::temp_directory_path() / ("tarn_files_" + std::to_string(getpid()));
    fs::create_directories(m_Root / "work" / "saves");
    fs::current_path(m_Root / "work");
  }
  void TearDown() override {
    fs::current_path(m_Old);
    fs::remove_all(m_Root);
  }
  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  fs::path m_Old, m_Root;
};

TEST_F(FileUtilsTest, WriteFileBytes) {
  // Wide: byte-order mark, then UTF-16LE; missing folders are made.
  EXPECT_TRUE(WriteFile(L"new\\deep\\w.txt", L"A\u00e9\U0001F600", false, true));
  EXPECT_EQ(Read("new/deep/w.txt"), std::string("\xFF\xFE" "A\0\xE9\0\x3D\xD8\x00\xDE", 10));
  EXPECT_TRUE(WriteFile(L"new\\deep\\w.txt", L"B", true, true));  // no mark when appending
  EXPECT_EQ(Read("new/deep/w.txt").substr(10), std::string("B\0", 2));
  // Narrow: UTF-8 with a carriage return before each line feed.
  EXPECT_TRUE(WriteFile(L"Saves\\n.txt", L"a\nb\u00e9\n", false, false));  // lands in saves/
  EXPECT_EQ(Read("saves/n.txt"), "a\r\nb\xC3\xA9\r\n");
  EXPECT_TRUE(WriteFile(L"saves\\n.txt", L"c", true, false));
  EXPECT_EQ(Read("saves/n.txt"), "a\r\nb\xC3\xA9\r\nc");
  EXPECT_TRUE(WriteFile(L"saves\\raw.bin", "x\0y", 3, false));
  EXPECT_EQ(Read("saves/raw.bin"), std::string("x\0y", 3));
  // A folder where the file should be: the write fails and says so.
  EXPECT_FALSE(WriteFile(L"saves", L"text", false, false));
  EXPECT_FALSE(WriteFile(L"saves", "x", 1, true));
  EXPECT_TRUE(fs::is_directory("saves"));
}

// An editor saves a picture over the one the game is reading: the reader keeps the bytes it
// took, where reading a mapping past the file's new end would end the program.
TEST_F(FileUtilsTest, LooseFileWrittenOverWhileOpenKeepsItsBytes) {
  const std::string bytes(100000, 'p');
  Put("picture.png", bytes);
  CMappedFile file;
  ASSERT_TRUE(CMappedFileSystem::Open(L"picture.png", file));
  Put("picture.png", "");
  ASSERT_EQ(file.GetSize(), bytes.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.GetData()), file.GetSize()), bytes);
  Put("empty.png", "");
  EXPECT_TRUE(CMappedFileSystem::Open(L"empty.png", file));
  EXPECT_EQ(file.GetData(), nullptr);
  EXPECT_EQ(file.GetSize(), 0u);
  EXPECT_FALSE(CMappedFileSystem::Open(L"missing.png", file));
  EXPECT_EQ(CMappedFileSystem::Map(L"work", file), ENOENT);
  EXPECT_EQ(CMappedFileSystem::Map(L"saves", file), EISDIR);
}

TEST_F(FileUtilsTest, CrcOfFiles) {
  Put("abc", "abc");
  Put("empty", "");
  EXPECT_EQ(static_cast<std::uint32_t>(CalcFileCRC(L"abc")), 0xCA6598D0u);
  EXPECT_EQ(CalcFileCRC(L"empty"), 0);
  EXPECT_EQ(CalcFileCRC(L"missing"), -1);
  // A device reads for ever and has no size: its CRC is that of no bytes, as the size says.
  EXPECT_EQ(CalcFileCRC(L"/dev/zero"), 0);
}

TEST_F(FileUtilsTest, CompressRoundTripsAndSurvivesSameFile) {
  std::string data;
  for (int i = 0; i < 100000; ++i) data += static_cast<char>(i * 7 % 251);
  Put("data.bin", data);
  ASSERT_TRUE(Compress(L"data.bin", L"data.gz"));
  EXPECT_EQ(Read("data.gz").substr(0, 2), "\x1F\x8B");
  ASSERT_TRUE(Uncompress(L"data.gz", L"back.bin"));
  EXPECT_EQ(Read("back.bin"), data);

  ASSERT_TRUE(Compress(L"data.bin", L"data.bin"));  // source and destination the same
  ASSERT_TRUE(Uncompress(L"data.bin", L"data.bin"));
  EXPECT_EQ(Read("data.bin"), data);

  Put("plain.txt", "not gzip");  // transparent reading copies it
  ASSERT_TRUE(Uncompress(L"plain.txt", L"copy.txt"));
  EXPECT_EQ(Read("copy.txt"), "not gzip");

  const std::string gz = Read("data.gz");
  Put("cut.gz", gz.substr(0, gz.size() / 2));
  Put("target", "kept");
  EXPECT_FALSE(Uncompress(L"cut.gz", L"target"));  // a truncated stream fails...
  EXPECT_EQ(Read("target"), "kept");                // ...and leaves the old file whole
  EXPECT_FALSE(Compress(L"missing", L"target"));
  EXPECT_FALSE(Uncompress(L"missing", L"target"));
  EXPECT_FALSE(Compress(L"data.bin", L"no\\such\\folder.gz"));
  EXPECT_EQ(Read("target"), "kept");
}

TEST_F(FileUtilsTest, DeleteRefusesWorkingFolderAndNeverFollowsLinks) {
  for (const wchar_t* refused : {L"", L"/", L".", L"..", L"saves\\..", L"saves/../..", L"./"})
    EXPECT_FALSE(ShDeleteFile(refused)) << refused;
  EXPECT_FALSE(ShDeleteFile(fs::current_path().wstring()));
  EXPECT_TRUE(fs::is_directory("saves"));

  // A link inside a deleted folder goes, its target stays.
  fs::create_directories(m_Root / "outside");
  Put(m_Root / "outside" / "keep.txt", "keep");
  fs::create_directories("saves/profile");
  Put("saves/profile/p.xml", "p");
  fs::create_directory_symlink(m_Root / "outside", "saves/profile/link");
  fs::create_directory_symlink(m_Root / "work", "saves/self");
  EXPECT_TRUE(ShDeleteFile(L"Saves\\Profile"));
  EXPECT_FALSE(fs::exists("saves/profile"));
  EXPECT_EQ(Read(m_Root / "outside" / "keep.txt"), "keep");
  EXPECT_TRUE(ShDeleteFile(L"saves\\self"));  // the link, not the working folder
  EXPECT_TRUE(fs::is_directory(m_Root / "work" / "saves"));

  Put("saves/one.txt", "1");
  EXPECT_TRUE(ShDeleteFile(L"saves\\one.txt"));
  EXPECT_FALSE(fs::exists("saves/one.txt"));
  EXPECT_FALSE(ShDeleteFile(L"saves\\one.txt"));
  EXPECT_FALSE(ShDeleteFile(L"nowhere\\x"));
}

TEST_F(FileUtilsTest, PathsJoinAndExist) {
  const struct {
    const wchar_t* folder;
    const wchar_t* relative;
    const wchar_t* joined;
  } cases[] = {
      {L"saves", L"x.xml", L"saves\\x.xml"},
      {L"saves\\", L"x.xml", L"saves\\x.xml"},
      {L"saves", L"\\x.xml", L"saves\\x.xml"},
      {L"a\\b", L"..\\c", L"a\\c"},
      {L"a", L".\\b\\", L"a\\b\\"},
      {L"\\a", L"..\\..\\b", L"\\b"},
      {L"", L"x", L"x"},
  };
  for (const auto& c : cases) EXPECT_EQ(AppendPath(c.folder, c.relative), c.joined) << c.joined;
  EXPECT_TRUE(CheckExistPath(L"SAVES"));
  EXPECT_FALSE(CheckExistPath(L"saves\\none"));
}

}  // namespace tarn::misc
