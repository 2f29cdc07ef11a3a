#pragma once
// A placed shape: a four-corner contour relative to Pos, turned by Angle (radians).
#include "misc/Geometry.h"
#include "misc/Poly.h"

namespace tarn::misc {

struct Location {
  FloatVector Pos;
  Poly4 Contour;
  float Angle = 0;

  Location() = default;
  Location(const FloatVector& pos, const Poly4& contour, float angle)
      : Pos(pos), Contour(contour), Angle(angle) {}
  // Pos at the crossing of the diagonals (the origin when they are parallel), the
  // contour relative to it, no angle.
  explicit Location(const Poly4& poly);

  // The absolute outline: the contour turned by Angle about its origin, then moved by Pos.
  Poly4 GetPoly() const;
  bool IsContains(const FloatVector& point) const { return GetPoly().IsContains(point); }
  // Scales the contour only.
  void Scale(float sx, float sy) { Contour.Scale(sx, sy); }
  // The (u, v) of an absolute point, and back.
  FloatVector GetPolyPos(const FloatVector& point) const;
  FloatVector GetAbsPos(const FloatVector& uv) const;
};

}  // namespace tarn::misc
