#pragma once
// A polygon of N float corners (the engine uses four), for outlines and hit tests.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include "misc/Geometry.h"
#include "misc/Rect.h"
#include "misc/Vector.h"

namespace tarn::misc {

template <std::size_t N>
struct Poly {
  std::array<FloatVector, N> Points{};

  // Indices beyond the last corner are held to it.
  FloatVector& Point(std::size_t i) { return Points[std::min(i, N - 1)]; }
  const FloatVector& Point(std::size_t i) const { return Points[std::min(i, N - 1)]; }

  // Inside a convex polygon of either winding. Points on an edge, or within the
  // tolerance of one, are outside; so is everything when a corner or the point is no number
  // (the comparisons are written so that NaN fails them).
  bool IsContains(float x, float y) const {
    const FloatVector p(x, y);
    const float reference = Cross(Points[N - 2], Points[N - 1], p);
    if (!(reference * Cross(Points[N - 1], Points[0], p) >= kGeometryTolerance)) return false;
    for (std::size_t i = 0; i + 2 < N; ++i)
      if (!(reference * Cross(Points[i], Points[i + 1], p) >= kGeometryTolerance)) return false;
    return true;
  }
  bool IsContains(const FloatVector& p) const { return IsContains(p.X, p.Y); }

  // One polygon wholly inside the other, or two edges crossing.
  bool IsIntersects(const Poly& o) const {
    if (ContainsAll(o) || o.ContainsAll(*this)) return true;
    FloatVector hit;
    for (std::size_t i = 0; i < N; ++i)
      for (std::size_t j = 0; j < N; ++j)
        if (GetSegmentsIntersect(Points[i], Points[(i + 1) % N], o.Points[j],
                                 o.Points[(j + 1) % N], hit))
          return true;
    return false;
  }

  // Multiplies every corner's x by sx and y by sy.
  void Scale(float sx, float sy) {
    for (auto& p : Points) p = {p.X * sx, p.Y * sy};
  }

  FloatRect GetBoundingRect() const {
    FloatVector low = Points[0], high = Points[0];
    for (const auto& p : Points) {
      low = {std::min(low.X, p.X), std::min(low.Y, p.Y)};
      high = {std::max(high.X, p.X), std::max(high.Y, p.Y)};
    }
    return FloatRect(low, high);
  }

  Poly& operator*=(const Matrix<float>& m) { return Each([&](FloatVector& p) { p *= m; }); }

  friend Poly operator+(Poly a, const FloatVector& v) { return a.Each([&](auto& p) { p += v; }); }
  friend Poly operator-(Poly a, const FloatVector& v) { return a.Each([&](auto& p) { p -= v; }); }
  friend Poly operator+(Poly a, const IntVector& v) { return a.Each([&](auto& p) { p += v; }); }
  friend Poly operator-(Poly a, const IntVector& v) { return a.Each([&](auto& p) { p -= v; }); }
  friend Poly operator*(Poly a, float f) { return a.Each([&](auto& p) { p *= f; }); }
  friend Poly operator*(Poly a, const Matrix<float>& m) { return a *= m; }

  // Corners equal within the tolerance in each coordinate.
  friend bool operator==(const Poly& a, const Poly& b) {
    for (std::size_t i = 0; i < N; ++i)
      if (std::fabs(a.Points[i].X - b.Points[i].X) > kGeometryTolerance ||
          std::fabs(a.Points[i].Y - b.Points[i].Y) > kGeometryTolerance)
        return false;
    return true;
  }
  friend bool operator!=(const Poly& a, const Poly& b) { return !(a == b); }

 private:
  // The cross product of (p - from) with the edge (to - from).
  static float Cross(const FloatVector& from, const FloatVector& to, const FloatVector& p) {
    return (p.X - from.X) * (to.Y - from.Y) - (p.Y - from.Y) * (to.X - from.X);
  }
  bool ContainsAll(const Poly& o) const {
    return std::all_of(o.Points.begin(), o.Points.end(),
                       [&](const FloatVector& p) { return IsContains(p); });
  }
  template <class F>
  Poly& Each(F f) {
    for (auto& p : Points) f(p);
    return *this;
  }
};

using Poly4 = Poly<4>;

// Corners (X, Y), (X + Width, Y), (X + Width, Y + Height), (X, Y + Height).
inline Poly4 Poly4FromRect(const FloatRect& r) {
  return {{{{r.X, r.Y}, {r.X + r.Width, r.Y}, {r.X + r.Width, r.Y + r.Height},
            {r.X, r.Y + r.Height}}}};
}
inline Poly4 Poly4FromPoints(const FloatVector& p0, const FloatVector& p1, const FloatVector& p2,
                             const FloatVector& p3) {
  return {{{p0, p1, p2, p3}}};
}

}  // namespace tarn::misc
