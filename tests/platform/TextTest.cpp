/*
 * Checks conversions between wide strings, UTF-8 and UTF-16LE, including how malformed UTF-8 is
 * replaced.
 */
#include "platform/Text.h"

#include <gtest/gtest.h>

namespace tarn::platform {

TEST(Text, Utf8RoundTripsEveryPlane) {
  const std::wstring text = L"a\u00e9\u4e2d\U0001F600";
  EXPECT_EQ(WideToUtf8(text), "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
  EXPECT_EQ(Utf8ToWide(WideToUtf8(text)), text);
}

TEST(Text, InvalidUtf8BecomesReplacement) {
  struct Case {
    const char* bytes;
    std::wstring wide;
  };
  const Case cases[] = {
      {"\xF1", L"\uFFFD"},             // lone lead byte at the end
      {"a\x80z", L"a\uFFFDz"},         // stray continuation byte
      {"\xC0\xAF", L"\uFFFD\uFFFD"},   // overlong encoding
      {"\xED\xA0\x80", L"\uFFFD\uFFFD\uFFFD"},  // surrogate
  };
  // In the overlong and surrogate forms, each byte gets its own U+FFFD instead of one for the
  // whole sequence.
  for (const Case& c : cases) EXPECT_EQ(Utf8ToWide(c.bytes), c.wide) << c.bytes;
}

TEST(Text, Utf16LeUsesSurrogatePairs) {
  std::string bytes;
  AppendUtf16Le(bytes, L"A\U0001F600");
  // U+1F600 becomes the surrogate pair D83D DE00, each unit written low byte first.
  EXPECT_EQ(bytes, std::string("A\0\x3D\xD8\x00\xDE", 6));
  // The count 3 is in UTF-16 units, not bytes: "A" plus the two halves of the pair.
  EXPECT_EQ(Utf16LeToWide(reinterpret_cast<const unsigned char*>(bytes.data()), 3), L"A\U0001F600");
}

}  // namespace tarn::platform
