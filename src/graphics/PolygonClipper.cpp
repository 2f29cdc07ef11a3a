#include "graphics/PolygonClipper.h"

#include <utility>

namespace tarn::graphics {

int Orientation(const ClipPoint& a, const ClipPoint& b, const ClipPoint& c) {
  const double k =
      static_cast<double>(b.X - a.X) * (c.Y - a.Y) - static_cast<double>(c.X - a.X) * (b.Y - a.Y);
  const float rounded = static_cast<float>(k);
  return rounded > 0.0f ? 1 : (rounded < 0.0f ? -1 : 0);
}

ClipLine LineThrough(const ClipPoint& a, const ClipPoint& b) {
  ClipLine line;
  line.a = b.Y - a.Y;
  line.b = a.X - b.X;
  line.c = -line.a * a.X - line.b * a.Y;
  return line;
}

bool IsInside(const ClipLine& line, const ClipPoint& p) {
  const double value =
      static_cast<double>(line.a) * p.X + static_cast<double>(line.b) * p.Y + line.c;
  return static_cast<float>(value) > -0.5f;
}

ClipPoint Intersect(const ClipLine& line, const ClipPoint& p, const ClipPoint& q) {
  const ClipLine pq = LineThrough(p, q);
  const float d = 1.0f / (pq.b * line.a - pq.a * line.b);
  return ClipPoint(d * (pq.c * line.b - pq.b * line.c), (pq.a * line.c - line.a * pq.c) * d);
}

void ClipAgainstLine(const ClipLine& line, ClipPolygonT& input, ClipPolygonT& output) {
  if (input.size() <= 1) {
    input.clear();
    output.clear();
    return;
  }
  ClipPoint prev = input.back();
  bool prevInside = IsInside(line, prev);
  for (const ClipPoint& cur : input) {
    const bool curInside = IsInside(line, cur);
    if (curInside && prevInside) {
      output.push_back(cur);
    } else if (!curInside && prevInside) {
      output.push_back(Intersect(line, cur, prev));
    } else if (curInside) {
      output.push_back(Intersect(line, prev, cur));
      output.push_back(cur);
    }
    prev = cur;
    prevInside = curInside;
  }
  input.clear();
}

void FanTriangulate(const ClipPolygonT& polygon, ClipPolygonT& triangles) {
  for (size_t k = 1; k + 1 < polygon.size(); ++k) {
    triangles.push_back(polygon[0]);
    triangles.push_back(polygon[k]);
    triangles.push_back(polygon[k + 1]);
  }
}

namespace {

// 1 or -1 as Orientation gives for the corners of a convex polygon taken in order, from twice
// its signed area; 0 when it encloses none.
int Winding(const ClipPolygonT& polygon) {
  double twiceArea = 0.0;
  for (size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    twiceArea += static_cast<double>(polygon[j].X) * polygon[i].Y -
                 static_cast<double>(polygon[i].X) * polygon[j].Y;
  }
  return twiceArea > 0.0 ? 1 : (twiceArea < 0.0 ? -1 : 0);
}

}  // namespace

void CPolygonClipper::ClipPolygon(const ClipPolygonT& clip, const ClipPolygonT& subject,
                                  ClipPolygonT& result) {
  result.clear();
  const size_t n = clip.size();
  if (subject.size() <= 2 || n < 3) {
    return;
  }
  // Edges are walked so that the inside lies on the positive side of every edge line. The
  // winding is read from the signed area of the whole polygon: an intersection of quads may
  // begin with two points a rounding error apart, whose turn with the third says nothing.
  m_Lines.clear();
  if (Winding(clip) == 1) {
    m_Lines.push_back(LineThrough(clip[0], clip[n - 1]));
    for (size_t i = n - 1; i > 0; --i) {
      m_Lines.push_back(LineThrough(clip[i], clip[i - 1]));
    }
  } else {
    m_Lines.push_back(LineThrough(clip[n - 1], clip[0]));
    for (size_t i = 0; i + 1 < n; ++i) {
      m_Lines.push_back(LineThrough(clip[i], clip[i + 1]));
    }
  }
  m_A.assign(subject.begin(), subject.end());
  m_B.clear();
  for (const ClipLine& line : m_Lines) {
    ClipAgainstLine(line, m_A, m_B);
    std::swap(m_A, m_B);
  }
  // After each step the clipped polygon sits in m_A again.
  result.swap(m_A);
}

}  // namespace tarn::graphics
