#pragma once
// Filling one row of pixels of a triangle: the specialised loops for the usual
// combinations of texture filter, colour and blending.
#include <cstddef>
#include <cstdint>

#include "platform/video/TexelSampler.h"

namespace tarn::platform::video::raster {

enum class TexMode { None, Point, Bilinear };
enum class ColorMode { White, Flat, Gouraud };
enum class BlendMode { Replace, Normal, Additive, Generic };

// One row of pixels to fill and everything its loop reads: texel coordinates and
// colour at the first pixel and their steps per pixel, all fixed point.
struct Span {
  std::uint32_t* dst = nullptr;
  int count = 0;
  Sampler tex;
  std::int64_t s = 0, t = 0, ds = 0, dt = 0;
  std::uint32_t flat = 0xFFFFFFFF;
  // a, r, g, b in 16.16, set by the maker: a span is made for every primitive, and one
  // cleared whole is cleared with a string instruction slow to start.
  std::int32_t c[4], dc[4];
  DWORD srcBlend = D3DBLEND_ONE, destBlend = D3DBLEND_ZERO;
};

using SpanFunction = void (*)(Span&);

// Where one row of a primitive starts: all else of its span is the same for every row.
struct SpanRow {
  std::uint32_t* dst;
  int count;
  std::int64_t s, t;
};

using RowsFunction = void (*)(const Span& shared, const SpanRow* rows, int count);

// The loop for a combination.
SpanFunction PickSpan(TexMode t, ColorMode c, BlendMode b);

// A quadrilateral's rows, found and started eight rows at a time. Row `first` + j of it
// covers the pixels i, within [0, width) and the clip's columns, where floor(m / divisor)
// bounds i from below (-floor for each of the `lowers` edges, listed first) and from above
// (each of the `uppers` next), m = start + j * step being that edge's value; the row is
// empty where the m of a horizontal edge (the rest) is below 0. Every m is an integer of
// less than 2^52, so that doubles hold it and the floor of its quotient exactly.
struct QuadRows {
  double start[4], step[4], divisor[4];
  int lowers = 0, uppers = 0;
  int first = 0, last = -1;
  int width = 0, clipLeft = 0, clipRight = -1;
  std::uint8_t* pixels = nullptr;  // row 0 of a 32-bit target
  std::ptrdiff_t pitch = 0;        // in bytes
  // A row's first texel coordinates, as FixedPlane::At(x0, y) then stepped to the clip:
  // ((origin + dy * y + dx * x0) >> 8) + (from - x0) * step.
  std::int64_t sOrigin = 0, sdx = 0, sdy = 0, ds = 0, tOrigin = 0, tdx = 0, tdy = 0, dt = 0;
};

// Fills the rows of such a quadrilateral with `fill` (a RowsFunction of PickClampedRows).
using QuadRowsFunction = void (*)(const QuadRows& quad, const Span& shared, RowsFunction fill);

// The loop for such rows; nullptr where the loops in use lack it (all but AVX-512) or
// while it is forgone.
QuadRowsFunction PickQuadRows();

// PickQuadRows gives nullptr while `off` (for tests that compare its rows with those
// found one by one).
void ForgoQuadRows(bool off);

// The loop for rows of one primitive, each a bilinear span of a texture with clamped
// addressing, whose texel coordinates, over every pixel and up to eight past each span's
// end, lie within 2^29 (the caller sees to that): it leaves out the checks of each span
// and sets up once for all the rows. Nullptr where the loops in use lack it (SSE2), for
// gouraud colour, the generic blend, other addressing, or a texture one texel wide or
// too large.
RowsFunction PickClampedRows(ColorMode c, BlendMode b, const Sampler& tex);

// Copies `rows` rows of `count` texels (each row `srcStride` words after the last) onto
// rows of a 32-bit target (`dstStride` words apart), modulated by a flat colour and
// blended: the pixels of spans that sample texel centres 1:1, every texel inside the
// texture. Not for gouraud colour or the generic blend.
void CopyRows(ColorMode c, BlendMode b, std::uint32_t* dst, std::ptrdiff_t dstStride, const std::uint32_t* src,
              std::ptrdiff_t srcStride, int count, int rows, std::uint32_t orMask, std::uint32_t flat);

// An upright rectangle of a texture drawn with bilinear filtering onto a 32-bit target,
// its texel coordinates stepping along the rows only for s and down the columns only
// for t: s (16.16) at each row's first pixel and its step per pixel, t of row k as
// (t + k * dt + 128) >> 8 (t and dt with 24 fractional bits).
struct ScaledRect {
  std::uint32_t* dst = nullptr;
  std::ptrdiff_t dstStride = 0;  // in pixels
  int count = 0, rows = 0;
  Sampler tex;
  std::int64_t s = 0, ds = 0, t = 0, dt = 0;
  std::uint32_t flat = 0xFFFFFFFF;
};

// Draws such a rectangle, modulated by a flat colour (unless white) and blended, with
// the pixels of filling its rows one by one; false (nothing drawn) when it needs what
// this loop lacks: the AVX2 loops, clamped addressing, a step of at most four texels
// forward, a texture and coordinates within 32 bits, a colour mode other than gouraud
// or the generic blend.
bool ScaleRect(ColorMode c, BlendMode b, const ScaledRect& rect);

// The loops are chosen once, at start-up, from the processor: AVX-512 where it has it,
// else AVX2 where it has that, else SSE2. Forced to a set, the loops of that set draw
// everything (those of the processor where it lacks them), with the same pixels (for
// tests).
enum class LoopSet { Processor, Avx2, Sse2 };
void ForceLoops(LoopSet set);

// Whether the processor's loops draw from a texture's neighbour table where it has one.
bool LoopsReadNeighbourTexels();

}  // namespace tarn::platform::video::raster
