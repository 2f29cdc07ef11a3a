/*
 * Checks the numeric conversions of NumberCast.h with constants only. NumberCast truncates toward
 * zero, saturates at the ends of the target type and turns NaN into zero. ScriptToUnsigned wraps a
 * double modulo 2^32, and ClampToInt pins wider integers to the int range at compile time.
 */
#include "misc/NumberCast.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace tarn::misc {

TEST(NumberCast, TruncatesAndSaturates) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  EXPECT_EQ(NumberCast<int>(2.9), 2);
  EXPECT_EQ(NumberCast<int>(-2.9), -2);
  EXPECT_EQ(NumberCast<int>(kNaN), 0);
  EXPECT_EQ(NumberCast<int>(kInf), INT32_MAX);
  EXPECT_EQ(NumberCast<int>(-kInf), INT32_MIN);
  // 2147483647.9 truncates to INT32_MAX itself, while 2147483648.0 is one past it and must
  // saturate rather than wrap to INT32_MIN.
  EXPECT_EQ(NumberCast<int>(2147483647.9), INT32_MAX);
  EXPECT_EQ(NumberCast<int>(2147483648.0), INT32_MAX);
  EXPECT_EQ(NumberCast<int>(-2147483648.9), INT32_MIN);
  // A float source saturates the same way as a double.
  EXPECT_EQ(NumberCast<int>(3e9f), INT32_MAX);
  EXPECT_EQ(NumberCast<std::uint8_t>(300.0), 255);
  EXPECT_EQ(NumberCast<std::uint8_t>(-0.5), 0);
  EXPECT_EQ(NumberCast<std::uint32_t>(-1.0), 0u);
  EXPECT_EQ(NumberCast<std::int16_t>(-40000.0), INT16_MIN);
  EXPECT_EQ(NumberCast<std::int64_t>(9.3e18), INT64_MAX);
  // -2^63 is exactly representable as a double and lands on INT64_MIN; 1e19 fits below 2^64 and
  // converts exactly, while 1.9e19 is past 2^64 and saturates.
  EXPECT_EQ(NumberCast<std::int64_t>(-9223372036854775808.0), INT64_MIN);
  EXPECT_EQ(NumberCast<std::uint64_t>(1.9e19), UINT64_MAX);
  EXPECT_EQ(NumberCast<std::uint64_t>(1e19), 10000000000000000000ull);
}

TEST(NumberCast, ScriptUnsignedWrapsModulo32Bits) {
  const struct {
    double in;
    std::uint32_t out;
  } cases[] = {
      {0.0, 0u},
      {-1.0, 4294967295u},
      {-1.7, 4294967295u},
      {4294967296.0, 0u},
      {4294967297.5, 1u},
      {-4294967297.0, 4294967295u},
      {0x1p63 + 0x1p12, 4096u},
      {-0x1p70, 0u},
      {0x1p70 + 0x1p20, 1048576u},
      {std::nan(""), 0u},
      {std::numeric_limits<double>::infinity(), 0u},
      {-std::numeric_limits<double>::infinity(), 0u},
  };
  // Streaming c.in names the input of a failing case.
  for (const auto& c : cases) EXPECT_EQ(ScriptToUnsigned(c.in), c.out) << c.in;
}

TEST(NumberCast, WideIntegersStopAtTheEndsOfInt) {
  constexpr int kMost = std::numeric_limits<int>::max(), kLeast = std::numeric_limits<int>::min();
  // static_assert requires ClampToInt to be constexpr; kMost + 1LL is summed in long long, so the
  // argument itself does not overflow int.
  static_assert(ClampToInt(-5) == -5 && ClampToInt(kMost) == kMost && ClampToInt(kLeast) == kLeast);
  static_assert(ClampToInt(kMost + 1LL) == kMost && ClampToInt(kLeast - 1LL) == kLeast);
  static_assert(ClampToInt(std::numeric_limits<long long>::max()) == kMost);
  static_assert(ClampToInt(std::numeric_limits<long long>::min()) == kLeast);
}

}  // namespace tarn::misc
