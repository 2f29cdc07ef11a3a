#pragma once
// Convex polygon clipping (Sutherland-Hodgman) in back-buffer pixels, and fan triangulation.
#include <vector>

#include "misc/Vector.h"

namespace tarn::graphics {

using ClipPoint = misc::Vector<float>;
using ClipPolygonT = std::vector<ClipPoint>;

// The line a*x + b*y + c = 0.
struct ClipLine {
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
};

// 1 when A, B, C turn one way, -1 the other way, 0 when collinear.
int Orientation(const ClipPoint& a, const ClipPoint& b, const ClipPoint& c);
ClipLine LineThrough(const ClipPoint& a, const ClipPoint& b);
// Inside is the non-negative side, widened by half a unit of the (unnormalised) line equation.
bool IsInside(const ClipLine& line, const ClipPoint& p);
// Where the line through P and Q meets the given line.
ClipPoint Intersect(const ClipLine& line, const ClipPoint& p, const ClipPoint& q);
// Appends the part of the input on the inner side to the output and empties the input.
void ClipAgainstLine(const ClipLine& line, ClipPolygonT& input, ClipPolygonT& output);
// Appends the triangles (p0, pk, pk+1) of the polygon to the output.
void FanTriangulate(const ClipPolygonT& polygon, ClipPolygonT& triangles);

// Clips subject polygons against a convex clip polygon of either winding. Keeps its working
// lists between calls so that clipping many triangles does not allocate.
class CPolygonClipper {
 public:
  // The result is replaced by the clipped subject (empty when nothing is left).
  void ClipPolygon(const ClipPolygonT& clip, const ClipPolygonT& subject, ClipPolygonT& result);

 private:
  std::vector<ClipLine> m_Lines;
  ClipPolygonT m_A;
  ClipPolygonT m_B;
};

}  // namespace tarn::graphics
