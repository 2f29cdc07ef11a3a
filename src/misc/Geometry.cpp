/*
 * Plane geometry on float vectors: lines, segments, a cubic Bezier curve, signed angles and
 * four-corner polygons. GetLinesIntersect works in slope-intercept form and uses
 * kGeometryTolerance to set near-vertical and near-horizontal lines apart; GetOrthogonalPos,
 * GetNearestSegmentPos and GetSegmentsIntersect build on it. Poly4ConvertToAbsPos maps (u, v) to a
 * point by crossing two lines drawn between matching points of opposite edges.
 * Poly4ConvertToLocalPos inverts that one axis at a time through LocalCoordinate.
 */
#include "misc/Geometry.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "misc/Poly.h"

namespace tarn::misc {

namespace {

bool IsVertical(const FloatVector& a, const FloatVector& b) {
  return std::fabs(b.X - a.X) < kGeometryTolerance;
}
bool IsHorizontal(const FloatVector& a, const FloatVector& b) {
  return std::fabs(b.Y - a.Y) < kGeometryTolerance;
}
float Slope(const FloatVector& a, const FloatVector& b) { return (b.Y - a.Y) / (b.X - a.X); }
float Length(const FloatVector& v) { return CalculateFloatVectorModule(v); }

// Both tests are strict: at start itself the distance to end equals the length, so neither end of
// a segment counts.
bool IsWithinSegment(const FloatVector& p, const FloatVector& start, const FloatVector& end) {
  const float length = (end - start).ModSqr();
  return (p - start).ModSqr() < length && (p - end).ModSqr() < length;
}

// The t at which the point x lies on the segment from a + t(b - a) to c + t(d - c).
float LocalCoordinate(const FloatVector& a, const FloatVector& b, const FloatVector& c,
                      const FloatVector& d, const FloatVector& x) {
  FloatVector unused;
  // Lines ac and bd are the sides at t = 0 and t = 1. When they are parallel, every line of
  // constant t is parallel to them too, so t is measured from a along their common perpendicular.
  if (!GetLinesIntersect(a, c, b, d, unused)) {
    // The two ends move in parallel: measure along the perpendicular between them.
    const FloatVector foot = GetOrthogonalPos(b, d, a);
    const FloatVector q = GetOrthogonalPos(a, foot, x);
    float t = Length(a - q) / Length(a - foot);
    const float farSide = (foot - q).ModSqr();
    // Here q lies beyond a, away from foot, so t is negative. Example: a (0, 0), b (2, 0), c (0,
    // 1), d (2, 1) give foot (2, 0). Then x (0.5, 0.7) gives q (0.5, 0) and t 0.25, while x (-1,
    // 0) gives t -0.5.
    if (farSide > (a - foot).ModSqr() && farSide > (a - q).ModSqr()) t = -t;
    return t;
  }
  // Otherwise x lies on the line of constant t where the cross product of (to - from) and (x -
  // from) is zero. Expanded, that is qa t^2 + qb t + qc = 0, with g = (d - c) - (b - a).
  const FloatVector rb = b - a, re = c - a, rx = x - a;
  const FloatVector g = a + d - c - b;
  const float qa = rb.Y * g.X - g.Y * rb.X;
  const float qb = g.Y * rx.X - re.Y * rb.X + rb.Y * re.X - rx.Y * g.X;
  const float qc = rx.X * re.Y - re.X * rx.Y;
  // Edges along the measured axis that are parallel (a trapezoid) leave a linear equation.
  if (std::fabs(qa) < kGeometryTolerance) return -qc / qb;
  // The discriminant is held at 0 so that rounding just below it does not give NaN.
  const float root = std::sqrt(std::max(qb * qb - 4 * qa * qc, 0.0f));
  const float t0 = (-qb + root) / (2 * qa);
  const float t1 = (-qb - root) / (2 * qa);
  const auto distance = [&](float t) {
    const FloatVector from = a + (b - a) * t, to = c + (d - c) * t;
    return Length(x - GetNearestSegmentPos(from, to, x));
  };
  // Of the two roots, the one whose line of constant t passes nearer to x is taken; a tie goes to
  // t1.
  return distance(t1) > distance(t0) ? t0 : t1;
}

}  // namespace

FloatVector GetOrthogonalPos(const FloatVector& a, const FloatVector& b, const FloatVector& p) {
  if (IsVertical(a, b)) return {a.X, p.Y};
  if (IsHorizontal(a, b)) return {p.X, a.Y};
  const float k = Slope(a, b);
  const float c = a.Y - a.X * k;
  // Solves y = kx + c against the perpendicular through p. Example: a (0, 0), b (1, 1), p (2, 0)
  // give k 1, c 0 and the foot (1, 1).
  const float x = ((p.X / k + p.Y) - c) / (k + 1 / k);
  return {x, c + k * x};
}

void GetOrthogonalPos(FloatVector& out, const FloatVector& a, const FloatVector& b,
                      const FloatVector& p) {
  out = GetOrthogonalPos(a, b, p);
}

FloatVector GetNearestSegmentPos(const FloatVector& a, const FloatVector& b,
                                 const FloatVector& p) {
  const FloatVector foot = GetOrthogonalPos(a, b, p);
  const float length = Length(b - a);
  const float toA = Length(a - foot);
  const float toB = Length(b - foot);
  // Gives the foot only when it lies strictly between a and b, else the nearer end.
  if (toA < length && toB < length) return foot;
  return toA < toB ? a : b;
}

bool GetLinesIntersect(const FloatVector& a, const FloatVector& b, const FloatVector& c,
                       const FloatVector& d, FloatVector& out) {
  const bool vertical1 = IsVertical(a, b), vertical2 = IsVertical(c, d);
  const bool horizontal1 = IsHorizontal(a, b), horizontal2 = IsHorizontal(c, d);
  // A zero-length ab counts as both vertical and horizontal, so it yields b, unless cd is also
  // vertical or horizontal, which returns false.
  if ((vertical1 && vertical2) || (horizontal1 && horizontal2)) return false;

  std::optional<float> x, y;
  if (vertical1) x = b.X;
  if (vertical2) x = d.X;
  if (horizontal1) y = b.Y;
  if (horizontal2) y = d.Y;
  if (x && y) {
    out = {*x, *y};
  } else if (y) {
    const FloatVector& p = horizontal1 ? c : a;
    const FloatVector& q = horizontal1 ? d : b;
    const float k = Slope(p, q);
    out = {(*y - (p.Y - p.X * k)) / k, *y};
  } else if (x) {
    const FloatVector& p = vertical1 ? c : a;
    const FloatVector& q = vertical1 ? d : b;
    const float k = Slope(p, q);
    out = {*x, k * *x + (p.Y - p.X * k)};
  } else {
    const float k1 = Slope(a, b), k2 = Slope(c, d);
    if (std::fabs(k1 - k2) < kGeometryTolerance) return false;
    const float c1 = a.Y - a.X * k1, c2 = c.Y - c.X * k2;
    // Example: a (0, 0), b (2, 2), c (0, 2), d (2, 0) give k1 1, k2 -1, c1 0 and c2 2, so ix is 1
    // and out is (1, 1).
    const float ix = (c2 - c1) / (k1 - k2);
    out = {ix, c1 + k1 * ix};
  }
  return true;
}

bool GetSegmentsIntersect(const FloatVector& a, const FloatVector& b, const FloatVector& c,
                          const FloatVector& d, FloatVector& out) {
  FloatVector hit;
  if (!GetLinesIntersect(a, b, c, d, hit) || !IsWithinSegment(hit, a, b) ||
      !IsWithinSegment(hit, c, d))
    return false;
  out = hit;
  return true;
}

FloatVector GetBezierPos(const FloatVector& start, const FloatVector& end,
                         const FloatVector& control1, const FloatVector& control2, float t) {
  const float s = 1 - t;
  return start * (s * s * s) + control1 * (3 * t * s * s) + control2 * (3 * t * t * s) +
         end * (t * t * t);
}

BoolFloatPair GetAngle(const FloatVector& a, const FloatVector& b, const FloatVector& c) {
  const FloatVector u = b - a, v = c - a, w = c - b;
  const float lu = Length(u), lv = Length(v), lw = Length(w);
  if (lu < kGeometryTolerance || lv < kGeometryTolerance) return {false, 0.0f};
  // The law of cosines gives the unsigned angle; the clamp keeps rounding from pushing acos past
  // its domain.
  const float cosine = std::clamp((lu * lu + lv * lv - lw * lw) / (2 * lu * lv), -1.0f, 1.0f);
  const float theta = std::acos(cosine);
  const float plus = Length(u * MatrixRotation(theta) - v);
  const float minus = Length(u * MatrixRotation(-theta) - v);
  // Example: a (0, 0), b (1, 0), c (0, 1) give theta pi/2. Turning u by +theta lands on v, so plus
  // is 0 and the result is -pi/2.
  return {true, minus > plus ? -theta : theta};
}

FloatVector Poly4ConvertToAbsPos(const Poly4& poly, const FloatVector& uv) {
  const auto& p = poly.Points;
  const FloatVector a = p[0] + (p[1] - p[0]) * uv.X;
  const FloatVector b = p[3] + (p[2] - p[3]) * uv.X;
  const FloatVector c = p[0] + (p[3] - p[0]) * uv.Y;
  const FloatVector d = p[1] + (p[2] - p[1]) * uv.Y;
  FloatVector point = a;
  // When the two lines are parallel, GetLinesIntersect leaves point as a.
  GetLinesIntersect(a, b, c, d, point);
  return point;
}

FloatVector Poly4ConvertToLocalPos(const Poly4& poly, const FloatVector& point) {
  const auto& p = poly.Points;
  return {LocalCoordinate(p[0], p[1], p[3], p[2], point),
          LocalCoordinate(p[0], p[3], p[1], p[2], point)};
}

}  // namespace tarn::misc
