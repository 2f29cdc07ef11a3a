/*
 * Exercises the Matrix, Geometry, Poly and Location helpers with small worked cases. Matrices are
 * 3 by 3 and act on row vectors, so a product applies its left factor first and translation sits
 * in the bottom row. Poly4 is a four-corner outline. Its local position maps corners 0 to 3 onto
 * (0,0), (1,0), (1,1) and (0,1), and Location turns and scales a centred Contour about Pos.
 * Floating results are compared with tolerances.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "misc/Geometry.h"
#include "misc/Location.h"
#include "misc/Matrix.h"
#include "misc/Poly.h"

namespace tarn::misc {

namespace {
constexpr float kPi = 3.14159265f;

// Compares each component within tolerance, 1e-4 unless given.
void ExpectNear(const FloatVector& actual, const FloatVector& expected, float tolerance = 1e-4f) {
  EXPECT_NEAR(actual.X, expected.X, tolerance);
  EXPECT_NEAR(actual.Y, expected.Y, tolerance);
}
}  // namespace

TEST(Matrix, TransformsRowVectors) {
  // A quarter turn takes (1,0) to (0,1).
  ExpectNear(FloatVector(1, 0) * MatrixRotation(kPi / 2), {0, 1});
  // The extra arguments give the centre of the turn: (2,1) lies one unit right of (1,1), and a
  // half turn puts it at (0,1).
  ExpectNear(FloatVector(2, 1) * MatrixRotation(kPi, 1, 1), {0, 1});
  // A * B applies A first.
  ExpectNear(FloatVector(1, 1) * (MatrixScale(2, 3) * MatrixTranslation(1, 0)), {3, 3});
  // (1,1) scaled gives (1.5,-1.5), which becomes (1,-1), so the int result is cut toward zero
  // rather than rounded.
  EXPECT_EQ(IntVector(1, 1) * MatrixScale(1.5f, -1.5f), IntVector(1, -1));
  // Division acts on all nine elements, including the homogeneous corner: scale (2,4) over 2 has
  // 0.5 there, as the right side builds.
  EXPECT_EQ(MatrixScale(2, 4) / 2.0f, MatrixScale(1, 2) * MatrixScale(1, 1) -
                                          Matrix<float>(0, 0, 0, 0, 0, 0, 0, 0, 0.5f));
  // A default matrix is all zeros, not the identity.
  EXPECT_EQ(Matrix<float>().Elem(1, 1), 0.0f);
  // With row vectors, the y translation sits at row 2, column 1.
  EXPECT_EQ(MatrixTranslation(4, 5).Elem(2, 1), 5.0f);
}

TEST(Matrix, InverseUndoesTransformAndSingularGivesNonFinite) {
  const Matrix<float> m = MatrixRotation(0.7f, 3, -2) * MatrixScale(2, 0.5f);
  const Matrix<float> product = m * MatrixInvert(m);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(product.Elem(r, c), r == c ? 1.0f : 0.0f, 1e-5f);
  // A singular matrix is inverted without an error, giving non-finite elements.
  const Matrix<float> singular = MatrixInvert(MatrixScale(0, 1));
  EXPECT_FALSE(std::isfinite(singular.Elem(0, 0)));
}

TEST(Geometry, LinesAndSegments) {
  FloatVector out(-1, -1);
  EXPECT_TRUE(GetLinesIntersect({0, 0}, {10, 0}, {5, -5}, {5, 5}, out));
  ExpectNear(out, {5, 0});
  EXPECT_TRUE(GetLinesIntersect({0, 0}, {2, 2}, {0, 4}, {4, 0}, out));
  ExpectNear(out, {2, 2});
  // Lines are unbounded: the line through (0,3) with slope 2 meets x=7 at y=17, outside both
  // segments.
  EXPECT_TRUE(GetLinesIntersect({0, 3}, {1, 5}, {7, 0}, {7, 1}, out));  // vertical CD
  ExpectNear(out, {7, 17});
  EXPECT_TRUE(GetLinesIntersect({0, 3}, {8, 3}, {0, 1}, {1, 2}, out));  // horizontal AB
  ExpectNear(out, {2, 3});
  out = {-1, -1};
  // The lines would meet at x=-2000, yet the nearly equal slopes count as parallel.
  EXPECT_FALSE(GetLinesIntersect({0, 0}, {1, 1}, {0, 1}, {1, 2.0005f}, out));  // slopes 1, 1.0005
  EXPECT_FALSE(GetLinesIntersect({0, 0}, {0, 1}, {1, 0}, {1, 1}, out));
  // On failure, out keeps its old value.
  EXPECT_EQ(out, FloatVector(-1, -1));  // untouched when parallel

  EXPECT_TRUE(GetSegmentsIntersect({0, 0}, {4, 4}, {0, 4}, {4, 0}, out));
  EXPECT_FALSE(GetSegmentsIntersect({0, 0}, {1, 1}, {0, 4}, {4, 0}, out));
  // Touching at an end point does not count as a segment intersection.
  EXPECT_FALSE(GetSegmentsIntersect({0, 0}, {2, 0}, {2, -1}, {2, 1}, out));  // at an end point

  // Projects the third point onto the unbounded line through the first two.
  ExpectNear(GetOrthogonalPos({0, 0}, {2, 2}, {0, 2}), {1, 1});
  ExpectNear(GetOrthogonalPos({1, 0}, {1, 5}, {4, 3}), {1, 3});
  ExpectNear(GetNearestSegmentPos({0, 0}, {2, 2}, {0, 2}), {1, 1});
  // The nearest point is clamped to the segment's end points, as here and on the next line.
  ExpectNear(GetNearestSegmentPos({0, 0}, {2, 2}, {5, 4}), {2, 2});
  ExpectNear(GetNearestSegmentPos({0, 0}, {2, 0}, {-3, 1}), {0, 0});
  // The arguments are start, end and then the two control points: at t=0.5 x = (0+3·1+3·2+3)/8 =
  // 1.5 and y = (0+3·3+3·3+0)/8 = 2.25.
  ExpectNear(GetBezierPos({0, 0}, {3, 0}, {1, 3}, {2, 3}, 0.5f), {1.5f, 2.25f});
}

TEST(Geometry, SignedAngle) {
  // A zero-length ab gives no angle.
  EXPECT_EQ(GetAngle({1, 1}, {1, 1}, {2, 2}), BoolFloatPair(false, 0.0f));
  // Negative when MatrixRotation by the angle's size turns ab onto ac.
  const auto turn = GetAngle({0, 0}, {1, 0}, {0, 1});
  EXPECT_TRUE(turn.first);
  EXPECT_NEAR(turn.second, -kPi / 2, 1e-4f);
  EXPECT_NEAR(GetAngle({0, 0}, {1, 0}, {0, -1}).second, kPi / 2, 1e-4f);
  EXPECT_NEAR(GetAngle({0, 0}, {1, 0}, {-1, 0}).second, kPi, 1e-3f);
}

TEST(Poly, HitTestsCountEdgesAsOutside) {
  // Rect fields are x, y, width and height; the hit tests must hold for either winding order.
  const Poly4 square = Poly4FromRect({0, 0, 10, 10});
  Poly4 reversed = square;
  std::swap(reversed.Point(1), reversed.Point(3));
  for (const Poly4& poly : {square, reversed}) {
    EXPECT_TRUE(poly.IsContains(5, 5));
    EXPECT_FALSE(poly.IsContains(0, 5));
    EXPECT_FALSE(poly.IsContains(10, 5));
    EXPECT_FALSE(poly.IsContains(5, 0));
    EXPECT_FALSE(poly.IsContains(10, 10));
    EXPECT_FALSE(poly.IsContains(11, 5));
  }
  // Intersection holds when either outline lies wholly inside the other, as well as when edges
  // cross.
  EXPECT_TRUE(square.IsIntersects(Poly4FromRect({2, 2, 1, 1})));   // inside
  EXPECT_TRUE(Poly4FromRect({2, 2, 1, 1}).IsIntersects(square));   // around
  EXPECT_TRUE(square.IsIntersects(Poly4FromRect({5, 5, 10, 10})));  // crossing
  EXPECT_FALSE(square.IsIntersects(Poly4FromRect({20, 0, 5, 5})));
  EXPECT_EQ(square.GetBoundingRect(), FloatRect(0, 0, 10, 10));
  // Equality allows a small per-coordinate difference: 0.0005 passes, 0.002 does not.
  EXPECT_EQ(Poly4FromRect({0, 0, 1, 1}) + FloatVector(0.0005f, 0), Poly4FromRect({0, 0, 1, 1}));
  EXPECT_NE(Poly4FromRect({0, 0, 1, 1}) + FloatVector(0.002f, 0), Poly4FromRect({0, 0, 1, 1}));
  Poly4 scaled = square;
  scaled.Scale(2, 0.5f);
  EXPECT_EQ(scaled, Poly4FromRect({0, 0, 20, 5}));
  // An index past 3 is clamped to the last point, so 9 gives point 3.
  EXPECT_EQ(&square.Point(9), &square.Point(3));  // a bad index stays inside
}

// A widget or object placed at NaN (a script's 0/0) has an outline that holds no point; it
// must not take every click.
TEST(Poly, AnOutlineOrAPointThatIsNoNumberHoldsNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Poly4 square = Poly4FromRect({0, 0, 10, 10});
  // NaN or infinite corners give an outline that holds no point, near or far.
  for (const Poly4& poly : {Poly4FromRect({nan, 0, 10, 10}), Poly4FromRect({0, nan, 10, 10}),
                            Poly4FromRect({inf, 0, 10, 10}), Poly4FromRect({0, 0, nan, nan})}) {
    EXPECT_FALSE(poly.IsContains(5, 5));
    EXPECT_FALSE(poly.IsContains(-1e6f, 1e6f));
  }
  // A NaN point is outside even a normal square.
  EXPECT_FALSE(square.IsContains(nan, 5));
  EXPECT_FALSE(square.IsContains(5, nan));
}

// Each case checks both directions of the mapping. In "trapezoid quarter", v=0.25 puts the left
// edge at (0.25,0.5) and the right one at (3.75,0.5), so u = (1.75-0.25)/3.5 = 3/7. Points outside
// extrapolate, e.g. (15,-5) gives (1.5,-0.5).
TEST(Poly, LocalPositionRoundTrips) {
  const Poly4 square = Poly4FromRect({0, 0, 10, 10});
  const Poly4 quad = Poly4FromPoints({0, 0}, {6, 1}, {7, 5}, {-1, 4});
  const Poly4 trapezoid = Poly4FromPoints({0, 0}, {4, 0}, {3, 2}, {1, 2});
  const Poly4 turned = Poly4FromPoints({0, 0}, {0, 4}, {-2, 4}, {-2, 0});
  const struct {
    const char* name;
    const Poly4& poly;
    FloatVector point;
    FloatVector uv;
  } cases[] = {
      {"square centre", square, {5, 5}, {0.5f, 0.5f}},
      {"square corner 0", square, {0, 0}, {0, 0}},
      {"square corner 1", square, {10, 0}, {1, 0}},
      {"square corner 2", square, {10, 10}, {1, 1}},
      {"square corner 3", square, {0, 10}, {0, 1}},
      {"square outside", square, {15, -5}, {1.5f, -0.5f}},
      {"quad corner 2", quad, {7, 5}, {1, 1}},
      {"trapezoid middle", trapezoid, {2, 1}, {0.5f, 0.5f}},
      {"trapezoid corner 2", trapezoid, {3, 2}, {1, 1}},
      {"trapezoid quarter", trapezoid, {1.75f, 0.5f}, {3.0f / 7, 0.25f}},
      {"turned", turned, {-1, 3}, {0.75f, 0.5f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectNear(Poly4ConvertToLocalPos(c.poly, c.point), c.uv, 1e-3f);
    ExpectNear(Poly4ConvertToAbsPos(c.poly, c.uv), c.point, 1e-3f);
  }
  const FloatVector uv(0.3f, 0.6f);
  // A round trip through a general quadrilateral returns the same local position.
  ExpectNear(Poly4ConvertToLocalPos(quad, Poly4ConvertToAbsPos(quad, uv)), uv, 1e-3f);
}

TEST(Location, BuiltFromPolygonAndTurned) {
  // Pos is the rectangle's centre (4,3), and Contour is stored relative to it.
  Location location(Poly4FromRect({2, 2, 4, 2}));
  ExpectNear(location.Pos, {4, 3});
  EXPECT_EQ(location.Contour, Poly4FromRect({-2, -1, 4, 2}));
  location.Angle = kPi / 2;
  // Turning by π/2 sends corner (-2,-1) to (1,-2), and adding Pos gives (5,1).
  EXPECT_EQ(location.GetPoly(), Poly4FromPoints({5, 1}, {5, 5}, {3, 5}, {3, 1}));
  EXPECT_TRUE(location.IsContains({4.5f, 4.5f}));
  EXPECT_FALSE(location.IsContains({5.5f, 3}));
  // Local (1,0) is corner 1: (2,-1) turned gives (1,2), plus Pos gives (5,5).
  ExpectNear(location.GetAbsPos({1, 0}), {5, 5}, 1e-3f);
  ExpectNear(location.GetPolyPos({4, 3}), {0.5f, 0.5f}, 1e-3f);
  // Scaling changes Contour only; Pos stays at the centre.
  location.Scale(2, 2);
  ExpectNear(location.Pos, {4, 3});
  EXPECT_EQ(location.Contour, Poly4FromRect({-4, -2, 8, 4}));
  EXPECT_EQ(Location(Poly4()).Pos, FloatVector(0, 0));
}

}  // namespace tarn::misc
