#pragma once
// The span loops written for more than one instruction set, as one table per set. The
// AVX2 table lives in SpanFillAvx2.cpp, the one file compiled for AVX2, and the AVX-512
// loops that take the place of some of its entries in SpanFillAvx512.cpp; the fillers
// read the table chosen once at start-up from the processor (see ForceLoops). The tables
// and everything else shared with those files are plain data: an inline function compiled
// there could be the copy the linker keeps for the whole program.
#include <cstddef>
#include <cstdint>

#include "platform/video/SpanFill.h"

namespace tarn::platform::video::raster {

// The most texels a ScaleRect pixel may step forward.
constexpr int kMostRectStep = 4;

// d * (255 - a) + s * a of a colour blended normally, the colour's part worked out once.
struct NormalTerms {
  std::uint16_t colour[4];  // s * a of each channel, b g r a
  std::uint16_t inverse;    // 255 - a
};

// Loops indexed by colour (white, flat) and blend (replace, normal, additive); a null
// entry where the set has no such loop.
struct SpanLoops {
  using CopyRowsFunction = void (*)(std::uint32_t* d, std::ptrdiff_t dStride, const std::uint32_t* from,
                                    std::ptrdiff_t fromStride, int count, int rows, std::uint32_t orMask,
                                    std::uint32_t flat);
  using EightsFunction = int (*)(std::uint32_t* d, int count, const Sampler& tex, std::int64_t s, std::int64_t t,
                                 std::int64_t ds, std::int64_t dt, std::uint32_t flat);
  using RectFunction = void (*)(const ScaledRect& rect);

  // Rows of texels modulated and blended onto rows of the target (CopyRows).
  CopyRowsFunction copyRows[2][3];
  // Bilinear samples, every texel inside a texture within 32 bits, eight pixels at a
  // time: returns how many pixels it drew (a multiple of eight).
  EightsFunction eights[2][3];
  // Bilinear rows of one primitive with clamped addressing (see PickClampedRows), for
  // textures at least two texels wide, rows stepping down the texture.
  RowsFunction clampedRows[2][3];
  // ScaleRect, on the conditions it lists.
  RectFunction scaleRect[2][3];
  // Spans of one colour, eight pixels at a time: how many pixels they blended.
  int (*normalEights)(std::uint32_t* d, int count, const NormalTerms& terms);
  int (*additiveEights)(std::uint32_t* d, int count, std::uint32_t add);
  // The rows of a quadrilateral (PickQuadRows), null where the set lacks them.
  QuadRowsFunction quadRows;
};

// Defined only where the compiler targets x86-64.
extern const SpanLoops kAvx2Loops;
// The clamped rows sixteen pixels at a time, which take the place of the AVX2 ones where
// the processor has AVX-512 (its foundation and byte and word instructions).
extern const RowsFunction kAvx512ClampedRows[2][3];
// ScaleRect sixteen pixels at a time, in place of the AVX2 one on such a processor.
extern const SpanLoops::RectFunction kAvx512ScaleRect[2][3];
// The copied rows of CopyRows sixteen pixels at a time, likewise.
extern const SpanLoops::CopyRowsFunction kAvx512CopyRows[2][3];
// The rows of a quadrilateral found eight at a time (PickQuadRows).
void QuadRowsAvx512(const QuadRows& quad, const Span& shared, RowsFunction fill);

// The table in use.
const SpanLoops& Loops();

}  // namespace tarn::platform::video::raster
