#pragma once
// Which pixels a triangle covers: pixel (i, j) when its centre (i, j) lies inside, by
// the top-left rule on the edges, with positions snapped to 1/256 pixel and all edge
// arithmetic in 64-bit integers.
#include <algorithm>
#include <cmath>
#include <cstdint>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/video/FixedPoint.h"

namespace tarn::platform::video::raster {

// Sub-pixel precision of positions.
constexpr int kSubBits = 8;
constexpr double kSubScale = 1 << kSubBits;

inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
  std::int64_t q = a / b;
  if ((a % b) != 0 && a < 0) --q;
  return q;
}

inline std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// Calls span(y, x0, x1) for every row of pixels whose centres (i, j) the convex polygon
// of N corners covers, by the top-left rule on its edges, within [0, width) x
// [0, height), for the rows from `top` to `bottom`. The edges are set up exactly at the
// first row drawn, so a row gives the same span whichever rows are skipped. The corners
// run round the polygon one way or the other, the first three not in a line.
template <int N, class SpanFn>
void CoverPolygon(const double* px, const double* py, int width, int height, int top, int bottom, SpanFn&& span);

// The corners snapped to sub-pixels, as CoverPolygon snaps them.
template <int N>
void SnapCorners(const double* px, const double* py, std::int64_t* X, std::int64_t* Y) {
  for (int i = 0; i < N; ++i) {
    X[i] = RoundToInt64(px[i] * kSubScale);
    Y[i] = RoundToInt64(py[i] * kSubScale);
  }
}

// SnapCorners of four corners within the band one pixel round a target (whose sides are at
// most 16384 pixels), snapped into 32 bits: the same numbers, two at a time.
inline void SnapBandCorners(const double* px, const double* py, std::int64_t* X, std::int64_t* Y) {
#ifdef __SSE2__
  const __m128d scale = _mm_set1_pd(kSubScale), half = _mm_set1_pd(0.5);
  const auto snap = [&scale, &half](const double* from, std::int64_t* to) {
    for (int i = 0; i < 4; i += 2) {
      const __m128d sum = _mm_add_pd(_mm_mul_pd(_mm_loadu_pd(from + i), scale), half);
      const __m128i truncated = _mm_cvttpd_epi32(sum);
      // One less where truncating went up, as RoundToInt64 takes the floor.
      const __m128i up = _mm_castpd_si128(_mm_cmpgt_pd(_mm_cvtepi32_pd(truncated), sum));
      const __m128i floor = _mm_add_epi32(truncated, _mm_shuffle_epi32(up, _MM_SHUFFLE(3, 3, 2, 0)));
      to[i] = _mm_cvtsi128_si32(floor);
      to[i + 1] = _mm_cvtsi128_si32(_mm_shuffle_epi32(floor, 1));
    }
  };
  snap(px, X);
  snap(py, Y);
#else
  SnapCorners<4>(px, py, X, Y);
#endif
}

// One slanted edge of a polygon as coverage walks it down the rows: the floor of its bound
// kept as quotient and remainder of a division by `divisor`, stepped by dq, dr a row.
struct CoverEdge {
  std::int64_t q, r, dq, dr, divisor;
  void Step() {
    q += dq;
    r += dr;
    const bool carry = r >= divisor;
    q += carry;
    r -= carry ? divisor : 0;
  }
};

// The rows from `first` to `last` of a polygon of L lower and U upper edges, the rest of its
// N horizontal: the counts known when compiling, its edges step in registers.
template <int N, int L, int U, class SpanFn>
void WalkEdges(const CoverEdge* lowerEdges, const CoverEdge* upperEdges, const CoverEdge* flatEdges,
               std::int64_t first, std::int64_t last, int width, SpanFn& span) {
  constexpr int F = N - L - U;
  CoverEdge lower[L], upper[U], flat[F > 0 ? F : 1];
  std::copy(lowerEdges, lowerEdges + L, lower);
  std::copy(upperEdges, upperEdges + U, upper);
  std::copy(flatEdges, flatEdges + F, flat);
  for (std::int64_t j = first; j <= last; ++j) {
    std::int64_t lo = 0, hi = width - 1;
    bool empty = false;
    for (int k = 0; k < L; ++k) {
      lo = std::max(lo, -lower[k].q);
      lower[k].Step();
    }
    for (int k = 0; k < U; ++k) {
      hi = std::min(hi, upper[k].q);
      upper[k].Step();
    }
    for (int k = 0; k < F; ++k) {
      empty = empty || flat[k].q < 0;
      flat[k].q += flat[k].dq;
    }
    if (!empty && lo <= hi) span(static_cast<int>(j), static_cast<int>(lo), static_cast<int>(hi));
  }
}

// WalkEdges for the counts of a polygon's lower and upper edges, each at least one.
template <int N, int L, int U, class SpanFn>
void DispatchEdges(int lowers, int uppers, const CoverEdge* lower, const CoverEdge* upper, const CoverEdge* flat,
                   std::int64_t first, std::int64_t last, int width, SpanFn& span) {
  if (lowers == L && uppers == U) {
    WalkEdges<N, L, U>(lower, upper, flat, first, last, width, span);
  } else if constexpr (L + U < N) {
    DispatchEdges<N, L, U + 1>(lowers, uppers, lower, upper, flat, first, last, width, span);
  } else if constexpr (L + 1 < N) {
    DispatchEdges<N, L + 1, 1>(lowers, uppers, lower, upper, flat, first, last, width, span);
  }
}

// CoverPolygon of corners already snapped (SnapCorners), for a caller that needs them too.
template <int N, class SpanFn>
void CoverSnapped(const std::int64_t* snappedX, const std::int64_t* snappedY, int width, int height, int top,
                  int bottom, SpanFn&& span) {
  std::int64_t X[N], Y[N];
  std::copy(snappedX, snappedX + N, X);
  std::copy(snappedY, snappedY + N, Y);
  std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (area == 0) return;
  if (area < 0) {
    std::reverse(X + 1, X + N);
    std::reverse(Y + 1, Y + N);
  }
  // The edge function at pixel (i, j) is dx * (j * S - ay) - dy * (i * S - ax), and the
  // pixel is inside when it is >= need for every edge. With m_j = its value at i = 0
  // less need (stepping by dx * S per row) and B = |dy| * S, an edge with dy > 0 bounds
  // i <= floor(m_j / B) and one with dy < 0 bounds i >= -floor(m_j / B); a horizontal
  // edge keeps or drops whole rows (m_j >= 0). The floor is kept as quotient and
  // remainder, so rows need no division; the edges are kept apart by kind, so rows need
  // no branch either.
  using Edge = CoverEdge;
  Edge lower[N], upper[N], flat[N];
  int lowers = 0, uppers = 0, flats = 0;
  const std::int64_t S = 1 << kSubBits;
  const std::int64_t yMinFixed = *std::min_element(Y, Y + N), yMaxFixed = *std::max_element(Y, Y + N);
  const std::int64_t rowFirst = std::max<std::int64_t>(CeilDiv(yMinFixed, S), std::max(top, 0));
  const std::int64_t rowLast = std::min<std::int64_t>(FloorDiv(yMaxFixed, S), std::min(bottom, height - 1));
  if (rowFirst > rowLast) return;
  for (int i = 0; i < N; ++i) {
    const int a = i, b = (i + 1) % N;
    const std::int64_t dx = X[b] - X[a], dy = Y[b] - Y[a];
    const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
    const std::int64_t m = dx * (rowFirst * S - Y[a]) + dy * X[a] - (topLeft ? 0 : 1);
    if (dy == 0) {
      flat[flats++] = {m, 0, dx * S, 0, 1};
      continue;
    }
    Edge& e = dy < 0 ? lower[lowers++] : upper[uppers++];
    e.divisor = (dy < 0 ? -dy : dy) * S;
    e.q = FloorDiv(m, e.divisor);
    e.r = m - e.q * e.divisor;
    e.dq = FloorDiv(dx * S, e.divisor);
    e.dr = dx * S - e.dq * e.divisor;
  }
  DispatchEdges<N, 1, 1>(lowers, uppers, lower, upper, flat, rowFirst, rowLast, width, span);
}

template <int N, class SpanFn>
void CoverPolygon(const double* px, const double* py, int width, int height, int top, int bottom, SpanFn&& span) {
  std::int64_t X[N], Y[N];
  SnapCorners<N>(px, py, X, Y);
  CoverSnapped<N>(X, Y, width, height, top, bottom, span);
}

// CoverPolygon for a triangle.
template <class SpanFn>
void Cover(const double px[3], const double py[3], int width, int height, int top, int bottom, SpanFn&& span) {
  CoverPolygon<3>(px, py, width, height, top, bottom, span);
}

// Cuts a polygon to x >= lo, x <= hi, y >= lo, y <= hi (Sutherland-Hodgman). New points
// are computed from the inside end of each edge, so two triangles sharing an edge get
// the same points.
inline int ClipPolygon(double (*pts)[2], int n, double (*out)[2], int axis, double bound, bool keepBelow) {
  auto inside = [&](const double* p) { return keepBelow ? p[axis] <= bound : p[axis] >= bound; };
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const double* a = pts[i];
    const double* b = pts[(i + 1) % n];
    const bool ia = inside(a), ib = inside(b);
    if (ia) {
      out[m][0] = a[0];
      out[m][1] = a[1];
      ++m;
    }
    if (ia != ib) {
      const double* in = ia ? a : b;
      const double* outside = ia ? b : a;
      const double t = (bound - in[axis]) / (outside[axis] - in[axis]);
      out[m][axis] = bound;
      out[m][1 - axis] = in[1 - axis] + t * (outside[1 - axis] - in[1 - axis]);
      ++m;
    }
  }
  return m;
}

// Covers the triangle, first clipped to a band one pixel beyond the target when it
// reaches outside it (the band's edges pass through no pixel centre of the target).
template <class SpanFn>
void CoverClipped(const double x[3], const double y[3], int width, int height, int top, int bottom, SpanFn&& span) {
  const double left = -1, upper = -1, right = width, lower = height;
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    inside = inside && x[i] >= left && x[i] <= right && y[i] >= upper && y[i] <= lower;
  }
  if (inside) {
    Cover(x, y, width, height, top, bottom, span);
    return;
  }
  double a[8][2], b[8][2];
  for (int i = 0; i < 3; ++i) {
    a[i][0] = x[i];
    a[i][1] = y[i];
  }
  int n = ClipPolygon(a, 3, b, 0, left, false);
  n = ClipPolygon(b, n, a, 0, right, true);
  n = ClipPolygon(a, n, b, 1, upper, false);
  n = ClipPolygon(b, n, a, 1, lower, true);
  for (int k = 1; k + 1 < n; ++k) {
    const double fx[3] = {a[0][0], a[k][0], a[k + 1][0]};
    const double fy[3] = {a[0][1], a[k][1], a[k + 1][1]};
    Cover(fx, fy, width, height, top, bottom, span);
  }
}
}  // namespace tarn::platform::video::raster
