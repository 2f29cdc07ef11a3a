#include "log/Format.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarn::misc {

TEST(Format, FollowsWindowsConventions) {
  const std::wstring wide = L"w\u00e9";
  const std::string narrow = "n";
  EXPECT_EQ(FormatW(L"%s|%S|%hs|%ls", wide, narrow, narrow, wide), L"w\u00e9|n|n|w\u00e9");
  EXPECT_EQ(Format("%s|%S", narrow, wide), "n|w\xC3\xA9");
  EXPECT_EQ(Format("%5.2f|%-4d|%04x|%X|%c|%%", 3.14159, 7, 255, 0xABu, 'q'), " 3.14|7   |00ff|AB|q|%");
  EXPECT_EQ(Format("%*d|%.*s", 3, 5, 2, "abcdef"), "  5|ab");
  EXPECT_EQ(FormatW(L"%I64d %lu %hd", std::int64_t{-5}, 6ul, short{7}), L"-5 6 7");
  // Never cut by a fixed buffer, whatever the conversion.
  EXPECT_EQ(Format("%.3f", 1e300).size(), 305u);
  EXPECT_EQ(FormatW(L"%600d|%.700x|%-600u|", 1, 255, 7u).size(), 1903u);
  EXPECT_EQ(Format("%0600d", -1), "-" + std::string(598, '0') + "1");
  // An int is printed by %u, %x, %X and %o as the unsigned int of its bits; a 64-bit value in full.
  EXPECT_EQ(FormatW(L"%u|%x|%08X|%o|%X", -1, -1, -16777216, -1, char{-1}),
            L"4294967295|ffffffff|FF000000|37777777777|FFFFFFFF");
  EXPECT_EQ(Format("%I64x|%llu", std::int64_t{-1}, std::int64_t{-2}), "ffffffffffffffff|18446744073709551614");
}

TEST(Format, MismatchedArgumentsGiveText) {
  EXPECT_EQ(Format("%d %d", 1), "1 %d");               // missing argument
  EXPECT_EQ(Format("%s", 42), "42");                   // number where text was expected
  EXPECT_EQ(Format("%d", "text"), "text");             // text where a number was expected
  EXPECT_EQ(Format("%d", 2.9), "2");                   // float to integer truncates
  EXPECT_EQ(Format("%d", std::nan("")), "0");
  EXPECT_EQ(Format("%s", static_cast<const char*>(nullptr)), "(null)");
  EXPECT_EQ(Format("%n%s", "a"), "%na");                // %n refused
  EXPECT_EQ(Format("%q %", 1), "%q %");                 // unknown and unterminated
}

}  // namespace tarn::misc
