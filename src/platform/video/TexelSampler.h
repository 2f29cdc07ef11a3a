#pragma once
// Texel fetching for the rasteriser: addressing modes, point and bilinear sampling at
// texel coordinates in 16.16 fixed point (texel k's centre at k).
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/video/PixelMath.h"

namespace tarn::platform::video::raster {

// One mip level of a texture as 0xAARRGGBB words, with the bits OR'ed into every texel
// (alpha for formats without it, or channels a stage takes as white) and its addressing.
struct Sampler {
  const std::uint32_t* texels = nullptr;
  std::int32_t stride = 0;
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint32_t orMask = 0;
  DWORD addressU = D3DTADDRESS_CLAMP;
  DWORD addressV = D3DTADDRESS_CLAMP;
  // The texels beside their neighbours (see NeighbourTexels.h), null when the texture has
  // no such table.
  const std::uint32_t* neighbours = nullptr;
};

// A texel index of a row or column of n texels for an addressing mode (border counts as clamp).
inline std::int32_t Address(std::int64_t i, std::int32_t n, DWORD mode) {
  if (mode == D3DTADDRESS_WRAP) {
    std::int64_t r = i % n;
    return static_cast<std::int32_t>(r < 0 ? r + n : r);
  }
  if (mode == D3DTADDRESS_MIRROR) {
    const std::int64_t period = 2 * static_cast<std::int64_t>(n);
    std::int64_t r = i % period;
    if (r < 0) r += period;
    return static_cast<std::int32_t>(r < n ? r : period - 1 - r);
  }
  return static_cast<std::int32_t>(i < 0 ? 0 : (i >= n ? n - 1 : i));
}

inline std::uint32_t Fetch(const Sampler& t, std::int32_t x, std::int32_t y) {
  return t.texels[static_cast<std::ptrdiff_t>(y) * t.stride + x];
}

inline std::uint32_t SamplePoint(const Sampler& t, std::int64_t s, std::int64_t u, bool inside) {
  const std::int64_t x = (s + 0x8000) >> 16, y = (u + 0x8000) >> 16;
  if (inside) return Fetch(t, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
  return Fetch(t, Address(x, t.width, t.addressU), Address(y, t.height, t.addressV));
}

// Bilinear weighting of four texels with 8-bit fractions: first down the columns, then
// across, each step rounding down.
#ifdef __SSE2__
inline std::uint32_t Filter(std::uint32_t p00, std::uint32_t p10, std::uint32_t p01, std::uint32_t p11,
                            std::uint32_t fx, std::uint32_t fy) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i top = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p00)), zero);
  const __m128i topPair =
      _mm_unpacklo_epi64(top, _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p10)), zero));
  const __m128i bottomPair =
      _mm_unpacklo_epi64(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p01)), zero),
                         _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p11)), zero));
  const __m128i column = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(topPair, _mm_set1_epi16(static_cast<short>(256 - fy))),
                    _mm_mullo_epi16(bottomPair, _mm_set1_epi16(static_cast<short>(fy)))),
      8);
  const __m128i weights = _mm_set_epi16(static_cast<short>(fx), static_cast<short>(fx), static_cast<short>(fx),
                                        static_cast<short>(fx), static_cast<short>(256 - fx),
                                        static_cast<short>(256 - fx), static_cast<short>(256 - fx),
                                        static_cast<short>(256 - fx));
  const __m128i weighted = _mm_mullo_epi16(column, weights);
  const __m128i sum = _mm_srli_epi16(_mm_add_epi16(weighted, _mm_srli_si128(weighted, 8)), 8);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(sum, zero)));
}
#else
inline std::uint32_t Filter(std::uint32_t p00, std::uint32_t p10, std::uint32_t p01, std::uint32_t p11,
                            std::uint32_t fx, std::uint32_t fy) {
  return Lerp(Lerp(p00, p01, fy), Lerp(p10, p11, fy), fx);
}
#endif

inline std::uint32_t SampleBilinear(const Sampler& t, std::int64_t s, std::int64_t u, bool inside) {
  const std::int64_t x = s >> 16, y = u >> 16;
  const std::uint32_t fx = static_cast<std::uint32_t>(s >> 8) & 0xFF;
  const std::uint32_t fy = static_cast<std::uint32_t>(u >> 8) & 0xFF;
  std::int32_t x0, x1, y0, y1;
  if (inside) {
    x0 = static_cast<std::int32_t>(x);
    y0 = static_cast<std::int32_t>(y);
    if ((fx | fy) == 0) return Fetch(t, x0, y0);
    x1 = x0 + 1;
    y1 = y0 + 1;
  } else if (t.addressU == D3DTADDRESS_CLAMP && t.addressV == D3DTADDRESS_CLAMP) {
    const std::int64_t xMax = t.width - 1, yMax = t.height - 1;
    x0 = static_cast<std::int32_t>(std::clamp<std::int64_t>(x, 0, xMax));
    x1 = static_cast<std::int32_t>(std::clamp<std::int64_t>(x + 1, 0, xMax));
    y0 = static_cast<std::int32_t>(std::clamp<std::int64_t>(y, 0, yMax));
    y1 = static_cast<std::int32_t>(std::clamp<std::int64_t>(y + 1, 0, yMax));
  } else {
    x0 = Address(x, t.width, t.addressU);
    x1 = Address(x + 1, t.width, t.addressU);
    y0 = Address(y, t.height, t.addressV);
    y1 = Address(y + 1, t.height, t.addressV);
  }
  return Filter(Fetch(t, x0, y0), Fetch(t, x1, y0), Fetch(t, x0, y1), Fetch(t, x1, y1), fx, fy);
}

inline std::uint32_t Sample(const Sampler& t, bool linear, std::int64_t s, std::int64_t u) {
  return (linear ? SampleBilinear(t, s, u, false) : SamplePoint(t, s, u, false)) | t.orMask;
}

}  // namespace tarn::platform::video::raster
