/*
 * Tests conversions between wide, ANSI and UTF-8 text. The by-value functions return whole
 * results, while ToNarrowBuffer and ToWideBuffer return pointers into per-thread buffers of
 * kConversionBufferSize that keep eight results and cut long text. Here ToWideStringAnsi decodes
 * UTF-8 bytes.
 */
#include "misc/StringUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <thread>

namespace tarn::misc {

TEST(StringUtils, ConvertsBetweenWideAnsiAndUtf8) {
  const std::wstring wide = L"K\u00e4se \u4e2d";
  const std::string utf8 = "K\xC3\xA4se \xE4\xB8\xAD";
  EXPECT_EQ(ToNarrowString(wide), utf8);
  EXPECT_EQ(ToNarrowString(wide, CP_UTF8), utf8);
  EXPECT_EQ(ToWideStringAnsi(utf8), wide);
  EXPECT_EQ(ToWideString(utf8, CP_UTF8), wide);
  EXPECT_EQ(Utf8ToWideString(utf8), wide);
  EXPECT_EQ(WideToUtf8String(wide), utf8);
  EXPECT_EQ(AnsiToUtf8String(utf8), utf8);
  // An invalid byte becomes U+FFFD, while code page 1251 is expected to fail with an empty result.
  EXPECT_EQ(Utf8ToWideString("a\xFF"), L"a\uFFFD");  // invalid bytes decode leniently
  EXPECT_EQ(ToWideString("abc", 1251), L"");          // unknown code page fails empty
  EXPECT_EQ(AnsiToUtf8String("abc", 1251), "");
  const std::string nul("a\0b", 3);
  // The length comes from the std::string, so the embedded NUL and the byte after it survive.
  EXPECT_EQ(ToWideStringAnsi(nul), std::wstring(L"a\0b", 3));
}

// Eight pointers taken in a row must all still hold their own text.
TEST(StringUtils, RotatingBuffersHoldEightResults) {
  const char* narrow[8];
  for (int i = 0; i < 8; ++i) narrow[i] = ToNarrowBuffer(std::to_wstring(i).c_str());
  for (int i = 0; i < 8; ++i) EXPECT_STREQ(narrow[i], std::to_string(i).c_str());
  EXPECT_STREQ(ToWideBuffer("\xC3\xA9t\xC3\xA9"), L"\u00e9t\u00e9");
  // A null input gives an empty string rather than a null pointer.
  EXPECT_STREQ(ToWideBuffer(nullptr), L"");
  EXPECT_STREQ(ToNarrowBuffer(nullptr), "");
}

TEST(StringUtils, LongTextIsCutAndTerminated) {
  const std::wstring longWide(kConversionBufferSize + 10, L'\u00e9');  // two bytes each
  const char* narrow = ToNarrowBuffer(longWide.c_str());
  // Each character takes two bytes, so the cut falls at kConversionBufferSize - 2 bytes. That is a
  // whole number of characters, leaving room for the terminator without splitting a character.
  EXPECT_EQ(std::strlen(narrow), kConversionBufferSize - 2);  // not inside a character
  EXPECT_EQ(ToWideStringAnsi(narrow), std::wstring((kConversionBufferSize - 2) / 2, L'\u00e9'));
  const std::string longNarrow(kConversionBufferSize * 2, 'x');
  // The wide buffer holds kConversionBufferSize - 1 characters plus the terminator.
  EXPECT_EQ(std::wcslen(ToWideBuffer(longNarrow.c_str())), kConversionBufferSize - 1);
  EXPECT_EQ(ToNarrowString(longWide).size(), longWide.size() * 2);  // by value: whole
}

// If the buffers were shared, the other thread's sixteen calls would overwrite the text behind
// mine.
TEST(StringUtils, BuffersBelongToTheirThread) {
  const char* mine = ToNarrowBuffer(L"main");
  std::thread other([] {
    for (int i = 0; i < 16; ++i) ToNarrowBuffer(L"other thread text");
  });
  other.join();
  EXPECT_STREQ(mine, "main");
}

}  // namespace tarn::misc
