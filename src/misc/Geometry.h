#pragma once
// Geometry on float vectors. Every test uses the absolute tolerance 0.001; a line whose
// two points differ by less than that in x counts as vertical, in y as horizontal.
#include <cstddef>
#include <utility>

#include "misc/Vector.h"

namespace tarn::misc {

template <std::size_t N>
struct Poly;

inline constexpr float kGeometryTolerance = 0.001f;

// (valid, angle) as scripts see it.
using BoolFloatPair = std::pair<bool, float>;

// The foot of the perpendicular from p to the line through a and b.
FloatVector GetOrthogonalPos(const FloatVector& a, const FloatVector& b, const FloatVector& p);
void GetOrthogonalPos(FloatVector& out, const FloatVector& a, const FloatVector& b,
                      const FloatVector& p);
// The point of the segment ab nearest to p.
FloatVector GetNearestSegmentPos(const FloatVector& a, const FloatVector& b, const FloatVector& p);
// The intersection of the lines ab and cd; false, with out untouched, for parallel lines.
bool GetLinesIntersect(const FloatVector& a, const FloatVector& b, const FloatVector& c,
                       const FloatVector& d, FloatVector& out);
// As GetLinesIntersect, but only a point strictly inside both segments counts.
bool GetSegmentsIntersect(const FloatVector& a, const FloatVector& b, const FloatVector& c,
                          const FloatVector& d, FloatVector& out);
// The cubic Bezier curve from start to end with two control points, at t in [0, 1].
FloatVector GetBezierPos(const FloatVector& start, const FloatVector& end,
                         const FloatVector& control1, const FloatVector& control2, float t);
// The angle at a between ab and ac, in radians: negative when MatrixRotation by its
// size turns ab onto ac, positive otherwise; (false, 0) when b or c lies on a.
BoolFloatPair GetAngle(const FloatVector& a, const FloatVector& b, const FloatVector& c);

// The point of a four-corner polygon at (u, v), with the corners at (0, 0), (1, 0),
// (1, 1) and (0, 1) in corner order.
FloatVector Poly4ConvertToAbsPos(const Poly<4>& poly, const FloatVector& uv);
// The inverse: the (u, v) of a point.
FloatVector Poly4ConvertToLocalPos(const Poly<4>& poly, const FloatVector& point);

}  // namespace tarn::misc
