#include "platform/video/SpanFill.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <utility>

#include "platform/video/Coverage.h"
#include "platform/video/FlatSpans.h"
#include "platform/video/SpanLoops.h"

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

template <ColorMode C, BlendMode B>
void CopyRowsSse2(std::uint32_t* d, std::ptrdiff_t dStride, const std::uint32_t* from, std::ptrdiff_t fromStride,
                  int count, int rows, std::uint32_t orMask, std::uint32_t flat) {
  for (int row = 0; row < rows; ++row, d += dStride, from += fromStride) CopyRow<C, B>(d, from, count, orMask, flat);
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

constexpr ColorMode W = ColorMode::White, F = ColorMode::Flat;
constexpr BlendMode R = BlendMode::Replace, N = BlendMode::Normal, A = BlendMode::Additive;

const SpanLoops kSse2Loops = {
    {{CopyRowsSse2<W, R>, CopyRowsSse2<W, N>, CopyRowsSse2<W, A>},
     {CopyRowsSse2<F, R>, CopyRowsSse2<F, N>, CopyRowsSse2<F, A>}},
    {},
    {},
    {},
    nullptr, nullptr, nullptr};

#if defined(__x86_64__) && defined(__GNUC__)
// The AVX2 loops with the clamped rows, the scaled rectangles and the copied rows of AVX-512.
SpanLoops Avx512Loops() {
  SpanLoops loops = kAvx2Loops;
  std::copy(&kAvx512CopyRows[0][0], &kAvx512CopyRows[0][0] + 6, &loops.copyRows[0][0]);
  std::copy(&kAvx512ClampedRows[0][0], &kAvx512ClampedRows[0][0] + 6, &loops.clampedRows[0][0]);
  std::copy(&kAvx512ScaleRect[0][0], &kAvx512ScaleRect[0][0] + 6, &loops.scaleRect[0][0]);
  loops.quadRows = QuadRowsAvx512;
  return loops;
}

const SpanLoops kAvx512Loops = Avx512Loops();
#endif

// The processor is asked once, before anything is drawn. The loops of AVX2 (or of SSE2 where
// it lacks them) are kept apart for a test that forces them.
const SpanLoops* Avx2Loops() {
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx2")) return &kAvx2Loops;
#endif
  return &kSse2Loops;
}

const SpanLoops* const g_avx2Loops = Avx2Loops();

const SpanLoops* ProcessorLoops() {
#if defined(__x86_64__) && defined(__GNUC__)
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) return &kAvx512Loops;
#endif
  return g_avx2Loops;
}

const SpanLoops* const g_processorLoops = ProcessorLoops();
std::atomic<const SpanLoops*> g_loops{g_processorLoops};
std::atomic<bool> g_forgoQuadRows{false};

// The table's entry for a colour and blend that have fast loops.
template <class Entry>
constexpr Entry At(const Entry (&entries)[2][3], ColorMode c, BlendMode b) {
  return entries[static_cast<int>(c)][static_cast<int>(b)];
}

// Whether every texel index of the texture, and every texel coordinate inside it in
// 16.16, fits in 32 bits.
bool Within32Bits(const Sampler& tex) {
  return tex.width < 0x8000 && tex.height < 0x8000 &&
         static_cast<std::int64_t>(tex.stride) * (tex.height + 1) < 0x7FFFFFFF;
}

// Whether the clamped loops can take a texture: both directions clamped, at least two
// texels wide (they fetch texel pairs), every texel index within 32 bits.
bool ClampedTakes(const Sampler& tex) {
  return tex.addressU == D3DTADDRESS_CLAMP && tex.addressV == D3DTADDRESS_CLAMP && tex.width >= 2 && Within32Bits(tex);
}

// Whether a span can take the clamped loops: a texture they take and every texel
// coordinate of its pixels, rounded up to eight, within 32 bits.
bool ClampFits(const Span& sp) {
  if (!ClampedTakes(sp.tex)) return false;
  constexpr std::int64_t kLimit = std::int64_t{1} << 30;
  const std::int64_t last = (sp.count + 7) / 8 * 8 - 1;
  const std::int64_t s1 = sp.s + last * sp.ds, t1 = sp.t + last * sp.dt;
  return std::abs(sp.ds) < kLimit && std::abs(sp.dt) < kLimit && std::abs(sp.s) < kLimit && std::abs(s1) < kLimit &&
         std::abs(sp.t) < kLimit && std::abs(t1) < kLimit;
}

// Whether the rectangle loop can draw the rectangle: every coordinate it steps within 32 bits.
bool ScaleRectFits(const ScaledRect& r) {
  constexpr std::int64_t kLimit = std::int64_t{1} << 30;
  if (r.tex.addressU != D3DTADDRESS_CLAMP || r.tex.addressV != D3DTADDRESS_CLAMP || !Within32Bits(r.tex) ||
      r.ds <= 0 || r.ds > kMostRectStep * 0x10000 || r.count <= 0 || r.rows <= 0) {
    return false;
  }
  const std::int64_t s1 = r.s + (r.count - 1) * r.ds;
  const std::int64_t t0 = (r.t + 128) >> 8, t1 = (r.t + (r.rows - 1) * r.dt + 128) >> 8;
  return std::abs(r.s) < kLimit && std::abs(s1) < kLimit && std::abs(t0) < kLimit && std::abs(t1) < kLimit;
}

// A span along a row of texels as a rectangle one row high, for the rectangle loop,
// which also takes spans that reach past the texture's edges under clamped addressing.
ScaledRect RowRect(std::uint32_t* d, int count, const Sampler& tex, std::int64_t s, std::int64_t t, std::int64_t ds,
                   std::uint32_t flat) {
  ScaledRect row;
  row.dst = d;
  row.count = count;
  row.rows = 1;
  row.tex = tex;
  row.s = s;
  row.ds = ds;
  row.t = t * 256;
  row.flat = flat;
  return row;
}

// Rows of texels copied and blended.
template <ColorMode C, BlendMode B>
void CopyTexelRows(std::uint32_t* d, std::ptrdiff_t dStride, const std::uint32_t* from, std::ptrdiff_t fromStride,
                   int count, int rows, std::uint32_t orMask, std::uint32_t flat) {
  if (C == ColorMode::White && B == BlendMode::Replace && orMask == 0) {
    // Rows a pitch apart lie in pages of their own, where the processor's own prefetching
    // does not follow: each row asks for the texels of one a few rows down.
    constexpr int kRowsAhead = 4;
    for (int row = 0; row < rows; ++row, d += dStride, from += fromStride) {
      if (row + kRowsAhead < rows) {
        const std::uint32_t* ahead = from + kRowsAhead * fromStride;
        for (int x = 0; x < count; x += 16) __builtin_prefetch(ahead + x, 0, 1);
      }
      std::memcpy(d, from, static_cast<std::size_t>(count) * 4);
    }
    return;
  }
  At(Loops().copyRows, C, B)(d, dStride, from, fromStride, count, rows, orMask, flat);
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
      CopyTexelRows<C, B>(d, 0, from, 0, count, 1, tex.orMask, flat);
      return;
    }
  }
#ifdef __SSE2__
  if constexpr (T == TexMode::Bilinear && C != ColorMode::Gouraud && B != BlendMode::Generic) {
    const SpanLoops& loops = Loops();
    if (inside && dt == 0 && ds > 0 && ds <= 0x10000) {
      if (const auto rect = At(loops.scaleRect, C, B); rect != nullptr && Within32Bits(tex)) {
        rect(RowRect(d, count, tex, sp.s, sp.t, ds, flat));
        return;
      }
      BilinearAlongRow<C, B>(d, count, tex, sp.s, sp.t, ds, flat);
    } else {
      const auto eights = At(loops.eights, C, B);
      const int done =
          inside && eights != nullptr && Within32Bits(tex) ? eights(d, count, tex, sp.s, sp.t, ds, dt, flat) : 0;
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
  if constexpr (T == TexMode::Bilinear && C != ColorMode::Gouraud && B != BlendMode::Generic) {
    // A span along a row of an enlarged texture is faster still, but for its ends.
    const SpanLoops& loops = Loops();
    if (At(loops.clampedRows, C, B) != nullptr && ClampFits(sp)) {
      if (sp.dt == 0 && sp.ds > 0 && sp.ds <= 0x10000) {
        At(loops.scaleRect, C, B)(RowRect(sp.dst, sp.count, sp.tex, sp.s, sp.t, sp.ds, sp.flat));
      } else {
        const SpanRow row{sp.dst, sp.count, sp.s, sp.t};
        At(loops.clampedRows, C, B)(sp, &row, 1);
      }
      return;
    }
  }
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

// A bilinear span of a texture that the clamped loops take.
template <ColorMode C, BlendMode B>
void FillClampedSpan(Span& sp) {
  const SpanLoops& loops = Loops();
  if (((sp.s | sp.t | sp.ds) & 0xFFFF) == 0 && sp.dt == 0) {
    FillSpan<TexMode::Point, C, B>(sp);
  } else if (sp.dt == 0 && sp.ds > 0 && sp.ds <= 0x10000) {
    At(loops.scaleRect, C, B)(RowRect(sp.dst, sp.count, sp.tex, sp.s, sp.t, sp.ds, sp.flat));
  } else {
    const SpanRow row{sp.dst, sp.count, sp.s, sp.t};
    At(loops.clampedRows, C, B)(sp, &row, 1);
  }
}

// Rows of one primitive: those that step down the texture share one set-up.
template <ColorMode C, BlendMode B>
void FillClampedRows(const Span& shared, const SpanRow* rows, int count) {
  if (shared.dt != 0) {
    At(Loops().clampedRows, C, B)(shared, rows, count);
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

constexpr RowsFunction kClampedRows[2][3] = {
    {FillClampedRows<W, R>, FillClampedRows<W, N>, FillClampedRows<W, A>},
    {FillClampedRows<F, R>, FillClampedRows<F, N>, FillClampedRows<F, A>}};

constexpr SpanLoops::CopyRowsFunction kCopyRows[2][3] = {
    {CopyTexelRows<W, R>, CopyTexelRows<W, N>, CopyTexelRows<W, A>},
    {CopyTexelRows<F, R>, CopyTexelRows<F, N>, CopyTexelRows<F, A>}};

// Every span loop, by texture, colour and blend.
template <std::size_t... I>
constexpr std::array<SpanFunction, sizeof...(I)> SpanTable(std::index_sequence<I...>) {
  return {FillSpan<static_cast<TexMode>(I / 12), static_cast<ColorMode>(I / 4 % 3), static_cast<BlendMode>(I % 4)>...};
}

constexpr std::array<SpanFunction, 36> kSpans = SpanTable(std::make_index_sequence<36>());

// Whether a colour and blend have fast loops (white or flat; replace, normal or additive).
bool Fast(ColorMode c, BlendMode b) { return c != ColorMode::Gouraud && b != BlendMode::Generic; }

}  // namespace

const SpanLoops& Loops() { return *g_loops.load(std::memory_order_relaxed); }

void ForceLoops(LoopSet set) {
  const SpanLoops* loops = set == LoopSet::Sse2 ? &kSse2Loops : set == LoopSet::Avx2 ? g_avx2Loops : g_processorLoops;
  g_loops.store(loops, std::memory_order_relaxed);
}

void ForgoQuadRows(bool off) { g_forgoQuadRows.store(off, std::memory_order_relaxed); }

bool LoopsReadNeighbourTexels() {
#if defined(__x86_64__) && defined(__GNUC__)
  return g_processorLoops == &kAvx512Loops;
#else
  return false;
#endif
}

SpanFunction PickSpan(TexMode t, ColorMode c, BlendMode b) {
  return kSpans[static_cast<std::size_t>(t) * 12 + static_cast<std::size_t>(c) * 4 + static_cast<std::size_t>(b)];
}

RowsFunction PickClampedRows(ColorMode c, BlendMode b, const Sampler& tex) {
  if (!Fast(c, b) || At(Loops().clampedRows, c, b) == nullptr || !ClampedTakes(tex)) return nullptr;
  return At(kClampedRows, c, b);
}

QuadRowsFunction PickQuadRows() {
  return g_forgoQuadRows.load(std::memory_order_relaxed) ? nullptr : Loops().quadRows;
}

void CopyRows(ColorMode c, BlendMode b, std::uint32_t* dst, std::ptrdiff_t dstStride, const std::uint32_t* src,
              std::ptrdiff_t srcStride, int count, int rows, std::uint32_t orMask, std::uint32_t flat) {
  if (Fast(c, b)) At(kCopyRows, c, b)(dst, dstStride, src, srcStride, count, rows, orMask, flat);
}

bool ScaleRect(ColorMode c, BlendMode b, const ScaledRect& rect) {
  if (!Fast(c, b)) return false;
  const SpanLoops::RectFunction scale = At(Loops().scaleRect, c, b);
  if (scale == nullptr || !ScaleRectFits(rect)) return false;
  scale(rect);
  return true;
}

}  // namespace tarn::platform::video::raster
