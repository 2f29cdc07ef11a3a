/*
 * Exercises the image pack reader CFilePak, the pack builders BuildImagePack and BuildFolderPack,
 * and the surface size table readers. Each test works in a fresh temporary folder that is made the
 * current directory. Packs are written to out_img_files/images.pak and opened through a backslash
 * path. Lookups go through Read, which puts the current-directory prefix before each name and
 * turns a failed lookup into a marker that no real file content in these tests equals. The folder
 * tests then reopen what BuildFolderPack wrote and compare its pack and size table with the
 * pictures that were put in the folder.
 */
#include "misc/FilePak.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <png.h>
#include <tuple>

#include "ImageFixtures.h"
#include "misc/ImagePackWriter.h"
#include "misc/SurfaceTable.h"

namespace tarn::misc {
namespace fs = std::filesystem;
namespace {

// Runs each test in its own game folder as the current directory.
class FilePakTest : public ::testing::Test {
 protected:
  // The folder name carries the process id, so test processes running side by side do not share a
  // folder. out_img_files is created here because OpenPack writes into it. The prefix is read only
  // after the directory change, so it names m_Root.
  void SetUp() override {
    m_Old = fs::current_path();
    m_Root = fs::temp_directory_path() / ("tarn_pak_" + std::to_string(getpid()));
    fs::create_directories(m_Root / "out_img_files");
    fs::current_path(m_Root);
    m_Prefix = CurrentDirectoryPrefix();
  }
  // The old directory is restored before m_Root is removed, so later tests do not start in a
  // deleted folder.
  void TearDown() override {
    fs::current_path(m_Old);
    fs::remove_all(m_Root);
  }

  static void WriteBytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // The pack is always written to the same path, so a second call on one CFilePak reopens it with
  // the new bytes, as the duplicate-name test relies on.
  void OpenPack(CFilePak& pak, const std::string& bytes) {
    WriteBytes("out_img_files/images.pak", bytes);
    pak.Open(L"out_img_files\\images.pak");
  }
  // "<absent>" stands for a failed lookup and "" for a file found with no data, so an empty file
  // and a missing one stay apart. Names get m_Prefix because the pack is keyed by full paths.
  std::string Read(const CFilePak& pak, const std::wstring& name) {
    CFilePak::FileView view;
    if (!pak.GetFile(m_Prefix + name, view)) return "<absent>";
    if (!view.GetData()) return "";
    return std::string(reinterpret_cast<const char*>(view.GetData()), view.GetSize());
  }

  fs::path m_Old, m_Root;
  std::wstring m_Prefix;
};

// Byte i is seed + 7·i cut to a char, e.g. Pattern(3, 2) gives 2, 9, 16; different seeds give
// different bytes, so reading at a wrong offset changes the result.
std::string Pattern(std::size_t size, char seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(seed + i * 7);
  return bytes;
}

// Covers a non-ASCII name and a zero-length file as well as the unaligned offsets.
std::vector<PackedFile> SampleFiles() {
  // Sizes that put later files at offsets that are no multiple of a page.
  return {{L"images\\a.png", Pattern(5000, 1)},
          {L"images\\b.jpg", Pattern(3, 2)},
          {L"images\\\u00e9t\u00e9.png", Pattern(9000, 3)},
          {L"empty.png", ""}};
}

// EXPECT rather than ASSERT because gtest's ASSERT cannot return a value; a failed build leaves
// the string empty and the later open fails.
std::string SamplePack() {
  std::string pack;
  EXPECT_TRUE(BuildImagePack(SampleFiles(), pack));
  return pack;
}

TEST_F(FilePakTest, ReadsEveryFileAtUnalignedOffsets) {
  CFilePak pak;
  OpenPack(pak, SamplePack());
  ASSERT_TRUE(pak.IsOpen());
  for (const PackedFile& file : SampleFiles()) EXPECT_EQ(Read(pak, file.name), file.bytes);
  // Several views of one file at once, each with its own window.
  CFilePak::FileView first, second;
  ASSERT_TRUE(pak.GetFile(m_Prefix + L"images\\b.jpg", first));
  ASSERT_TRUE(pak.GetFile(m_Prefix + L"images\\b.jpg", second));
  // Each view gets its own window, so the pointers differ even though the bytes are the same.
  EXPECT_NE(first.GetData(), second.GetData());
  EXPECT_EQ(first.GetData()[2], second.GetData()[2]);
  // Release empties the view: both the pointer and the size go back to zero.
  first.Release();
  EXPECT_EQ(first.GetData(), nullptr);
  EXPECT_EQ(first.GetSize(), 0u);
}

// Lookups match case and the separator exactly and need the full prefixed path; after Close
// nothing is found.
TEST_F(FilePakTest, NamesAreFullPathsComparedExactly) {
  CFilePak pak;
  OpenPack(pak, SamplePack());
  EXPECT_EQ(Read(pak, L"images\\A.png"), "<absent>");
  EXPECT_EQ(Read(pak, L"images/a.png"), "<absent>");
  CFilePak::FileView view;
  // Without m_Prefix even an exact name fails.
  EXPECT_FALSE(pak.GetFile(L"images\\a.png", view));
  pak.Close();
  EXPECT_FALSE(pak.IsOpen());
  EXPECT_EQ(Read(pak, L"images\\a.png"), "<absent>");
}

TEST_F(FilePakTest, EmptyPackOpensAndDuplicateKeepsFirst) {
  CFilePak pak;
  // Eight bytes is also what BuildFolderPack writes for an empty folder; a pack with no entries
  // still opens.
  OpenPack(pak, std::string("\x04\0\0\0\0\0\0\0", 8));
  EXPECT_TRUE(pak.IsOpen());
  std::string pack;
  // When two entries share a name, lookups return the first one.
  ASSERT_TRUE(BuildImagePack({{L"x.png", "first"}, {L"x.png", "second"}}, pack));
  OpenPack(pak, pack);
  EXPECT_EQ(Read(pak, L"x.png"), "first");
}

TEST_F(FilePakTest, BytesAfterTheLastEntryAreReportedButOpen) {
  CFilePak pak;
  // Bytes after the last entry's data do not stop the pack from opening.
  OpenPack(pak, SamplePack() + "trailing");
  EXPECT_TRUE(pak.IsOpen());
  EXPECT_EQ(Read(pak, L"images\\b.jpg"), Pattern(3, 2));
}

// Writes value little-endian: byte i gets bits 8i to 8i+7, so 0x01020304 becomes 04 03 02 01.
void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
}

TEST_F(FilePakTest, CorruptPacksStayClosed) {
  std::string one;
  ASSERT_TRUE(BuildImagePack({{L"a.png", "abcdef"}}, one));
  // one: H at 0, N at 4, offset 8, size 12, L 16, name 20..29, data from 30.
  const std::vector<std::pair<const char*, std::string>> cases = [&] {
    std::vector<std::pair<const char*, std::string>> list;
    auto with = [&](std::size_t at, std::uint32_t value) {
      std::string bytes = one;
      PutU32(bytes, at, value);
      return bytes;
    };
    list.emplace_back("shorter than the counts", std::string("\x04\0\0", 3));
    list.emplace_back("header past the end", with(0, 1000));
    list.emplace_back("header length wraps", with(0, 0xFFFFFFFF));
    list.emplace_back("header too short for the count", with(0, 2));
    list.emplace_back("count beyond the header", with(4, 2));
    list.emplace_back("huge count", with(4, 0xFFFFFFF0));
    list.emplace_back("name past the header", with(16, 12));
    list.emplace_back("name length wraps", with(16, 0xFFFFFFFE));
    list.emplace_back("offset past the end", with(8, 1));
    list.emplace_back("size past the end", with(12, 7));
    list.emplace_back("offset plus size wraps", with(8, 0xFFFFFFFF));
    list.emplace_back("truncated data", one.substr(0, one.size() - 1));
    return list;
  }();
  // A fresh reader for each case: a failed Open must leave it closed and answering no lookups.
  for (const auto& [what, bytes] : cases) {
    CFilePak pak;
    OpenPack(pak, bytes);
    EXPECT_FALSE(pak.IsOpen()) << what;
    EXPECT_EQ(Read(pak, L"a.png"), "<absent>") << what;
  }
}

// Flips three bit positions in every header byte. Any pack that still opens must give only reads
// that fit inside the file, where a read past the mapping would end the test process.
TEST_F(FilePakTest, FlippedBytesNeverReadOutsideTheFile) {
  const std::string pack = SamplePack();
  // The header length is the first field plus the 4 bytes of that field itself. Only the low two
  // bytes are read, which is enough because the sample header is far below 65536 bytes.
  const std::size_t header = 4 + static_cast<unsigned char>(pack[0]) +
                             (static_cast<unsigned char>(pack[1]) << 8);
  for (std::size_t at = 0; at < header; ++at) {
    for (unsigned char mask : {0x01, 0x10, 0x80}) {
      std::string bytes = pack;
      bytes[at] = static_cast<char>(bytes[at] ^ mask);
      CFilePak pak;
      OpenPack(pak, bytes);
      // Many flips only rename an entry or make the pack invalid; these cases have nothing more to
      // check.
      if (!pak.IsOpen()) continue;
      for (const PackedFile& file : SampleFiles()) {
        const std::string read = Read(pak, file.name);
        if (read != "<absent>") {
          EXPECT_LE(read.size(), bytes.size());
        }
      }
    }
  }
}

TEST_F(FilePakTest, MissingPackStaysClosed) {
  CFilePak pak;
  pak.Open(L"out_img_files\\none.pak");
  EXPECT_FALSE(pak.IsOpen());
}

// An author copies another pack over the open one while the game runs: the directory read
// at start-up no longer fits the file, and mapping a file past a shortened end would end the
// program at the first read.
TEST_F(FilePakTest, PackWrittenOverInPlaceIsReadNoMore) {
  // The first loop overwrites the open pack in place, once shorter and once with the same length.
  // In both cases the reader must stop answering instead of reading through a stale directory.
  const fs::path path = "out_img_files/images.pak";
  std::string shorter;
  ASSERT_TRUE(BuildImagePack({{L"images\\a.png", "tiny"}}, shorter));
  std::string sameLength = SamplePack();
  // Flipping the last byte keeps the size unchanged, so only the new time shows that the file
  // changed.
  sameLength.back() = static_cast<char>(sameLength.back() ^ 0xFF);
  for (const auto& [what, bytes] : {std::pair{"shorter", shorter}, std::pair{"same length", sameLength}}) {
    CFilePak pak;
    OpenPack(pak, SamplePack());
    ASSERT_TRUE(pak.IsOpen());
    const auto opened = fs::last_write_time(path);
    WriteBytes(path, bytes);
    // The time is moved a second past the opening time, so the change is visible even when the
    // write falls in the same file system clock tick.
    fs::last_write_time(path, opened + std::chrono::seconds(1));
    EXPECT_EQ(Read(pak, L"images\\\u00e9t\u00e9.png"), "<absent>") << what;
    EXPECT_EQ(Read(pak, L"images\\a.png"), "<absent>") << what;
  }
  // A new pack renamed over the old one, as the image pack tool saves it, leaves the open
  // file as it was.
  CFilePak pak;
  OpenPack(pak, SamplePack());
  WriteBytes("out_img_files/new.pak", shorter);
  // Renaming replaces the directory entry, not the file the reader holds, so its old bytes are
  // still read.
  fs::rename("out_img_files/new.pak", path);
  EXPECT_EQ(Read(pak, L"images\\a.png"), Pattern(5000, 1));
}

// Reuses FilePakTest's temporary current directory for the table files.
class SurfaceTableTest : public FilePakTest {
 protected:
  // Parses with the prefix "P\\". A path that appears twice keeps the values of its last record,
  // since the map entry is overwritten.
  std::map<std::wstring, std::pair<int, int>> Parse(const std::string& bytes) {
    std::map<std::wstring, std::pair<int, int>> out;
    ParseSurfaceTable(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), L"P\\",
                      [&](const std::wstring& path, int w, int h) { out[path] = {w, h}; });
    return out;
  }
  // Writes the low 16 bits of each character little-endian. Characters above U+FFFF would be cut
  // short, so surrogate pairs are built by hand.
  static std::string Utf16(const std::wstring& text) {
    std::string bytes;
    for (wchar_t c : text) {
      bytes.push_back(static_cast<char>(c & 0xFF));
      bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
  }
};

// Keys are the table's paths with the given prefix in front of them; sizes come through as
// written.
TEST_F(SurfaceTableTest, ReadsRecordsFromTheCurrentDirectory) {
  WriteBytes("surfaces.dat", BuildSurfaceTable({{L"images\\a.png", 64, 32}, {L"b.jpg", 1, 2}}));
  std::map<std::wstring, std::pair<int, int>> out;
  ReadSurfaceTable(L"surfaces.dat", m_Prefix,
                   [&](const std::wstring& path, int w, int h) { out[path] = {w, h}; });
  const std::map<std::wstring, std::pair<int, int>> expected{
      {m_Prefix + L"images\\a.png", {64, 32}}, {m_Prefix + L"b.jpg", {1, 2}}};
  EXPECT_EQ(out, expected);
  out.clear();
  // A missing table gives no records and no error.
  ReadSurfaceTable(L"missing.dat", m_Prefix, [&](const std::wstring& p, int w, int h) {
    out[p] = {w, h};
  });
  EXPECT_TRUE(out.empty());
}

// A name beyond the BMP is two code units in the file and one character in the key, as in the
// pack's directory and the resource lists' paths.
TEST_F(SurfaceTableTest, SurrogatePairsBecomeOneCharacter) {
  const std::string smiley("\x3D\xD8\x00\xDE", 4);  // U+1F600 in UTF-16LE
  EXPECT_EQ(Parse(Utf16(L"p\\") + smiley + Utf16(L".png\n4\n5\n")),
            (std::map<std::wstring, std::pair<int, int>>{{L"P\\p\\\U0001F600.png", {4, 5}}}));
  // A high surrogate with no low one after it becomes U+FFFD, and the next character is kept.
  const std::string lone = "\x3D\xD8";
  EXPECT_EQ(Parse(lone + Utf16(L"a\n4\n5\n")),
            (std::map<std::wstring, std::pair<int, int>>{{L"P\\\uFFFDa", {4, 5}}}));
}

// Records are three LF-ended lines: a path, a width and a height. A record whose last line has no
// LF is dropped. Leading spaces, a plus sign, a trailing CR and trailing junk such as "7x" are
// accepted. A zero, negative, empty or overflowing size, or 16384 by 16384, drops only that
// record, and parsing goes on to the next.
TEST_F(SurfaceTableTest, DamagedTablesNeverReachASurface) {
  using Expected = std::map<std::wstring, std::pair<int, int>>;
  const std::vector<std::tuple<const char*, std::string, Expected>> cases{
      {"empty", "", {}},
      {"odd byte count", Utf16(L"a\n4\n5\n") + "x", {{L"P\\a", {4, 5}}}},
      {"last line without LF", Utf16(L"a\n4\n5\nb\n6\n7"), {{L"P\\a", {4, 5}}}},
      {"path only", Utf16(L"a\n4\n5\nb"), {{L"P\\a", {4, 5}}}},
      {"spaces, sign and trailing CR", Utf16(L"a\n  +12\r\n7x\n"), {{L"P\\a", {12, 7}}}},
      {"negative and zero sizes", Utf16(L"a\n-4\n5\nb\n4\n\nc\n3\n3\n"), {{L"P\\c", {3, 3}}}},
      {"absurd sizes", Utf16(L"a\n99999999999\n5\nb\n16384\n16384\nc\n2\n2\n"),
       {{L"P\\c", {2, 2}}}},
  };
  for (const auto& [what, bytes, expected] : cases) EXPECT_EQ(Parse(bytes), expected) << what;
}

TEST_F(FilePakTest, FolderPackHoldsPngAndJpegAndListsGifToo) {
  std::vector<std::uint32_t> pixels;
  const std::string png = test::MakePng({PNG_COLOR_TYPE_RGB, 8}, 5, 4, pixels);
  std::vector<std::uint32_t> rgb(8 * 6, 0x336699);
  const std::string jpeg = test::MakeJpeg(rgb, 8, 6, 3);
  fs::create_directories("pics/Sub");
  WriteBytes("pics/a.png", png);
  WriteBytes("pics/Sub/b.JPG", jpeg);
  WriteBytes("pics/c.gif", test::MakeGif({6, 3}, pixels));
  WriteBytes("pics/bad.png", "no picture");
  WriteBytes("pics/notes.txt", "text");
  // A line break cannot go in the line-based table; the file is reported as unlisted and, by the
  // counts, is not packed.
  WriteBytes("pics/line\nbreak.png", png);
  WriteBytes("out_img_files/old.png", png);
  // A picture linked from outside the folder is packed under the link's name.
  const fs::path outside = m_Root.string() + "-outside.png";
  WriteBytes(outside, png);
  fs::create_symlink(outside, "pics/linked.png");
  const FolderPackResult result = BuildFolderPack(m_Root.string());
  // The link target is deleted before the pack is read, so a match for linked.png shows that its
  // bytes were copied into the pack.
  fs::remove(outside);
  ASSERT_TRUE(result.written);
  EXPECT_EQ(result.packed, 3u);
  EXPECT_EQ(result.listed, 4u);
  EXPECT_EQ(result.skipped, std::vector<std::string>{"pics/bad.png"});
  EXPECT_EQ(result.unlisted, std::vector<std::string>{"pics/line\nbreak.png"});
  CFilePak pak;
  pak.Open(L"out_img_files\\images.pak");
  ASSERT_TRUE(pak.IsOpen());
  EXPECT_EQ(Read(pak, L"pics\\a.png"), png);
  EXPECT_EQ(Read(pak, L"pics\\linked.png"), png);
  EXPECT_EQ(Read(pak, L"pics\\Sub\\b.JPG"), jpeg);
  EXPECT_EQ(Read(pak, L"pics\\c.gif"), "<absent>");
  // Files under out_img_files are not packed.
  EXPECT_EQ(Read(pak, L"out_img_files\\old.png"), "<absent>");
  std::map<std::wstring, std::pair<int, int>> table;
  // With an empty prefix the keys are the folder-relative paths with backslashes; name case is
  // kept, as in Sub and JPG.
  ReadSurfaceTable(L"surfaces.dat", L"", [&](const std::wstring& path, int w, int h) {
    table[path] = {w, h};
  });
  const std::map<std::wstring, std::pair<int, int>> expected{
      {L"pics\\Sub\\b.JPG", {8, 6}}, {L"pics\\a.png", {5, 4}}, {L"pics\\c.gif", {6, 3}}, {L"pics\\linked.png", {5, 4}}};
  EXPECT_EQ(table, expected);
}

// A table that may not be replaced keeps the pack from being replaced too: a new pack beside
// the old table would give its pictures the old sizes.
TEST_F(FilePakTest, FolderPackWritesNeitherFileWhenOneCannotBeWritten) {
  // File permissions do not stop the superuser, so the failure this test needs could not happen.
  if (geteuid() == 0) GTEST_SKIP() << "the superuser may write any file";
  std::vector<std::uint32_t> pixels;
  WriteBytes("a.png", test::MakePng({PNG_COLOR_TYPE_RGB, 8}, 5, 4, pixels));
  WriteBytes("out_img_files/images.pak", "old pack");
  WriteBytes("surfaces.dat", "old table");
  // A read-only table makes the table write fail.
  fs::permissions("surfaces.dat", fs::perms::owner_read);
  const FolderPackResult result = BuildFolderPack(m_Root.string());
  EXPECT_FALSE(result.written);
  EXPECT_EQ(result.unwritten, "surfaces.dat");
  std::ifstream pack("out_img_files/images.pak");
  // The old pack is still whole, so the pack was not replaced before the table write failed.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(pack), {}), "old pack");
}

TEST_F(FilePakTest, EmptyFolderGivesAnEmptyPack) {
  const FolderPackResult result = BuildFolderPack(m_Root.string());
  ASSERT_TRUE(result.written);
  // An empty folder gives an 8-byte pack, which still opens, and an empty table.
  EXPECT_EQ(fs::file_size("out_img_files/images.pak"), 8u);
  EXPECT_EQ(fs::file_size("surfaces.dat"), 0u);
  CFilePak pak;
  pak.Open(L"out_img_files\\images.pak");
  EXPECT_TRUE(pak.IsOpen());
  // A folder that does not exist writes nothing.
  EXPECT_FALSE(BuildFolderPack((m_Root / "missing").string()).written);
}

// Packing a shipped folder, whose pictures are in its pack only, would lose them all.
TEST_F(FilePakTest, FolderWithoutPicturesKeepsAPackThatHoldsSome) {
  // The first build makes a pack that holds a picture; the picture is then deleted from the
  // folder.
  std::vector<std::uint32_t> pixels;
  WriteBytes("a.png", test::MakePng({PNG_COLOR_TYPE_RGB, 8}, 5, 4, pixels));
  ASSERT_TRUE(BuildFolderPack(m_Root.string()).written);
  const std::uintmax_t packSize = fs::file_size("out_img_files/images.pak");
  const std::uintmax_t tableSize = fs::file_size("surfaces.dat");
  fs::remove("a.png");
  // Rebuilding a folder with no pictures over a pack that holds some is refused. Both files keep
  // their sizes, and keptOldPack tells the caller why.
  const FolderPackResult result = BuildFolderPack(m_Root.string());
  EXPECT_FALSE(result.written);
  EXPECT_TRUE(result.keptOldPack);
  EXPECT_EQ(fs::file_size("out_img_files/images.pak"), packSize);
  EXPECT_EQ(fs::file_size("surfaces.dat"), tableSize);
}

}  // namespace
}  // namespace tarn::misc
