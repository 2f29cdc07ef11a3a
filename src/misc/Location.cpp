/*
 * Builds a Location from an absolute outline and maps points through GetPoly, which is rebuilt
 * from Pos, Contour and Angle on each call.
 */
#include "misc/Location.h"

namespace tarn::misc {

Location::Location(const Poly4& poly) {
  GetLinesIntersect(poly.Points[0], poly.Points[2], poly.Points[1], poly.Points[3], Pos);
  Contour = poly - Pos;
}

Poly4 Location::GetPoly() const { return Contour * MatrixRotation(Angle) + Pos; }

FloatVector Location::GetPolyPos(const FloatVector& point) const {
  return Poly4ConvertToLocalPos(GetPoly(), point);
}

FloatVector Location::GetAbsPos(const FloatVector& uv) const {
  return Poly4ConvertToAbsPos(GetPoly(), uv);
}

}  // namespace tarn::misc
