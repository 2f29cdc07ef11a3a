/*
 * Tests the mixed int and float arithmetic of IntVector and FloatVector, IntRect and FloatRect
 * geometry, and ClampValue. Conversion to int truncates and saturates, and int division and
 * negation never trap.
 */
#include <gtest/gtest.h>

#include <climits>

#include "misc/Clamp.h"
#include "misc/Rect.h"
#include "misc/Vector.h"

namespace tarn::misc {

TEST(Vector, MixedFormsConvertAsDocumented) {
  const IntVector i(1, 1);
  // Each float is truncated to 0 before subtracting, so the result stays (1, 1).
  EXPECT_EQ(i - FloatVector(0.5f, -0.5f), IntVector(1, 1));  // each float truncated first
  // The float sums 0.5 and 1.5 are truncated to 0 and 1.
  EXPECT_EQ(i + FloatVector(-0.5f, 0.5f), IntVector(0, 1));  // the float sum truncated
  EXPECT_EQ(FloatVector(0.5f, 0.5f) + i, FloatVector(1.5f, 1.5f));
  EXPECT_EQ(IntVector(2.9f, -2.9f), IntVector(2, -2));
  // 1e20 saturates to INT_MAX, and NaN becomes 0.
  EXPECT_EQ(IntVector(FloatVector(1e20f, std::nanf(""))), IntVector(INT_MAX, 0));
  // 3 * 0.5 + 4 * 0.5 = 3.5, truncated to 3.
  EXPECT_EQ(IntVector(3, 4).Dot(FloatVector(0.5f, 0.5f)), 3);  // 3.5 truncated
  EXPECT_FLOAT_EQ(FloatVector(3, 4).Dot(IntVector(1, 1)), 7.0f);
  EXPECT_EQ(IntVector(3, 4).ModSqr(), 25);
  EXPECT_FLOAT_EQ(CalculateFloatVectorModule({3.0f, 4.0f}), 5.0f);
  EXPECT_EQ(FloatVector(3, 4) / 2, FloatVector(1.5f, 2.0f));
  EXPECT_EQ(2.0f * FloatVector(1, -1), FloatVector(2, -2));
  EXPECT_TRUE(IntVector(2, 3) == FloatVector(2.0f, 3.0f));
  EXPECT_FALSE(IntVector(2, 3) == FloatVector(2.0f, 3.5f));
  FloatVector f;
  f = IntVector(7, -7);
  f += IntVector(1, 1);
  f -= FloatVector(0.5f, 0.5f);
  EXPECT_EQ(f, FloatVector(7.5f, -6.5f));
}

// Division truncates toward zero (-7 / 2 is -3), and a zero divisor gives a zero vector. INT_MIN /
// -1 gives 0, while negation and addition wrap around.
TEST(Vector, IntDivisionNeverTraps) {
  EXPECT_EQ(IntVector(7, -7) / 2, IntVector(3, -3));
  EXPECT_EQ(IntVector(7, -7) / 0, IntVector(0, 0));
  EXPECT_EQ(IntVector(INT_MIN, 6) / -1, IntVector(0, -6));
  EXPECT_EQ(-IntVector(INT_MIN, 1), IntVector(INT_MIN, -1));  // wraps, no overflow
  EXPECT_EQ(IntVector(INT_MAX, 0) + IntVector(1, 0), IntVector(INT_MIN, 0));
}

TEST(Vector, ParsesSettingsText) {
  EXPECT_EQ(ParseFloatVector(L"1.5 -2"), FloatVector(1.5f, -2));
  EXPECT_EQ(ParseFloatVector(L"  3"), FloatVector(3, 0));
  EXPECT_EQ(ParseFloatVector(L""), FloatVector(0, 0));
  // A non-numeric first field gives (0, 0) even though a number follows.
  EXPECT_EQ(ParseFloatVector(L"x 4"), FloatVector(0, 0));
}

TEST(Rect, ContainsIntersectsAndUnion) {
  const IntRect r(0, 0, 10, 10);
  EXPECT_TRUE(r.IsContains(9, 9));
  // The right edge is exclusive.
  EXPECT_FALSE(r.IsContains(10, 0));
  EXPECT_TRUE(r.IsContains(IntRect(0, 0, 10, 10)));
  EXPECT_FALSE(r.IsContains(IntRect(1, 1, 10, 9)));
  EXPECT_FALSE(r.IsIntersects(IntRect(10, 0, 5, 5)));
  // Rectangles that only touch at x = 10 do not intersect, yet GetIntersection returns a
  // zero-width rectangle there. Fully disjoint ones give IntRect().
  EXPECT_EQ(r.GetIntersection(IntRect(10, 0, 5, 5)), IntRect(10, 0, 0, 5));
  EXPECT_EQ(r.GetIntersection(IntRect(20, 20, 5, 5)), IntRect());
  // (5, -5, 10, 10) spans x 5..15 and y -5..5; clipped to 0..10 this gives (5, 0, 5, 5).
  EXPECT_EQ(r.GetIntersection(IntRect(5, -5, 10, 10)), IntRect(5, 0, 5, 5));
  // The union spans x 0..25 and y -5..10, giving (0, -5, 25, 15).
  EXPECT_EQ(r.GetUnion(IntRect(20, -5, 5, 5)), IntRect(0, -5, 25, 15));
  // INT_MAX - 1 + 10 would overflow int, so the right edge must be computed wider.
  EXPECT_TRUE(IntRect(INT_MAX - 1, 0, 10, 10).IsContains(INT_MAX, 5));  // edges in 64 bits
  // Two corners in any order: (4, 1) and (1, 3) give left 1, top 1, width 3 and height 2.
  EXPECT_EQ(FloatRect(FloatVector(4, 1), FloatVector(1, 3)), FloatRect(1, 1, 3, 2));
  // Each field is truncated toward zero.
  EXPECT_EQ(IntRect(FloatRect(1.9f, -1.9f, 2.5f, 3.5f)), IntRect(1, -1, 2, 3));
  EXPECT_EQ(FloatRect(0.5f, 0.5f, 2, 2).GetIntersection(FloatRect(1, 1, 4, 4)),
            FloatRect(1, 1, 1.5f, 1.5f));
}

// When the first bound exceeds the second they are swapped, so (7, 3, 5) gives 5.
TEST(Clamp, SwapsReversedBounds) {
  EXPECT_EQ(ClampValue(5, 10, 0), 5);
  EXPECT_EQ(ClampValue(-1, 10, 0), 0);
  EXPECT_EQ(ClampValue(11, 10, 0), 10);
  EXPECT_EQ(ClampValue(7u, 3u, 5u), 5u);
  EXPECT_FLOAT_EQ(ClampValue(-0.5f, 0.0f, 1.0f), 0.0f);
}

}  // namespace tarn::misc
