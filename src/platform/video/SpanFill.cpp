#include "platform/video/SpanFill.h"

#include "platform/video/Coverage.h"
#include "platform/video/FlatSpans.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace tarn::platform::video::raster {
namespace {

#ifdef __SSE2__
// (x + 128) / 255 rounded, per 16-bit lane.
inline __m128i Divide255(__m128i x) {
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

// Each pixel's alpha in all four of its 16-bit lanes.
inline __m128i Alphas(__m128i x) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF); }

// Whether four pixels, two in each half as 16-bit lanes, all have alpha 0: blended,
// they leave the target as it is.
inline bool Transparent(__m128i lo, __m128i hi) {
  const __m128i alphas = _mm_and_si128(_mm_or_si128(lo, hi), _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0));
  return _mm_movemask_epi8(_mm_cmpeq_epi16(alphas, _mm_setzero_si128())) == 0xFFFF;
}

// Four pixels, two in each half as 16-bit lanes, blended onto the target at `at`.
template <BlendMode B>
inline void StoreFour(std::uint32_t* at, __m128i lo, __m128i hi) {
  __m128i* out = reinterpret_cast<__m128i*>(at);
  if (B == BlendMode::Replace) {
    _mm_storeu_si128(out, _mm_packus_epi16(lo, hi));
    return;
  }
  const __m128i zero = _mm_setzero_si128();
  const __m128i target = _mm_loadu_si128(out);
  const __m128i alo = Alphas(lo), ahi = Alphas(hi);
  if (B == BlendMode::Normal) {
    const __m128i full = _mm_set1_epi16(255);
    const __m128i dlo = _mm_unpacklo_epi8(target, zero), dhi = _mm_unpackhi_epi8(target, zero);
    lo = Divide255(_mm_add_epi16(_mm_mullo_epi16(lo, alo), _mm_mullo_epi16(dlo, _mm_sub_epi16(full, alo))));
    hi = Divide255(_mm_add_epi16(_mm_mullo_epi16(hi, ahi), _mm_mullo_epi16(dhi, _mm_sub_epi16(full, ahi))));
    _mm_storeu_si128(out, _mm_packus_epi16(lo, hi));
  } else {
    _mm_storeu_si128(out, _mm_adds_epu8(_mm_packus_epi16(Divide255(_mm_mullo_epi16(lo, alo)),
                                                         Divide255(_mm_mullo_epi16(hi, ahi))),
                                        target));
  }
}
#endif

// One row of texels onto one row of the target, modulated by a flat colour (unless
// white) and blended; the same numbers as the per-pixel helpers, four pixels at a time.
template <ColorMode C, BlendMode B>
void CopyRow(std::uint32_t* d, const std::uint32_t* from, int count, std::uint32_t orMask, std::uint32_t flat) {
  int i = 0;
#ifdef __SSE2__
  const __m128i zero = _mm_setzero_si128();
  const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(flat)), zero);
  const __m128i fill = _mm_set1_epi32(static_cast<int>(orMask));
  for (; i + 4 <= count; i += 4) {
    const __m128i texels = _mm_or_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i)), fill);
    if (B != BlendMode::Replace &&
        _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_srli_epi32(texels, 24), zero)) == 0xFFFF) {
      continue;  // four transparent texels leave the target as it is
    }
    __m128i lo = _mm_unpacklo_epi8(texels, zero), hi = _mm_unpackhi_epi8(texels, zero);
    if (C == ColorMode::Flat) {
      lo = Divide255(_mm_mullo_epi16(lo, colour));
      hi = Divide255(_mm_mullo_epi16(hi, colour));
    }
    StoreFour<B>(d + i, lo, hi);
  }
#endif
  for (; i < count; ++i) {
    std::uint32_t src = from[i] | orMask;
    if (B != BlendMode::Replace && (src >> 24) == 0) continue;
    if (C == ColorMode::Flat) src = Modulate(src, flat);
    if (B == BlendMode::Replace) d[i] = src;
    if (B == BlendMode::Normal) d[i] = BlendNormal(src, d[i]);
    if (B == BlendMode::Additive) d[i] = BlendAdditive(src, d[i]);
  }
}

#ifdef __SSE2__
// A span of bilinear samples, modulated by a flat colour (unless white) and blended,
// with every channel in a 16-bit lane from the texels to the target: the same numbers
// as SampleBilinear, Modulate and the blend helpers.
template <ColorMode C, BlendMode B>
void BilinearRow(std::uint32_t* d, int count, const Sampler& tex, std::int64_t s, std::int64_t t, std::int64_t ds,
                 std::int64_t dt, bool inside, std::uint32_t flat) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i full = _mm_set1_epi16(255);
  const __m128i whole = _mm_set1_epi16(256);
  const __m128i colour = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(flat)), zero);
  const __m128i fill = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(tex.orMask)), zero);
  const std::int64_t xMax = tex.width - 1, yMax = tex.height - 1;
  auto pair = [&zero](std::uint32_t a, std::uint32_t b) {
    return _mm_unpacklo_epi8(_mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)),
                                                _mm_cvtsi32_si128(static_cast<int>(b))),
                             zero);
  };
  for (int i = 0; i < count; ++i, s += ds, t += dt) {
    const std::int64_t x = s >> 16, y = t >> 16;
    const int fx = static_cast<int>(s >> 8) & 0xFF, fy = static_cast<int>(t >> 8) & 0xFF;
    __m128i top, bottom;
    if (inside) {
      const std::uint32_t* row = tex.texels + static_cast<std::ptrdiff_t>(y) * tex.stride + x;
      top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row)), zero);
      bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + tex.stride)), zero);
    } else {
      std::int32_t x0, x1, y0, y1;
      if (tex.addressU == D3DTADDRESS_CLAMP && tex.addressV == D3DTADDRESS_CLAMP) {
        x0 = static_cast<std::int32_t>(std::clamp<std::int64_t>(x, 0, xMax));
        x1 = static_cast<std::int32_t>(std::clamp<std::int64_t>(x + 1, 0, xMax));
        y0 = static_cast<std::int32_t>(std::clamp<std::int64_t>(y, 0, yMax));
        y1 = static_cast<std::int32_t>(std::clamp<std::int64_t>(y + 1, 0, yMax));
      } else {
        x0 = Address(x, tex.width, tex.addressU);
        x1 = Address(x + 1, tex.width, tex.addressU);
        y0 = Address(y, tex.height, tex.addressV);
        y1 = Address(y + 1, tex.height, tex.addressV);
      }
      top = pair(Fetch(tex, x0, y0), Fetch(tex, x1, y0));
      bottom = pair(Fetch(tex, x0, y1), Fetch(tex, x1, y1));
    }
    const __m128i wy = _mm_set1_epi16(static_cast<short>(fy));
    const __m128i column =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(top, _mm_sub_epi16(whole, wy)), _mm_mullo_epi16(bottom, wy)), 8);
    const __m128i wx = _mm_set1_epi16(static_cast<short>(fx));
    const __m128i weighted = _mm_mullo_epi16(column, _mm_unpacklo_epi64(_mm_sub_epi16(whole, wx), wx));
    __m128i px = _mm_or_si128(_mm_srli_epi16(_mm_add_epi16(weighted, _mm_srli_si128(weighted, 8)), 8), fill);
    if (B != BlendMode::Replace && _mm_extract_epi16(px, 3) == 0) continue;
    if (C == ColorMode::Flat) px = Divide255(_mm_mullo_epi16(px, colour));
    if (B == BlendMode::Normal) {
      const __m128i a = _mm_shufflelo_epi16(px, 0xFF);
      const __m128i target = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(d[i])), zero);
      px = Divide255(_mm_add_epi16(_mm_mullo_epi16(px, a), _mm_mullo_epi16(target, _mm_sub_epi16(full, a))));
    } else if (B == BlendMode::Additive) {
      const __m128i a = _mm_shufflelo_epi16(px, 0xFF);
      px = _mm_adds_epu8(_mm_packus_epi16(Divide255(_mm_mullo_epi16(px, a)), zero),
                         _mm_cvtsi32_si128(static_cast<int>(d[i])));
      d[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(px));
      continue;
    }
    d[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(px, zero)));
  }
}
#endif

#ifdef __SSE2__
// Bilinear samples of two pixels in the 16-bit lanes of one register. Pixel k reads the
// texel pairs top_k (at x, x + 1 of row y) and bottom_k (row y + 1) in the low 64 bits;
// fx and fy hold each pixel's weights in its four lanes. The same numbers as Filter.
inline __m128i FilterTwo(__m128i top0, __m128i bottom0, __m128i top1, __m128i bottom1, __m128i fx, __m128i fy) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i whole = _mm_set1_epi16(256);
  const __m128i top = _mm_unpacklo_epi32(top0, top1);  // left 0, left 1, right 0, right 1
  const __m128i bottom = _mm_unpacklo_epi32(bottom0, bottom1);
  const __m128i upper = _mm_sub_epi16(whole, fy);
  const __m128i left = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(top, zero), upper),
                    _mm_mullo_epi16(_mm_unpacklo_epi8(bottom, zero), fy)),
      8);
  const __m128i right = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(top, zero), upper),
                    _mm_mullo_epi16(_mm_unpackhi_epi8(bottom, zero), fy)),
      8);
  return _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(left, _mm_sub_epi16(whole, fx)), _mm_mullo_epi16(right, fx)), 8);
}

inline __m128i LoadPair(const std::uint32_t* at) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(at)); }

inline __m128i MakePair(std::uint32_t a, std::uint32_t b) {
  return _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(a)), _mm_cvtsi32_si128(static_cast<int>(b)));
}

// Two pixels' filter weights, each in its pixel's four lanes.
inline void Weights(int fx0, int fy0, int fx1, int fy1, __m128i& fx, __m128i& fy) {
  const __m128i all = _mm_unpacklo_epi64(_mm_unpacklo_epi32(_mm_cvtsi32_si128(fx0), _mm_cvtsi32_si128(fy0)),
                                         _mm_unpacklo_epi32(_mm_cvtsi32_si128(fx1), _mm_cvtsi32_si128(fy1)));
  fx = _mm_shufflehi_epi16(_mm_shufflelo_epi16(all, 0x00), 0x00);
  fy = _mm_shufflehi_epi16(_mm_shufflelo_epi16(all, 0xAA), 0xAA);
}

// Bilinear samples of four pixels, modulated by a flat colour (unless white) and
// blended, four pixels at a time; the rest of the span goes through BilinearRow. The
// same numbers as BilinearRow.
template <ColorMode C, BlendMode B>
void BilinearQuads(std::uint32_t* d, int count, const Sampler& tex, std::int64_t s, std::int64_t t, std::int64_t ds,
                   std::int64_t dt, bool inside, std::uint32_t flat) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(flat)), zero);
  const __m128i fill = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(tex.orMask)), zero);
  const bool clamp = tex.addressU == D3DTADDRESS_CLAMP && tex.addressV == D3DTADDRESS_CLAMP;
  // The texel pairs of one pixel and its weights.
  auto fetch = [&](std::int64_t ps, std::int64_t pt, __m128i& top, __m128i& bottom, int& fx, int& fy) {
    const std::int64_t x = ps >> 16, y = pt >> 16;
    fx = static_cast<int>(ps >> 8) & 0xFF;
    fy = static_cast<int>(pt >> 8) & 0xFF;
    if (inside) {
      const std::uint32_t* row = tex.texels + static_cast<std::ptrdiff_t>(y) * tex.stride + x;
      top = LoadPair(row);
      bottom = LoadPair(row + tex.stride);
      return;
    }
    std::int32_t x0, x1, y0, y1;
    if (clamp) {
      x0 = static_cast<std::int32_t>(std::clamp<std::int64_t>(x, 0, tex.width - 1));
      x1 = static_cast<std::int32_t>(std::clamp<std::int64_t>(x + 1, 0, tex.width - 1));
      y0 = static_cast<std::int32_t>(std::clamp<std::int64_t>(y, 0, tex.height - 1));
      y1 = static_cast<std::int32_t>(std::clamp<std::int64_t>(y + 1, 0, tex.height - 1));
    } else {
      x0 = Address(x, tex.width, tex.addressU);
      x1 = Address(x + 1, tex.width, tex.addressU);
      y0 = Address(y, tex.height, tex.addressV);
      y1 = Address(y + 1, tex.height, tex.addressV);
    }
    top = MakePair(Fetch(tex, x0, y0), Fetch(tex, x1, y0));
    bottom = MakePair(Fetch(tex, x0, y1), Fetch(tex, x1, y1));
  };
  // Sixteen texels without alpha give four pixels that leave the target as it is.
  const bool skipClear = B != BlendMode::Replace && (tex.orMask >> 24) == 0;
  const __m128i alphaBytes = _mm_set1_epi32(static_cast<int>(0xFF000000u));
  int i = 0;
  for (; i + 4 <= count; i += 4, s += 4 * ds, t += 4 * dt) {
    __m128i top[4], bottom[4];
    int fx[4], fy[4];
    for (int k = 0; k < 4; ++k) fetch(s + k * ds, t + k * dt, top[k], bottom[k], fx[k], fy[k]);
    if (skipClear) {
      const __m128i any = _mm_or_si128(_mm_or_si128(_mm_or_si128(top[0], top[1]), _mm_or_si128(top[2], top[3])),
                                       _mm_or_si128(_mm_or_si128(bottom[0], bottom[1]),
                                                    _mm_or_si128(bottom[2], bottom[3])));
      if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(any, alphaBytes), zero)) == 0xFFFF) continue;
    }
    __m128i lo, hi;
    for (int half = 0; half < 2; ++half) {
      const int k = 2 * half;
      __m128i wx, wy;
      Weights(fx[k], fy[k], fx[k + 1], fy[k + 1], wx, wy);
      __m128i px = _mm_or_si128(FilterTwo(top[k], bottom[k], top[k + 1], bottom[k + 1], wx, wy), fill);
      if (C == ColorMode::Flat) px = Divide255(_mm_mullo_epi16(px, colour));
      (half == 0 ? lo : hi) = px;
    }
    StoreFour<B>(d + i, lo, hi);
  }
  if (i < count) BilinearRow<C, B>(d + i, count - i, tex, s, t, ds, dt, inside, flat);
}
// Pixels of a span along a row of texels (no step down the texture) that is enlarged or
// drawn 1:1, every texel inside: the texels' columns are weighted once for the row,
// then each pixel weighs its two columns. The same numbers as BilinearQuads.
template <ColorMode C, BlendMode B>
void BilinearAlongRow(std::uint32_t* d, int count, const Sampler& tex, std::int64_t s, std::int64_t t, std::int64_t ds,
                      std::uint32_t flat) {
  constexpr int kPixels = 256;  // per pass: at most kPixels + 1 columns
  const __m128i zero = _mm_setzero_si128();
  const __m128i whole = _mm_set1_epi16(256);
  const __m128i colour = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(flat)), zero);
  const __m128i fill = _mm_unpacklo_epi8(_mm_set1_epi32(static_cast<int>(tex.orMask)), zero);
  const __m128i fy = _mm_set1_epi16(static_cast<short>((t >> 8) & 0xFF));
  const __m128i upper = _mm_sub_epi16(whole, fy);
  const std::uint32_t* top = tex.texels + static_cast<std::ptrdiff_t>(t >> 16) * tex.stride;
  const std::uint32_t* bottom = top + tex.stride;
  alignas(16) std::uint16_t columns[(kPixels + 4) * 4];
  // One pixel from its two columns, in the low four lanes.
  auto pixel = [&](const std::uint16_t* at, int fx) {
    const __m128i pair = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i wx = _mm_set1_epi16(static_cast<short>(fx));
    const __m128i weighted = _mm_mullo_epi16(pair, _mm_unpacklo_epi64(_mm_sub_epi16(whole, wx), wx));
    return _mm_srli_epi16(_mm_add_epi16(weighted, _mm_srli_si128(weighted, 8)), 8);
  };
  for (int done = 0; done < count; done += kPixels) {
    const int n = std::min(kPixels, count - done);
    const std::int64_t first = s >> 16;
    const int columnCount = static_cast<int>(((s + (n - 1) * ds) >> 16) - first) + 2;
    auto weigh = [&](int k, __m128i a, __m128i b) {
      a = _mm_unpacklo_epi8(a, zero);
      b = _mm_unpacklo_epi8(b, zero);
      _mm_store_si128(reinterpret_cast<__m128i*>(columns + 4 * k),
                      _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(a, upper), _mm_mullo_epi16(b, fy)), 8));
    };
    int column = 0;
    for (; column + 2 <= columnCount; column += 2) {
      weigh(column, _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + first + column)),
            _mm_loadl_epi64(reinterpret_cast<const __m128i*>(bottom + first + column)));
    }
    if (column < columnCount) {
      weigh(column, _mm_cvtsi32_si128(static_cast<int>(top[first + column])),
            _mm_cvtsi32_si128(static_cast<int>(bottom[first + column])));
    }
    std::uint32_t* out = d + done;
    for (int i = 0; i < n; i += 4) {
      __m128i px[4] = {zero, zero, zero, zero};
      for (int k = 0; k < 4 && i + k < n; ++k, s += ds) {
        px[k] = pixel(columns + 4 * ((s >> 16) - first), static_cast<int>(s >> 8) & 0xFF);
      }
      __m128i lo = _mm_or_si128(_mm_unpacklo_epi64(px[0], px[1]), fill);
      __m128i hi = _mm_or_si128(_mm_unpacklo_epi64(px[2], px[3]), fill);
      if (B != BlendMode::Replace && Transparent(lo, hi)) continue;
      if (C == ColorMode::Flat) {
        lo = Divide255(_mm_mullo_epi16(lo, colour));
        hi = Divide255(_mm_mullo_epi16(hi, colour));
      }
      if (i + 4 <= n) {
        StoreFour<B>(out + i, lo, hi);
      } else {
        std::uint32_t rest[4] = {};
        std::memcpy(rest, out + i, static_cast<std::size_t>(n - i) * 4);
        StoreFour<B>(rest, lo, hi);
        std::memcpy(out + i, rest, static_cast<std::size_t>(n - i) * 4);
      }
    }
  }
}
#endif

#if defined(__x86_64__) && defined(__GNUC__)
// The AVX2 loops, compiled for processors that have it and chosen at run time: the same
// numbers as the SSE2 ones, eight pixels at a time.
#define TARN_AVX2 __attribute__((target("avx2")))

std::atomic<bool> g_avx2Allowed{true};

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2") != 0;
  return has && g_avx2Allowed.load(std::memory_order_relaxed);
}

// Whether every texel index of the texture, and every texel coordinate inside it in
// 16.16, fits in 32 bits.
bool Within32Bits(const Sampler& tex) {
  return tex.width < 0x8000 && tex.height < 0x8000 &&
         static_cast<std::int64_t>(tex.stride) * (tex.height + 1) < 0x7FFFFFFF;
}

TARN_AVX2 inline __m256i Divide255x16(__m256i x) {
  x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

TARN_AVX2 inline __m256i Alphas16(__m256i x) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xFF), 0xFF);
}

// Each of two pixels' 32-bit values, picked by `which` from eight, in all the 16-bit
// lanes of its half.
TARN_AVX2 inline __m256i Spread(__m256i values, __m256i which) {
  const __m256i v = _mm256_permutevar8x32_epi32(values, which);
  return _mm256_or_si256(v, _mm256_slli_epi32(v, 16));
}

// Bilinear samples of two pixels, one in each half: texel pairs (x, x + 1) of rows y
// and y + 1 in the halves of top and bottom as bytes, weights spread over the halves.
// The result is in the low 64 bits of each half. The same numbers as FilterTwo.
TARN_AVX2 inline __m256i FilterPair(__m256i top, __m256i bottom, __m256i fx, __m256i fy) {
  const __m256i whole = _mm256_set1_epi16(256);
  const __m256i column = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(top, _mm256_sub_epi16(whole, fy)), _mm256_mullo_epi16(bottom, fy)), 8);
  const __m256i weights = _mm256_blend_epi32(_mm256_sub_epi16(whole, fx), fx, 0xCC);
  const __m256i weighted = _mm256_mullo_epi16(column, weights);
  return _mm256_srli_epi16(_mm256_add_epi16(weighted, _mm256_bsrli_epi128(weighted, 8)), 8);
}

// Bilinear samples of two pixels, one in each half: each half holds a pixel's texel pair
// of rows y (top) and y + 1 (bottom) as 16-bit lanes woven left, right channel by
// channel; up16 and fy16 hold each pixel's 256 - fy and fy in both 16-bit halves of its
// 32-bit lane, across its 256 - fx and fx, and `pick` selects the two pixels. The
// channels come out as 32-bit lanes. The same numbers as FilterPair.
TARN_AVX2 inline __m256i FilterWoven(__m256i top, __m256i bottom, __m256i up16, __m256i fy16, __m256i across,
                                     __m256i pick) {
  const __m256i column =
      _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(top, _mm256_permutevar8x32_epi32(up16, pick)),
                                         _mm256_mullo_epi16(bottom, _mm256_permutevar8x32_epi32(fy16, pick))),
                        8);
  return _mm256_srli_epi32(_mm256_madd_epi16(column, _mm256_permutevar8x32_epi32(across, pick)), 8);
}

// Bilinear samples of four pixels from their texel pairs (top of row y, bottom of row
// y + 1, one pixel a 64-bit lane), as 16-bit channels: 0, 1 | 2, 3. pickEven picks the
// weights of pixels 0 and 2, pickOdd of 1 and 3.
TARN_AVX2 inline __m256i FilterFour(__m256i top, __m256i bottom, __m256i up16, __m256i fy16, __m256i across,
                                    __m256i pickEven, __m256i pickOdd) {
  const __m256i zero = _mm256_setzero_si256();
  // Each texel pair's bytes woven channel by channel: left, right.
  const __m256i weave = _mm256_setr_epi8(0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15,  //
                                         0, 4, 1, 5, 2, 6, 3, 7, 8, 12, 9, 13, 10, 14, 11, 15);
  top = _mm256_shuffle_epi8(top, weave);
  bottom = _mm256_shuffle_epi8(bottom, weave);
  const __m256i even = FilterWoven(_mm256_unpacklo_epi8(top, zero), _mm256_unpacklo_epi8(bottom, zero), up16, fy16,
                                   across, pickEven);
  const __m256i odd = FilterWoven(_mm256_unpackhi_epi8(top, zero), _mm256_unpackhi_epi8(bottom, zero), up16, fy16,
                                  across, pickOdd);
  return _mm256_packus_epi32(even, odd);
}

// Bilinear samples of eight pixels at a time, every texel inside the texture, modulated
// by a flat colour (unless white) and blended; returns how many pixels it drew (a
// multiple of eight), leaving the rest of the span to the SSE2 loops.
template <ColorMode C, BlendMode B>
TARN_AVX2 int BilinearEightsAvx2(std::uint32_t* d, int count, const Sampler& tex, std::int64_t s, std::int64_t t,
                                 std::int64_t ds, std::int64_t dt, std::uint32_t flat) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i colour = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(flat)), zero);
  const __m256i fill = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(tex.orMask)), zero);
  const __m256i full = _mm256_set1_epi16(255);
  const __m256i bytes = _mm256_set1_epi32(0xFF);
  const __m256i stride = _mm256_set1_epi32(tex.stride);
  const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // Inside the texture every coordinate fits in 32 bits, so they are stepped modulo 2^32.
  const auto low = [](std::int64_t v) { return static_cast<int>(static_cast<std::uint32_t>(v)); };
  __m256i sv = _mm256_add_epi32(_mm256_set1_epi32(low(s)), _mm256_mullo_epi32(steps, _mm256_set1_epi32(low(ds))));
  __m256i tv = _mm256_add_epi32(_mm256_set1_epi32(low(t)), _mm256_mullo_epi32(steps, _mm256_set1_epi32(low(dt))));
  const __m256i ds8 = _mm256_set1_epi32(low(8 * ds)), dt8 = _mm256_set1_epi32(low(8 * dt));
  const __m256i pick02 = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2), pick13 = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
  const __m256i pick46 = _mm256_setr_epi32(4, 4, 4, 4, 6, 6, 6, 6), pick57 = _mm256_setr_epi32(5, 5, 5, 5, 7, 7, 7, 7);
  const auto* texels = reinterpret_cast<const long long*>(tex.texels);
  int i = 0;
  for (; i + 8 <= count; i += 8, sv = _mm256_add_epi32(sv, ds8), tv = _mm256_add_epi32(tv, dt8)) {
    const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(tv, 16), stride), _mm256_srai_epi32(sv, 16));
    const __m256i below = _mm256_add_epi32(index, stride);
    const __m256i top03 = _mm256_i32gather_epi64(texels, _mm256_castsi256_si128(index), 4);
    const __m256i top47 = _mm256_i32gather_epi64(texels, _mm256_extracti128_si256(index, 1), 4);
    const __m256i bottom03 = _mm256_i32gather_epi64(texels, _mm256_castsi256_si128(below), 4);
    const __m256i bottom47 = _mm256_i32gather_epi64(texels, _mm256_extracti128_si256(below, 1), 4);
    if (B != BlendMode::Replace && (tex.orMask >> 24) == 0) {
      // Sixteen texels without alpha give eight pixels that leave the target as it is.
      const __m256i any = _mm256_or_si256(_mm256_or_si256(top03, top47), _mm256_or_si256(bottom03, bottom47));
      const __m256i alphas = _mm256_and_si256(any, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
      if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alphas, zero)) == -1) continue;
    }
    const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(sv, 8), bytes);
    const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(tv, 8), bytes);
    // Pixels 0 and 2 in the low bytes' halves, 1 and 3 in the high ones; then 4 to 7.
    const __m256i p02 = FilterPair(_mm256_unpacklo_epi8(top03, zero), _mm256_unpacklo_epi8(bottom03, zero),
                                   Spread(fx, pick02), Spread(fy, pick02));
    const __m256i p13 = FilterPair(_mm256_unpackhi_epi8(top03, zero), _mm256_unpackhi_epi8(bottom03, zero),
                                   Spread(fx, pick13), Spread(fy, pick13));
    const __m256i p46 = FilterPair(_mm256_unpacklo_epi8(top47, zero), _mm256_unpacklo_epi8(bottom47, zero),
                                   Spread(fx, pick46), Spread(fy, pick46));
    const __m256i p57 = FilterPair(_mm256_unpackhi_epi8(top47, zero), _mm256_unpackhi_epi8(bottom47, zero),
                                   Spread(fx, pick57), Spread(fy, pick57));
    const __m256i first = _mm256_unpacklo_epi64(p02, p13);  // 0, 1 | 2, 3
    const __m256i second = _mm256_unpacklo_epi64(p46, p57);  // 4, 5 | 6, 7
    // As the target's bytes unpack: 0, 1 | 4, 5 and 2, 3 | 6, 7.
    __m256i lo = _mm256_or_si256(_mm256_permute2x128_si256(first, second, 0x20), fill);
    __m256i hi = _mm256_or_si256(_mm256_permute2x128_si256(first, second, 0x31), fill);
    if (C == ColorMode::Flat) {
      lo = Divide255x16(_mm256_mullo_epi16(lo, colour));
      hi = Divide255x16(_mm256_mullo_epi16(hi, colour));
    }
    __m256i* out = reinterpret_cast<__m256i*>(d + i);
    if (B == BlendMode::Replace) {
      _mm256_storeu_si256(out, _mm256_packus_epi16(lo, hi));
      continue;
    }
    const __m256i target = _mm256_loadu_si256(out);
    const __m256i alo = Alphas16(lo), ahi = Alphas16(hi);
    if (B == BlendMode::Normal) {
      const __m256i dlo = _mm256_unpacklo_epi8(target, zero), dhi = _mm256_unpackhi_epi8(target, zero);
      lo = Divide255x16(_mm256_add_epi16(_mm256_mullo_epi16(lo, alo), _mm256_mullo_epi16(dlo, _mm256_sub_epi16(full, alo))));
      hi = Divide255x16(_mm256_add_epi16(_mm256_mullo_epi16(hi, ahi), _mm256_mullo_epi16(dhi, _mm256_sub_epi16(full, ahi))));
      _mm256_storeu_si256(out, _mm256_packus_epi16(lo, hi));
    } else {
      _mm256_storeu_si256(out, _mm256_adds_epu8(_mm256_packus_epi16(Divide255x16(_mm256_mullo_epi16(lo, alo)),
                                                                   Divide255x16(_mm256_mullo_epi16(hi, ahi))),
                                                target));
    }
  }
  return i;
}
// Eight pixels as 16-bit lanes, pixels 0, 1 | 4, 5 in lo and 2, 3 | 6, 7 in hi (the
// order the target's bytes unpack in), blended onto eight pixels of the target. The
// same numbers as StoreFour.
template <BlendMode B>
TARN_AVX2 inline __m256i BlendEight(__m256i target, __m256i lo, __m256i hi) {
  if (B == BlendMode::Replace) return _mm256_packus_epi16(lo, hi);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alo = Alphas16(lo), ahi = Alphas16(hi);
  if (B == BlendMode::Normal) {
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i dlo = _mm256_unpacklo_epi8(target, zero), dhi = _mm256_unpackhi_epi8(target, zero);
    lo = Divide255x16(_mm256_add_epi16(_mm256_mullo_epi16(lo, alo), _mm256_mullo_epi16(dlo, _mm256_sub_epi16(full, alo))));
    hi = Divide255x16(_mm256_add_epi16(_mm256_mullo_epi16(hi, ahi), _mm256_mullo_epi16(dhi, _mm256_sub_epi16(full, ahi))));
    return _mm256_packus_epi16(lo, hi);
  }
  return _mm256_adds_epu8(
      _mm256_packus_epi16(Divide255x16(_mm256_mullo_epi16(lo, alo)), Divide255x16(_mm256_mullo_epi16(hi, ahi))),
      target);
}

// Each 32-bit lane of v clamped to [0, most].
TARN_AVX2 inline __m256i Clamp32(__m256i v, __m256i most) {
  return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), most);
}

// Whether the clamped AVX2 loops can take a texture: both directions clamped, at least
// two texels wide (they fetch texel pairs), every texel index within 32 bits.
bool ClampedAvx2Takes(const Sampler& tex) {
  return tex.addressU == D3DTADDRESS_CLAMP && tex.addressV == D3DTADDRESS_CLAMP && tex.width >= 2 && HasAvx2() &&
         Within32Bits(tex);
}

// Whether a span can take BilinearClampAvx2: a texture it takes and every texel
// coordinate of its pixels, rounded up to eight, within 32 bits.
bool ClampFitsAvx2(const Span& sp) {
  if (!ClampedAvx2Takes(sp.tex)) return false;
  constexpr std::int64_t kLimit = std::int64_t{1} << 30;
  const std::int64_t last = (sp.count + 7) / 8 * 8 - 1;
  const std::int64_t s1 = sp.s + last * sp.ds, t1 = sp.t + last * sp.dt;
  return std::abs(sp.ds) < kLimit && std::abs(sp.dt) < kLimit && std::abs(sp.s) < kLimit && std::abs(s1) < kLimit &&
         std::abs(sp.t) < kLimit && std::abs(t1) < kLimit;
}

// Bilinear samples with clamped addressing for rows of one primitive (their spans alike
// but for where they start), eight pixels at a time, modulated by a flat colour (unless
// white) and blended; the last few pixels of a row are masked. Each pixel fetches the
// texel pairs (x, x + 1) of its two rows at once, x kept within [0, width - 2]; where
// clamping would have fetched one texel twice, the pixel's horizontal weight falls
// wholly on that texel instead, which gives the same numbers as BilinearQuads. For
// textures at least two texels wide.
template <ColorMode C, BlendMode B>
TARN_AVX2 void BilinearClampRowsAvx2(const Span& sp, const SpanRow* rows, int rowCount) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i colour = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(sp.flat)), zero);
  const __m256i fill = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(sp.tex.orMask)), zero);
  const __m256i bytes = _mm256_set1_epi32(0xFF);
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i allRight = _mm256_set1_epi32(256);
  const __m256i whole = _mm256_set1_epi16(256);
  const __m256i stride = _mm256_set1_epi32(sp.tex.stride);
  const __m256i pairMax = _mm256_set1_epi32(sp.tex.width - 2), yMax = _mm256_set1_epi32(sp.tex.height - 1);
  const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const auto low = [](std::int64_t v) { return static_cast<int>(v); };
  const __m256i sSteps = _mm256_mullo_epi32(steps, _mm256_set1_epi32(low(sp.ds)));
  const __m256i tSteps = _mm256_mullo_epi32(steps, _mm256_set1_epi32(low(sp.dt)));
  const __m256i ds8 = _mm256_set1_epi32(low(8 * sp.ds)), dt8 = _mm256_set1_epi32(low(8 * sp.dt));
  const __m256i pick02 = _mm256_setr_epi32(0, 0, 0, 0, 2, 2, 2, 2), pick13 = _mm256_setr_epi32(1, 1, 1, 1, 3, 3, 3, 3);
  const __m256i pick46 = _mm256_setr_epi32(4, 4, 4, 4, 6, 6, 6, 6), pick57 = _mm256_setr_epi32(5, 5, 5, 5, 7, 7, 7, 7);
  const auto* texels = reinterpret_cast<const long long*>(sp.tex.texels);
  const bool skipClear = B != BlendMode::Replace && (sp.tex.orMask >> 24) == 0;
  for (const SpanRow* row = rows; row != rows + rowCount; ++row) {
    __m256i sv = _mm256_add_epi32(_mm256_set1_epi32(low(row->s)), sSteps);
    __m256i tv = _mm256_add_epi32(_mm256_set1_epi32(low(row->t)), tSteps);
    std::uint32_t* const dst = row->dst;
    const int count = row->count;
    for (int i = 0; i < count; i += 8, sv = _mm256_add_epi32(sv, ds8), tv = _mm256_add_epi32(tv, dt8)) {
      const __m256i x = _mm256_srai_epi32(sv, 16), y = _mm256_srai_epi32(tv, 16);
      const __m256i pair = Clamp32(x, pairMax);
      const __m256i row0 = _mm256_mullo_epi32(Clamp32(y, yMax), stride);
      const __m256i row1 = _mm256_mullo_epi32(Clamp32(_mm256_add_epi32(y, one), yMax), stride);
      const __m256i index = _mm256_add_epi32(row0, pair), below = _mm256_add_epi32(row1, pair);
      const __m256i top03 = _mm256_i32gather_epi64(texels, _mm256_castsi256_si128(index), 4);
      const __m256i top47 = _mm256_i32gather_epi64(texels, _mm256_extracti128_si256(index, 1), 4);
      const __m256i bottom03 = _mm256_i32gather_epi64(texels, _mm256_castsi256_si128(below), 4);
      const __m256i bottom47 = _mm256_i32gather_epi64(texels, _mm256_extracti128_si256(below, 1), 4);
      if (skipClear) {
        // The pairs hold every texel the pixels weigh: none with alpha leaves the target as it is.
        const __m256i any = _mm256_or_si256(_mm256_or_si256(top03, top47), _mm256_or_si256(bottom03, bottom47));
        const __m256i alphas = _mm256_and_si256(any, _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
        if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(alphas, zero)) == -1) continue;
      }
      __m256i fx = _mm256_and_si256(_mm256_srli_epi32(sv, 8), bytes);
      fx = _mm256_andnot_si256(_mm256_cmpgt_epi32(zero, x), fx);
      fx = _mm256_blendv_epi8(fx, allRight, _mm256_cmpgt_epi32(x, pairMax));
      // Each pixel's weights as 16-bit pairs: (256 - fy, fy) down, (256 - fx, fx) across.
      const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(tv, 8), bytes);
      const __m256i fy16 = _mm256_or_si256(fy, _mm256_slli_epi32(fy, 16));
      const __m256i up16 = _mm256_sub_epi16(whole, fy16);
      const __m256i across = _mm256_or_si256(_mm256_sub_epi32(allRight, fx), _mm256_slli_epi32(fx, 16));
      const __m256i first = FilterFour(top03, bottom03, up16, fy16, across, pick02, pick13);   // 0, 1 | 2, 3
      const __m256i second = FilterFour(top47, bottom47, up16, fy16, across, pick46, pick57);  // 4, 5 | 6, 7
      // As the target's bytes unpack: 0, 1 | 4, 5 and 2, 3 | 6, 7.
      __m256i lo = _mm256_or_si256(_mm256_permute2x128_si256(first, second, 0x20), fill);
      __m256i hi = _mm256_or_si256(_mm256_permute2x128_si256(first, second, 0x31), fill);
      if (C == ColorMode::Flat) {
        lo = Divide255x16(_mm256_mullo_epi16(lo, colour));
        hi = Divide255x16(_mm256_mullo_epi16(hi, colour));
      }
      auto* out = reinterpret_cast<__m256i*>(dst + i);
      if (i + 8 <= count) {
        _mm256_storeu_si256(out, BlendEight<B>(B == BlendMode::Replace ? zero : _mm256_loadu_si256(out), lo, hi));
      } else {
        // The pixels past the span's end are neither read nor written.
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), steps);
        auto* at = reinterpret_cast<int*>(dst + i);
        _mm256_maskstore_epi32(at, mask, BlendEight<B>(_mm256_maskload_epi32(at, mask), lo, hi));
      }
    }
  }
}

// One span of BilinearClampRowsAvx2.
template <ColorMode C, BlendMode B>
TARN_AVX2 void BilinearClampAvx2(const Span& sp) {
  const SpanRow row{sp.dst, sp.count, sp.s, sp.t};
  BilinearClampRowsAvx2<C, B>(sp, &row, 1);
}

// Two pixels, one in each half, from the weighted texel columns at a (low half) and b
// (high half), with their horizontal weights already spread over the halves.
TARN_AVX2 inline __m256i WeighColumnsBy(const std::uint16_t* a, const std::uint16_t* b, __m256i weights) {
  const __m256i pair = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(b), reinterpret_cast<const __m128i*>(a));
  const __m256i weighted = _mm256_mullo_epi16(pair, weights);
  return _mm256_srli_epi16(_mm256_add_epi16(weighted, _mm256_bsrli_epi128(weighted, 8)), 8);
}

// Texels of two rows as 16-bit lanes, weighted down by fy (upper = 256 - fy) into `at`.
TARN_AVX2 inline void WeighRows(std::uint16_t* at, __m256i top, __m256i bottom, __m256i upper, __m256i fy) {
  const __m256i weighed = _mm256_add_epi16(_mm256_mullo_epi16(top, upper), _mm256_mullo_epi16(bottom, fy));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), _mm256_srli_epi16(weighed, 8));
}

// The most texels a ScaleRect pixel may step forward.
constexpr int kMostRectStep = 4;

// ScaleRect with AVX2: each pass over up to kPixels pixels of the rows first works out
// every pixel's texel column and horizontal weights, the same for every row; then each
// row weighs the texel columns of its two texel rows, and its pixels the two columns
// they fall between, eight at a time. Texel columns or rows past the texture's edges
// repeat its edge ones. The same numbers as BilinearQuads.
template <ColorMode C, BlendMode B>
TARN_AVX2 void ScaleRectAvx2(const ScaledRect& r) {
  constexpr int kPixels = 128;
  constexpr int kMostColumns = kMostRectStep * kPixels + 2;
  const __m256i zero = _mm256_setzero_si256();
  const __m256i whole = _mm256_set1_epi16(256);
  const __m256i colour = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(r.flat)), zero);
  const __m256i fill = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(r.tex.orMask)), zero);
  const __m256i bytes = _mm256_set1_epi32(0xFF);
  const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i picks[4] = {_mm256_setr_epi32(0, 0, 0, 0, 4, 4, 4, 4), _mm256_setr_epi32(1, 1, 1, 1, 5, 5, 5, 5),
                            _mm256_setr_epi32(2, 2, 2, 2, 6, 6, 6, 6), _mm256_setr_epi32(3, 3, 3, 3, 7, 7, 7, 7)};
  const Sampler& tex = r.tex;
  alignas(32) std::uint16_t columns[(kMostColumns + 4) * 4];
  alignas(32) int at[kPixels];
  __m256i weights[kPixels / 2];
  for (int done = 0; done < r.count; done += kPixels) {
    const int n = std::min(kPixels, r.count - done);
    const std::int64_t s = r.s + done * r.ds;
    const std::int64_t first = s >> 16;
    const int columnCount = static_cast<int>(((s + (n - 1) * r.ds) >> 16) - first) + 2;
    // Lanes past the pass's end read the last columns again and are not stored.
    const __m256i last = _mm256_set1_epi32(columnCount - 2);
    const __m256i ds8 = _mm256_set1_epi32(static_cast<int>(8 * r.ds));
    __m256i sv = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(s - first * 65536)),
                                  _mm256_mullo_epi32(steps, _mm256_set1_epi32(static_cast<int>(r.ds))));
    for (int i = 0; i < n; i += 8, sv = _mm256_add_epi32(sv, ds8)) {
      _mm256_store_si256(reinterpret_cast<__m256i*>(at + i),
                         _mm256_slli_epi32(_mm256_min_epi32(_mm256_srai_epi32(sv, 16), last), 2));
      const __m256i fx = _mm256_and_si256(_mm256_srli_epi32(sv, 8), bytes);
      for (int k = 0; k < 4; ++k) {
        const __m256i spread = Spread(fx, picks[k]);
        weights[i / 2 + k] = _mm256_blend_epi32(_mm256_sub_epi16(whole, spread), spread, 0xCC);
      }
    }
    for (int row = 0; row < r.rows; ++row) {
      const std::int64_t t = (r.t + row * r.dt + 128) >> 8;
      const __m256i fy = _mm256_set1_epi16(static_cast<short>((t >> 8) & 0xFF));
      const __m256i upper = _mm256_sub_epi16(whole, fy);
      const std::int64_t y = t >> 16;
      const std::uint32_t* top = tex.texels + std::clamp<std::int64_t>(y, 0, tex.height - 1) * tex.stride;
      const std::uint32_t* bottom = tex.texels + std::clamp<std::int64_t>(y + 1, 0, tex.height - 1) * tex.stride;
      const auto texel = [&](std::int64_t k) { return std::clamp<std::int64_t>(first + k, 0, tex.width - 1); };
      int column = 0;
      for (; column < columnCount && first + column < 0; ++column) {
        WeighRows(columns + 4 * column, _mm256_cvtepu8_epi16(_mm_cvtsi32_si128(static_cast<int>(top[texel(column)]))),
                  _mm256_cvtepu8_epi16(_mm_cvtsi32_si128(static_cast<int>(bottom[texel(column)]))), upper, fy);
      }
      for (; column + 4 <= columnCount && first + column + 4 <= tex.width; column += 4) {
        WeighRows(columns + 4 * column,
                  _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(top + first + column))),
                  _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bottom + first + column))),
                  upper, fy);
      }
      for (; column < columnCount; ++column) {
        WeighRows(columns + 4 * column, _mm256_cvtepu8_epi16(_mm_cvtsi32_si128(static_cast<int>(top[texel(column)]))),
                  _mm256_cvtepu8_epi16(_mm_cvtsi32_si128(static_cast<int>(bottom[texel(column)]))), upper, fy);
      }
      std::uint32_t* out = r.dst + row * r.dstStride + done;
      for (int i = 0; i < n; i += 8) {
        const int* a = at + i;
        const __m256i* w = weights + i / 2;
        const __m256i p04 = WeighColumnsBy(columns + a[0], columns + a[4], w[0]);
        const __m256i p15 = WeighColumnsBy(columns + a[1], columns + a[5], w[1]);
        const __m256i p26 = WeighColumnsBy(columns + a[2], columns + a[6], w[2]);
        const __m256i p37 = WeighColumnsBy(columns + a[3], columns + a[7], w[3]);
        __m256i lo = _mm256_or_si256(_mm256_unpacklo_epi64(p04, p15), fill);
        __m256i hi = _mm256_or_si256(_mm256_unpacklo_epi64(p26, p37), fill);
        if (B != BlendMode::Replace) {
          const __m256i alphas = _mm256_and_si256(_mm256_or_si256(lo, hi),
                                                  _mm256_set1_epi64x(static_cast<long long>(0xFFFF000000000000ull)));
          if (_mm256_movemask_epi8(_mm256_cmpeq_epi16(alphas, zero)) == -1) continue;
        }
        if (C == ColorMode::Flat) {
          lo = Divide255x16(_mm256_mullo_epi16(lo, colour));
          hi = Divide255x16(_mm256_mullo_epi16(hi, colour));
        }
        auto* target = reinterpret_cast<__m256i*>(out + i);
        if (i + 8 <= n) {
          const __m256i under = B == BlendMode::Replace ? zero : _mm256_loadu_si256(target);
          _mm256_storeu_si256(target, BlendEight<B>(under, lo, hi));
        } else {
          const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(n - i), steps);
          auto* pixels = reinterpret_cast<int*>(out + i);
          _mm256_maskstore_epi32(pixels, mask, BlendEight<B>(_mm256_maskload_epi32(pixels, mask), lo, hi));
        }
      }
    }
  }
}

// BilinearAlongRow eight pixels at a time, also for spans that reach past the texture's
// edges under clamped addressing: a rectangle one row high. The same numbers.
template <ColorMode C, BlendMode B>
TARN_AVX2 void BilinearAlongRowAvx2(std::uint32_t* d, int count, const Sampler& tex, std::int64_t s, std::int64_t t,
                                    std::int64_t ds, std::uint32_t flat) {
  ScaledRect row;
  row.dst = d;
  row.count = count;
  row.rows = 1;
  row.tex = tex;
  row.s = s;
  row.ds = ds;
  row.t = t * 256;
  row.flat = flat;
  ScaleRectAvx2<C, B>(row);
}

template <ColorMode C>
void ScaleRectBlended(BlendMode b, const ScaledRect& r) {
  switch (b) {
    case BlendMode::Replace: ScaleRectAvx2<C, BlendMode::Replace>(r); break;
    case BlendMode::Normal: ScaleRectAvx2<C, BlendMode::Normal>(r); break;
    case BlendMode::Additive: ScaleRectAvx2<C, BlendMode::Additive>(r); break;
    case BlendMode::Generic: break;
  }
}

// Whether ScaleRectAvx2 can draw the rectangle: every coordinate it steps within 32 bits.
bool ScaleRectFits(const ScaledRect& r) {
  constexpr std::int64_t kLimit = std::int64_t{1} << 30;
  if (r.tex.addressU != D3DTADDRESS_CLAMP || r.tex.addressV != D3DTADDRESS_CLAMP || !HasAvx2() ||
      !Within32Bits(r.tex) || r.ds <= 0 || r.ds > kMostRectStep * 0x10000 || r.count <= 0 || r.rows <= 0) {
    return false;
  }
  const std::int64_t s1 = r.s + (r.count - 1) * r.ds;
  const std::int64_t t0 = (r.t + 128) >> 8, t1 = (r.t + (r.rows - 1) * r.dt + 128) >> 8;
  return std::abs(r.s) < kLimit && std::abs(s1) < kLimit && std::abs(t0) < kLimit && std::abs(t1) < kLimit;
}

// CopyRow eight pixels at a time: the same numbers.
template <ColorMode C, BlendMode B>
TARN_AVX2 void CopyRowAvx2(std::uint32_t* d, const std::uint32_t* from, int count, std::uint32_t orMask,
                           std::uint32_t flat) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i colour = _mm256_unpacklo_epi8(_mm256_set1_epi32(static_cast<int>(flat)), zero);
  const __m256i fill = _mm256_set1_epi32(static_cast<int>(orMask));
  const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  for (int i = 0; i < count; i += 8) {
    const bool whole = i + 8 <= count;
    // The pixels past the row's end are neither read nor written.
    const __m256i mask = whole ? _mm256_set1_epi32(-1) : _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), steps);
    const __m256i texels = _mm256_or_si256(
        whole ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i))
              : _mm256_maskload_epi32(reinterpret_cast<const int*>(from + i), mask),
        fill);
    if (B != BlendMode::Replace &&
        _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_srli_epi32(texels, 24), zero)) == -1) {
      continue;  // eight transparent texels leave the target as it is
    }
    __m256i lo = _mm256_unpacklo_epi8(texels, zero), hi = _mm256_unpackhi_epi8(texels, zero);
    if (C == ColorMode::Flat) {
      lo = Divide255x16(_mm256_mullo_epi16(lo, colour));
      hi = Divide255x16(_mm256_mullo_epi16(hi, colour));
    }
    if (whole) {
      auto* out = reinterpret_cast<__m256i*>(d + i);
      _mm256_storeu_si256(out, BlendEight<B>(B == BlendMode::Replace ? zero : _mm256_loadu_si256(out), lo, hi));
    } else {
      auto* out = reinterpret_cast<int*>(d + i);
      _mm256_maskstore_epi32(out, mask, BlendEight<B>(_mm256_maskload_epi32(out, mask), lo, hi));
    }
  }
}

#undef TARN_AVX2
#endif

// A row of texels copied and blended, by the AVX2 loop where the processor has it.
template <ColorMode C, BlendMode B>
void CopyTexelRow(std::uint32_t* d, const std::uint32_t* from, int count, std::uint32_t orMask, std::uint32_t flat) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (HasAvx2()) {
    CopyRowAvx2<C, B>(d, from, count, orMask, flat);
    return;
  }
#endif
  CopyRow<C, B>(d, from, count, orMask, flat);
}

// True when every texel the span reads lies inside the texture, so no addressing is needed.
template <TexMode T>
bool SpanInside(const Span& sp) {
  const std::int64_t s1 = sp.s + sp.ds * (sp.count - 1), t1 = sp.t + sp.dt * (sp.count - 1);
  const std::int64_t sMin = std::min(sp.s, s1), sMax = std::max(sp.s, s1);
  const std::int64_t tMin = std::min(sp.t, t1), tMax = std::max(sp.t, t1);
  if constexpr (T == TexMode::Point) {
    return sMin + 0x8000 >= 0 && ((sMax + 0x8000) >> 16) < sp.tex.width && tMin + 0x8000 >= 0 &&
           ((tMax + 0x8000) >> 16) < sp.tex.height;
  } else {
    return sMin >= 0 && (sMax >> 16) + 1 < sp.tex.width && tMin >= 0 && (tMax >> 16) + 1 < sp.tex.height;
  }
}

// The texel coordinates (16.16) whose samples read only texels inside the texture, so
// no addressing is needed: [lo, hi] for s over the width, or for t over the height.
template <TexMode T>
void InsideBounds(std::int32_t size, std::int64_t& lo, std::int64_t& hi) {
  if constexpr (T == TexMode::Point) {
    lo = -0x8000;
    hi = (static_cast<std::int64_t>(size) << 16) - 0x8001;
  } else {
    lo = 0;
    hi = (static_cast<std::int64_t>(size - 1) << 16) - 1;
  }
}

// Narrows [first, last] to about the pixels i where lo <= v + i * dv <= hi, in floating
// point: a pixel off at either end.
inline void KeepWithin(std::int64_t v, std::int64_t dv, std::int64_t lo, std::int64_t hi, double& first,
                       double& last) {
  if (dv == 0) {
    if (v < lo || v > hi) last = first - 1;
    return;
  }
  double a = static_cast<double>(lo - v) / static_cast<double>(dv);
  double b = static_cast<double>(hi - v) / static_cast<double>(dv);
  if (dv < 0) std::swap(a, b);
  first = std::max(first, std::ceil(a));
  last = std::min(last, std::floor(b));
}

// The pixels [first, last] of the span whose samples read only texels inside the
// texture (first > last when none).
template <TexMode T>
void InsidePixels(const Span& sp, std::int64_t& first, std::int64_t& last) {
  std::int64_t sLo, sHi, tLo, tHi;
  InsideBounds<T>(sp.tex.width, sLo, sHi);
  InsideBounds<T>(sp.tex.height, tLo, tHi);
  double from = 0, to = sp.count - 1;
  KeepWithin(sp.s, sp.ds, sLo, sHi, from, to);
  KeepWithin(sp.t, sp.dt, tLo, tHi, from, to);
  if (from > to) {
    first = 0;
    last = -1;
    return;
  }
  first = static_cast<std::int64_t>(from);
  last = static_cast<std::int64_t>(to);
  // The pixels inside are a run: the estimate's ends are made exact.
  auto inside = [&](std::int64_t i) {
    const std::int64_t s = sp.s + i * sp.ds, t = sp.t + i * sp.dt;
    return s >= sLo && s <= sHi && t >= tLo && t <= tHi;
  };
  while (first <= last && !inside(first)) ++first;
  while (first <= last && !inside(last)) --last;
  if (first > last) return;
  while (first > 0 && inside(first - 1)) --first;
  while (last + 1 < sp.count && inside(last + 1)) ++last;
}

inline std::uint32_t ClampChannel(std::int32_t v) {
  v >>= 16;
  return static_cast<std::uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

// The span's pixels, with `inside` when every texel they read lies inside the texture.
template <TexMode T, ColorMode C, BlendMode B>
void FillPart(const Span& sp, bool inside) {
  // Everything the loop reads lives in locals: the stores through `d` could otherwise
  // alias the span's fields and force reloads.
  std::uint32_t* const d = sp.dst;
  const int count = sp.count;
  const Sampler tex = sp.tex;
  const std::uint32_t flat = sp.flat;
  const std::int64_t ds = sp.ds, dt = sp.dt;
  if constexpr (T == TexMode::Point && C != ColorMode::Gouraud && B != BlendMode::Generic) {
    // A texture drawn 1:1 onto whole pixels: a row of texels goes straight onto the row.
    if (inside && ds == 0x10000 && dt == 0) {
      const std::uint32_t* from = tex.texels + static_cast<std::ptrdiff_t>((sp.t + 0x8000) >> 16) * tex.stride +
                                  static_cast<std::ptrdiff_t>((sp.s + 0x8000) >> 16);
      if (C == ColorMode::White && B == BlendMode::Replace && tex.orMask == 0) {
        std::memcpy(d, from, static_cast<std::size_t>(count) * 4);
      } else {
        CopyTexelRow<C, B>(d, from, count, tex.orMask, flat);
      }
      return;
    }
  }
#ifdef __SSE2__
  if constexpr (T == TexMode::Bilinear && C != ColorMode::Gouraud && B != BlendMode::Generic) {
    if (inside && dt == 0 && ds > 0 && ds <= 0x10000) {
#if defined(__x86_64__) && defined(__GNUC__)
      if (HasAvx2() && Within32Bits(tex)) {
        BilinearAlongRowAvx2<C, B>(d, count, tex, sp.s, sp.t, ds, flat);
        return;
      }
#endif
      BilinearAlongRow<C, B>(d, count, tex, sp.s, sp.t, ds, flat);
    } else {
      int done = 0;
#if defined(__x86_64__) && defined(__GNUC__)
      if (inside && HasAvx2() && Within32Bits(tex)) done = BilinearEightsAvx2<C, B>(d, count, tex, sp.s, sp.t, ds, dt, flat);
#endif
      if (done < count) {
        BilinearQuads<C, B>(d + done, count - done, tex, sp.s + done * ds, sp.t + done * dt, ds, dt, inside, flat);
      }
    }
    return;
  }
#endif
  if constexpr (T == TexMode::None && C != ColorMode::Gouraud && B != BlendMode::Generic) {
    const std::uint32_t colour = C == ColorMode::Flat ? flat : 0xFFFFFFFFu;
    if constexpr (B == BlendMode::Replace) std::fill(d, d + count, colour);
    if constexpr (B == BlendMode::Normal) BlendSpanNormal(d, count, colour);
    if constexpr (B == BlendMode::Additive) BlendSpanAdditive(d, count, colour);
    return;
  }
  const DWORD srcBlend = sp.srcBlend, destBlend = sp.destBlend;
  std::int64_t s = sp.s - ds, t = sp.t - dt;
  std::int32_t c[4], dc[4];
  for (int k = 0; k < 4; ++k) {
    dc[k] = sp.dc[k];
    c[k] = sp.c[k] - dc[k];
  }
  for (int i = 0; i < count; ++i) {
    std::uint32_t src = 0xFFFFFFFF;
    if constexpr (T != TexMode::None) {
      s += ds;
      t += dt;
    }
    if constexpr (C == ColorMode::Gouraud) {
      for (int k = 0; k < 4; ++k) c[k] += dc[k];
    }
    if constexpr (T == TexMode::Point) src = SamplePoint(tex, s, t, inside) | tex.orMask;
    if constexpr (T == TexMode::Bilinear) src = SampleBilinear(tex, s, t, inside) | tex.orMask;
    if constexpr (T != TexMode::None && (B == BlendMode::Normal || B == BlendMode::Additive)) {
      if ((src >> 24) == 0) continue;  // stays transparent whatever the colour
    }
    if constexpr (C == ColorMode::Flat) src = T == TexMode::None ? flat : Modulate(src, flat);
    if constexpr (C == ColorMode::Gouraud) {
      const std::uint32_t colour =
          ClampChannel(c[0]) << 24 | ClampChannel(c[1]) << 16 | ClampChannel(c[2]) << 8 | ClampChannel(c[3]);
      src = T == TexMode::None ? colour : Modulate(src, colour);
    }
    if constexpr (B == BlendMode::Replace) d[i] = src;
    if constexpr (B == BlendMode::Normal) d[i] = BlendNormal(src, d[i]);
    if constexpr (B == BlendMode::Additive) d[i] = BlendAdditive(src, d[i]);
    if constexpr (B == BlendMode::Generic) d[i] = BlendGeneric(src, d[i], srcBlend, destBlend);
  }
}

// The pixels [from, from + count) of a span as a span of their own.
Span Part(const Span& sp, int from, int count) {
  Span part = sp;
  part.dst = sp.dst + from;
  part.count = count;
  part.s = sp.s + from * sp.ds;
  part.t = sp.t + from * sp.dt;
  for (int k = 0; k < 4; ++k) {
    // Colours step in 32 bits, wrapping as stepping pixel by pixel would.
    part.c[k] = static_cast<std::int32_t>(static_cast<std::uint32_t>(sp.c[k]) +
                                          static_cast<std::uint32_t>(from) * static_cast<std::uint32_t>(sp.dc[k]));
  }
  return part;
}

template <TexMode T, ColorMode C, BlendMode B>
void FillSpan(Span& sp) {
  if constexpr (T == TexMode::Bilinear) {
    // Every sample falls on a texel centre (a texture drawn 1:1 at a whole position):
    // the filter's weights are all 0, so point sampling gives the same texels.
    if (((sp.s | sp.t | sp.ds) & 0xFFFF) == 0 && sp.dt == 0) {
      FillSpan<TexMode::Point, C, B>(sp);
      return;
    }
  }
#if defined(__x86_64__) && defined(__GNUC__)
  if constexpr (T == TexMode::Bilinear && C != ColorMode::Gouraud && B != BlendMode::Generic) {
    // A span along a row of an enlarged texture is faster still, but for its ends.
    const bool alongRow = sp.dt == 0 && sp.ds > 0 && sp.ds <= 0x10000;
    if (ClampFitsAvx2(sp)) {
      if (alongRow) {
        BilinearAlongRowAvx2<C, B>(sp.dst, sp.count, sp.tex, sp.s, sp.t, sp.ds, sp.flat);
      } else {
        BilinearClampAvx2<C, B>(sp);
      }
      return;
    }
  }
#endif
  if constexpr (T == TexMode::None) {
    FillPart<T, C, B>(sp, true);
  } else {
    // The pixels that sample inside the texture take the fast loops; those at either
    // end that reach past its edges are addressed texel by texel.
    if (SpanInside<T>(sp)) {
      FillPart<T, C, B>(sp, true);
      return;
    }
    std::int64_t first, last;
    InsidePixels<T>(sp, first, last);
    if (first > last) {
      FillPart<T, C, B>(sp, false);
      return;
    }
    const int a = static_cast<int>(first), b = static_cast<int>(last) + 1;
    if (a > 0) FillPart<T, C, B>(Part(sp, 0, a), false);
    FillPart<T, C, B>(a == 0 && b == sp.count ? sp : Part(sp, a, b - a), true);
    if (b < sp.count) FillPart<T, C, B>(Part(sp, b, sp.count - b), false);
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
template <ColorMode C, BlendMode B>
void FillClampedSpan(Span& sp) {
  if (((sp.s | sp.t | sp.ds) & 0xFFFF) == 0 && sp.dt == 0) {
    FillSpan<TexMode::Point, C, B>(sp);
  } else if (sp.dt == 0 && sp.ds > 0 && sp.ds <= 0x10000) {
    BilinearAlongRowAvx2<C, B>(sp.dst, sp.count, sp.tex, sp.s, sp.t, sp.ds, sp.flat);
  } else {
    BilinearClampAvx2<C, B>(sp);
  }
}

// Rows of one primitive: those that step down the texture share one set-up.
template <ColorMode C, BlendMode B>
void FillClampedRows(const Span& shared, const SpanRow* rows, int count) {
  if (shared.dt != 0) {
    BilinearClampRowsAvx2<C, B>(shared, rows, count);
    return;
  }
  Span span = shared;
  for (const SpanRow* row = rows; row != rows + count; ++row) {
    span.dst = row->dst;
    span.count = row->count;
    span.s = row->s;
    span.t = row->t;
    FillClampedSpan<C, B>(span);
  }
}

template <ColorMode C>
RowsFunction PickClampedRowsBlend(BlendMode b) {
  switch (b) {
    case BlendMode::Replace: return FillClampedRows<C, BlendMode::Replace>;
    case BlendMode::Normal: return FillClampedRows<C, BlendMode::Normal>;
    case BlendMode::Additive: return FillClampedRows<C, BlendMode::Additive>;
    case BlendMode::Generic: break;
  }
  return nullptr;
}

template <ColorMode C>
SpanFunction PickClampedBlend(BlendMode b) {
  switch (b) {
    case BlendMode::Replace: return FillClampedSpan<C, BlendMode::Replace>;
    case BlendMode::Normal: return FillClampedSpan<C, BlendMode::Normal>;
    case BlendMode::Additive: return FillClampedSpan<C, BlendMode::Additive>;
    case BlendMode::Generic: break;
  }
  return nullptr;
}
#endif

template <TexMode T, ColorMode C>
constexpr SpanFunction PickBlend(BlendMode b) {
  switch (b) {
    case BlendMode::Replace: return FillSpan<T, C, BlendMode::Replace>;
    case BlendMode::Normal: return FillSpan<T, C, BlendMode::Normal>;
    case BlendMode::Additive: return FillSpan<T, C, BlendMode::Additive>;
    case BlendMode::Generic: break;
  }
  return FillSpan<T, C, BlendMode::Generic>;
}

template <TexMode T>
constexpr SpanFunction PickColor(ColorMode c, BlendMode b) {
  switch (c) {
    case ColorMode::White: return PickBlend<T, ColorMode::White>(b);
    case ColorMode::Flat: return PickBlend<T, ColorMode::Flat>(b);
    case ColorMode::Gouraud: break;
  }
  return PickBlend<T, ColorMode::Gouraud>(b);
}

}  // namespace

namespace {

template <ColorMode C, BlendMode B>
void CopyRowsOf(std::uint32_t* dst, std::ptrdiff_t dstStride, const std::uint32_t* src, std::ptrdiff_t srcStride,
                int count, int rows, std::uint32_t orMask, std::uint32_t flat) {
  for (int row = 0; row < rows; ++row, dst += dstStride, src += srcStride) {
    if (C == ColorMode::White && B == BlendMode::Replace && orMask == 0) {
      std::memcpy(dst, src, static_cast<std::size_t>(count) * 4);
    } else {
      CopyTexelRow<C, B>(dst, src, count, orMask, flat);
    }
  }
}

template <ColorMode C>
void CopyRowsBlended(BlendMode b, std::uint32_t* dst, std::ptrdiff_t dstStride, const std::uint32_t* src,
                     std::ptrdiff_t srcStride, int count, int rows, std::uint32_t orMask, std::uint32_t flat) {
  switch (b) {
    case BlendMode::Replace:
      CopyRowsOf<C, BlendMode::Replace>(dst, dstStride, src, srcStride, count, rows, orMask, flat);
      break;
    case BlendMode::Normal:
      CopyRowsOf<C, BlendMode::Normal>(dst, dstStride, src, srcStride, count, rows, orMask, flat);
      break;
    case BlendMode::Additive:
      CopyRowsOf<C, BlendMode::Additive>(dst, dstStride, src, srcStride, count, rows, orMask, flat);
      break;
    case BlendMode::Generic: break;
  }
}

}  // namespace

void CopyRows(ColorMode c, BlendMode b, std::uint32_t* dst, std::ptrdiff_t dstStride, const std::uint32_t* src,
              std::ptrdiff_t srcStride, int count, int rows, std::uint32_t orMask, std::uint32_t flat) {
  if (c == ColorMode::White) {
    CopyRowsBlended<ColorMode::White>(b, dst, dstStride, src, srcStride, count, rows, orMask, flat);
  } else if (c == ColorMode::Flat) {
    CopyRowsBlended<ColorMode::Flat>(b, dst, dstStride, src, srcStride, count, rows, orMask, flat);
  }
}

bool ScaleRect(ColorMode c, BlendMode b, const ScaledRect& rect) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (b == BlendMode::Generic || c == ColorMode::Gouraud || !ScaleRectFits(rect)) return false;
  if (c == ColorMode::White) {
    ScaleRectBlended<ColorMode::White>(b, rect);
  } else {
    ScaleRectBlended<ColorMode::Flat>(b, rect);
  }
  return true;
#else
  (void)c;
  (void)b;
  (void)rect;
  return false;
#endif
}

bool UsesAvx2() {
#if defined(__x86_64__) && defined(__GNUC__)
  return HasAvx2();
#else
  return false;
#endif
}

void AllowAvx2(bool allowed) {
#if defined(__x86_64__) && defined(__GNUC__)
  g_avx2Allowed.store(allowed, std::memory_order_relaxed);
#else
  (void)allowed;
#endif
}

SpanFunction PickClampedSpan(ColorMode c, BlendMode b, const Sampler& tex) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (!ClampedAvx2Takes(tex)) return nullptr;
  switch (c) {
    case ColorMode::White: return PickClampedBlend<ColorMode::White>(b);
    case ColorMode::Flat: return PickClampedBlend<ColorMode::Flat>(b);
    case ColorMode::Gouraud: break;
  }
#else
  (void)c;
  (void)b;
  (void)tex;
#endif
  return nullptr;
}

RowsFunction PickClampedRows(ColorMode c, BlendMode b, const Sampler& tex) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (PickClampedSpan(c, b, tex) == nullptr) return nullptr;
  return c == ColorMode::White ? PickClampedRowsBlend<ColorMode::White>(b) : PickClampedRowsBlend<ColorMode::Flat>(b);
#else
  (void)c;
  (void)b;
  (void)tex;
  return nullptr;
#endif
}

SpanFunction PickSpan(TexMode t, ColorMode c, BlendMode b) {
  switch (t) {
    case TexMode::None: return PickColor<TexMode::None>(c, b);
    case TexMode::Point: return PickColor<TexMode::Point>(c, b);
    case TexMode::Bilinear: break;
  }
  return PickColor<TexMode::Bilinear>(c, b);
}


}  // namespace tarn::platform::video::raster
