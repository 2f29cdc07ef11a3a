/*
 * Tests that CPolygonClipper intersects a subject polygon with a clip polygon and gets the same
 * result whichever way the clip winds. Helpers build rectangles, reverse point order, compare
 * results as cycles and measure area. Each test passes a result vector to ClipPolygon and expects
 * its old contents to be replaced. The free functions behind the clipper are also checked
 * directly: the edge line, the inside test with its tolerance, orientation, intersection,
 * single-edge clipping and fan triangulation.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "graphics/PolygonClipper.h"

namespace tarn::graphics {
namespace {

// The corners go round the rectangle in order, so the quad is simple and Reversed gives the
// opposite winding.
ClipPolygonT Rect(float x0, float y0, float x1, float y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

ClipPolygonT Reversed(ClipPolygonT p) {
  std::reverse(p.begin(), p.end());
  return p;
}

// Equal as cyclic sequences (the edge walk may start the result at another point).
bool SameCycle(const ClipPolygonT& a, const ClipPolygonT& b, float eps = 1e-4f) {
  if (a.size() != b.size()) {
    return false;
  }
  if (a.empty()) {
    return true;
  }
  // Tries each rotation of a against b's fixed start. For example, a = {P,Q,R} matches b = {Q,R,P}
  // at shift 1. Direction is not reversed here, so callers also try Reversed themselves.
  for (size_t shift = 0; shift < a.size(); ++shift) {
    bool all = true;
    for (size_t i = 0; i < a.size() && all; ++i) {
      const ClipPoint& p = a[(i + shift) % a.size()];
      // Each coordinate may differ by up to eps, which absorbs float rounding at the cut points.
      all = std::fabs(p.X - b[i].X) <= eps && std::fabs(p.Y - b[i].Y) <= eps;
    }
    if (all) {
      return true;
    }
  }
  return false;
}

// Shoelace formula. For Rect(0,0,100,100) the terms are 0, 10000, 10000 and 0, so twice is 20000
// and the area is 10000. fabs makes the result independent of winding.
float Area(const ClipPolygonT& p) {
  float twice = 0.0f;
  for (size_t i = 0; i < p.size(); ++i) {
    const ClipPoint& a = p[i];
    const ClipPoint& b = p[(i + 1) % p.size()];
    twice += a.X * b.Y - b.X * a.Y;
  }
  return std::fabs(twice) / 2.0f;
}

// Eight points 45 degrees apart on a circle of radius 40 about (50,50), starting at (90,50). Each
// lies within 10..90, so the octagon sits inside Rect(-10,-10,110,110).
ClipPolygonT Octagon() {
  ClipPolygonT p;
  for (int i = 0; i < 8; ++i) {
    const double a = i * 3.14159265358979 / 4.0;
    p.emplace_back(static_cast<float>(50 + 40 * std::cos(a)),
                   static_cast<float>(50 + 40 * std::sin(a)));
  }
  return p;
}

struct ClipCase {
  const char* name;
  ClipPolygonT clip;
  ClipPolygonT subject;
  ClipPolygonT expected;  // as a cycle
};

TEST(PolygonClipperTest, ClipsIdenticallyForBothWindings) {
  const ClipPolygonT square = Rect(0, 0, 100, 100);
  // In the quad case, the subject edge from (150,20) to (50,60) meets x = 100 halfway along, at y
  // = 20 + 0.5 * 40 = 40.
  const ClipCase cases[] = {
      {"inside unchanged", square, {{10, 10}, {90, 10}, {50, 80}}, {{10, 10}, {90, 10}, {50, 80}}},
      {"outside empty", square, {{200, 10}, {290, 10}, {250, 80}}, {}},
      {"one edge crossed gives a quad",
       square,
       {{50, 20}, {150, 20}, {50, 60}},
       {{50, 20}, {100, 20}, {100, 40}, {50, 60}}},
      {"subject larger than clip gives the clip",
       square,
       {{-1000, -1000}, {1000, -1000}, {0, 1000}},
       {{0, 0}, {100, 0}, {100, 100}, {0, 100}}},
  };
  CPolygonClipper clipper;
  for (const ClipCase& c : cases) {
    // Every case runs with the clip as given and again reversed, so both windings must give the
    // same cycle.
    for (const ClipPolygonT& clip : {c.clip, Reversed(c.clip)}) {
      SCOPED_TRACE(c.name);
      // Prefilled with a stray point, so a result that was appended to rather than replaced would
      // fail.
      ClipPolygonT result{{1, 1}};
      clipper.ClipPolygon(clip, c.subject, result);
      EXPECT_TRUE(SameCycle(result, c.expected) || SameCycle(result, Reversed(c.expected)))
          << "got " << result.size() << " points";
      ClipPolygonT fan;
      FanTriangulate(result, fan);
      // A fan of n points has n - 2 triangles of 3 points each, so a quad gives 6 points and fewer
      // than 3 points give none.
      EXPECT_EQ(fan.size(), result.size() < 3 ? 0u : 3 * (result.size() - 2));
    }
  }
}

// The intersection of a square and a turned square whose corner lies on the square's edge:
// its first two points are a rounding error apart, and their turn with the third is the
// opposite of the polygon's winding.
TEST(PolygonClipperTest, WindingComesFromTheWholeClipPolygon) {
  const ClipPolygonT clip = {{282.5500183105469f, 200.00001525878906f},
                             {400.0018005371094f, 200.0f},
                             {400.0f, 199.99815368652344f},
                             {400.0f, 326.1058044433594f},
                             {331.1675109863281f, 392.4205627441406f},
                             {211.62063598632812f, 268.3349914550781f}};
  const ClipPolygonT triangle = {{300, 250}, {350, 250}, {320, 300}};
  CPolygonClipper clipper;
  for (const ClipPolygonT& c : {clip, Reversed(clip)}) {
    ClipPolygonT result;
    clipper.ClipPolygon(c, triangle, result);
    // The triangle lies wholly inside the clip, so it must come back unchanged for both windings
    // despite the near-duplicate first points.
    EXPECT_TRUE(SameCycle(result, triangle)) << "got " << result.size() << " points";
  }
}

TEST(PolygonClipperTest, EightCornerClipCutsEveryCornerOffABigSquare) {
  CPolygonClipper clipper;
  ClipPolygonT forward;
  ClipPolygonT backward;
  const ClipPolygonT subject = Rect(-10, -10, 110, 110);
  clipper.ClipPolygon(Octagon(), subject, forward);
  clipper.ClipPolygon(Reversed(Octagon()), subject, backward);
  // The octagon lies inside the subject, so the result keeps its 8 points and its area to within
  // 1.
  ASSERT_EQ(forward.size(), 8u);
  EXPECT_TRUE(SameCycle(forward, backward) || SameCycle(forward, Reversed(backward)));
  EXPECT_NEAR(Area(forward), Area(Octagon()), 1.0f);
}

TEST(PolygonClipperTest, ToleranceIsHalfAUnitOfTheUnnormalisedEdgeLine) {
  // Edge of length 1 along y = 0, inside below it (y > 0): tolerance 0.5 pixels.
  const ClipLine unit = LineThrough({1, 0}, {0, 0});
  EXPECT_TRUE(IsInside(unit, {0.5f, -0.4f}));
  EXPECT_FALSE(IsInside(unit, {0.5f, -0.6f}));
  // Edge of length 10: the same half unit is 0.05 pixels.
  const ClipLine ten = LineThrough({10, 0}, {0, 0});
  EXPECT_TRUE(IsInside(ten, {5.0f, -0.04f}));
  EXPECT_FALSE(IsInside(ten, {5.0f, -0.06f}));
  // A triangle corner 0.4 outside a unit clip square stays where it is.
  CPolygonClipper clipper;
  ClipPolygonT result;
  // Edge x = 1 of the unit square has length 1, giving a tolerance of 0.5. A corner at 1.4 is
  // kept. One at 1.6 is cut off and replaced by the two crossing points, giving 4 points.
  clipper.ClipPolygon(Rect(0, 0, 1, 1), {{0.2f, 0.2f}, {1.4f, 0.5f}, {0.2f, 0.8f}}, result);
  EXPECT_TRUE(SameCycle(result, {{0.2f, 0.2f}, {1.4f, 0.5f}, {0.2f, 0.8f}}));
  clipper.ClipPolygon(Rect(0, 0, 1, 1), {{0.2f, 0.2f}, {1.6f, 0.5f}, {0.2f, 0.8f}}, result);
  EXPECT_EQ(result.size(), 4u);
}

TEST(PolygonClipperTest, OrientationAndIntersection) {
  // The sign is that of the turn from the first edge to the second: 1 one way, -1 the other, 0
  // when the points are collinear.
  EXPECT_EQ(Orientation({0, 0}, {1, 0}, {1, 1}), 1);
  EXPECT_EQ(Orientation({0, 0}, {1, 1}, {1, 0}), -1);
  EXPECT_EQ(Orientation({0, 0}, {1, 1}, {2, 2}), 0);
  // The line y = 5 and the segment on x = 3 cross at (3,5).
  const ClipPoint p = Intersect(LineThrough({0, 5}, {10, 5}), {3, 0}, {3, 10});
  EXPECT_FLOAT_EQ(p.X, 3.0f);
  EXPECT_FLOAT_EQ(p.Y, 5.0f);
}

TEST(PolygonClipperTest, DegenerateInputsGiveNothing) {
  CPolygonClipper clipper;
  ClipPolygonT result{{1, 1}};
  // A two-point subject or a two-point clip gives an empty result, which also clears the prefilled
  // point.
  clipper.ClipPolygon(Rect(0, 0, 10, 10), {{1, 1}, {2, 2}}, result);
  EXPECT_TRUE(result.empty());
  clipper.ClipPolygon({{0, 0}, {10, 0}}, {{1, 1}, {2, 1}, {1, 2}}, result);
  EXPECT_TRUE(result.empty());
  ClipPolygonT one{{1, 1}};
  ClipPolygonT out{{2, 2}};
  // A one-point polygon leaves both the input and the output empty.
  ClipAgainstLine(LineThrough({0, 0}, {1, 0}), one, out);
  EXPECT_TRUE(one.empty());
  EXPECT_TRUE(out.empty());
}

}  // namespace
}  // namespace tarn::graphics
