/*
 * Tests the INI reader. GetProfileStringFromText looks up a key in text the way the profile
 * functions do, and GetPrivateProfileString reads files with a UTF-8 or UTF-16LE byte order mark,
 * returning the default when the file is missing.
 */
#include "platform/Ini.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

namespace tarn::platform {
namespace {

TEST(Ini, ReadsValuesAsTheProfileFunctionsDo) {
  const std::wstring text =
      L"; comment\r\n"
      L"[other]\r\nproject=wrong\r\n"
      L"[ General ]\r\n"
      L"  Project  =  my game  \r\n"
      L"quoted=\"  spaced  \"\r\n"
      L"single='x'\r\n"
      L"half=\"x\r\n"
      L"empty=\r\n"
      L"project=second\r\n"
      L"[general]\r\nlater=ignored\r\n";
  struct Case {
    const wchar_t* section;
    const wchar_t* key;
    const wchar_t* defaultValue;
    std::size_t maxLength;
    std::wstring expected;
  };
  // Names in brackets and keys match case-insensitively after trimming. Values are trimmed unless
  // wrapped in matching quotes, and a lone quote stays. The first occurrence of a key wins, and a
  // repeated section is not searched.
  const Case cases[] = {
      {L"general", L"project", L"", 255, L"my game"},  // case-insensitive, trimmed, first wins
      {L"general", L"quoted", L"", 255, L"  spaced  "},
      {L"general", L"single", L"", 255, L"x"},
      {L"general", L"half", L"", 255, L"\"x"},
      {L"general", L"empty", L"dflt", 255, L""},  // present but empty is not missing
      {L"general", L"missing", L"dflt  ", 255, L"dflt"},
      {L"general", L"later", L"d", 255, L"d"},  // only the first section counts
      {L"nosuch", L"project", L"", 255, L""},
      {L"general", L"project", L"", 4, L"my "},  // a buffer of 4 holds 3 characters
      {L"general", L"project", L"", 0, L""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetProfileStringFromText(text, c.section, c.key, c.defaultValue, c.maxLength),
              c.expected)
        << c.section << "/" << c.key;
  }
}

TEST(Ini, ReadsUtf8AndUtf16FilesAndDefaultsWithoutFile) {
  // mkdtemp creates a unique folder, removed at the end.
  char pattern[] = "/tmp/tarnini.XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::string folder = pattern;
  std::ofstream(folder + "/utf8.ini", std::ios::binary) << "\xEF\xBB\xBF[g]\nk=caf\xC3\xA9\n";
  // The explicit length of 16 keeps the NULs: the 2-byte mark, "[g]\n" in 8 bytes, "k=" in 4 and é
  // in 2.
  std::ofstream(folder + "/utf16.ini", std::ios::binary)
      << std::string("\xFF\xFE[\0g\0]\0\n\0k\0=\0\xE9\0", 16);

  // Widening byte by byte is enough because the path is ASCII.
  const std::wstring dir(folder.begin(), folder.end());
  EXPECT_EQ(GetPrivateProfileString(L"g", L"k", L"", 255, dir + L"/utf8.ini"), L"caf\u00e9");
  EXPECT_EQ(GetPrivateProfileString(L"g", L"k", L"", 255, dir + L"/utf16.ini"), L"\u00e9");
  EXPECT_EQ(GetPrivateProfileString(L"g", L"k", L"none", 255, dir + L"/missing.ini"), L"none");
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace tarn::platform
