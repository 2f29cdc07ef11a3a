// The AVX2 loops: the same numbers as the SSE2 ones, eight pixels at a time. This file
// alone is compiled for AVX2 and is reached only through kAvx2Loops, chosen when the
// processor has it; it calls no inline function of another file (not even std::min), so
// that none is compiled here for AVX2 and kept by the linker for the rest of the program.
#include <immintrin.h>

#include <cstdint>
#include <cstring>

#include "platform/video/SpanLoops.h"

namespace tarn::platform::video::raster {
namespace {

#ifdef __AVX2__

// v kept within [lo, hi].
inline std::int64_t Clamped(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// (x + 128) / 255 rounded as the SSE2 loops round it, ((x + 128) + ((x + 128) >> 8)) >> 8,
// for x up to 255 * 255 (every product of two channels, and every blend of two such):
// there it equals ((x + 128) * 257) >> 16, one multiply in place of two shifts and an add.
inline __m256i Divide255x16(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

inline __m256i Alphas16(__m256i x) {
  return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xFF), 0xFF);
}

// Each of two pixels' 32-bit values, picked by `which` from eight, in all the 16-bit
// lanes of its half.
inline __m256i Spread(__m256i values, __m256i which) {
  const __m256i v = _mm256_permutevar8x32_epi32(values, which);
  return _mm256_or_si256(v, _mm256_slli_epi32(v, 16));
}

// Eight pixels with their blue and red in the 16-bit lanes of `rb` and their green and
// alpha in those of `ag`: laid out so, a channel of a pixel meets its weights, colour and
// target in the same lane, with no shuffling across lanes.
struct Planar {
  __m256i rb, ag;
};

inline Planar Split(__m256i pixels) {
  return {_mm256_and_si256(pixels, _mm256_set1_epi32(0x00FF00FF)), _mm256_srli_epi16(pixels, 8)};
}

inline __m256i Join(const Planar& p) { return _mm256_or_si256(p.rb, _mm256_slli_epi16(p.ag, 8)); }

// A 32-bit lane's low 16 bits in both of its halves.
inline __m256i Both16(__m256i v) { return _mm256_or_si256(v, _mm256_slli_epi32(v, 16)); }

// (a * (256 - f) + b * f) >> 8 in each 16-bit lane, `rest` holding 256 - f: one step of
// the bilinear filter, rounding down as the SSE2 loops do.
inline __m256i Weigh(__m256i a, __m256i b, __m256i rest, __m256i f) {
  return _mm256_srli_epi16(_mm256_add_epi16(_mm256_mullo_epi16(a, rest), _mm256_mullo_epi16(b, f)), 8);
}

// Bilinear samples of one channel pair of eight pixels from their four texels: down the
// columns first, then across.
inline __m256i FilterPlanar(__m256i tl, __m256i tr, __m256i bl, __m256i br, __m256i up, __m256i fy,
                            __m256i left, __m256i fx) {
  return Weigh(Weigh(tl, bl, up, fy), Weigh(tr, br, up, fy), left, fx);
}

// Bilinear samples of eight pixels from their four texels, each with its horizontal and
// vertical weights fx and fy (0 to 256) in its 32-bit lane, the texture's fill bits
// OR'ed in.
inline Planar FilterEight(__m256i tl, __m256i tr, __m256i bl, __m256i br, __m256i fx, __m256i fy,
                          const Planar& fill) {
  const __m256i whole = _mm256_set1_epi16(256);
  const __m256i fx16 = Both16(fx), fy16 = Both16(fy);
  const __m256i left = _mm256_sub_epi16(whole, fx16), up = _mm256_sub_epi16(whole, fy16);
  const Planar a = Split(tl), b = Split(tr), c = Split(bl), d = Split(br);
  return {_mm256_or_si256(FilterPlanar(a.rb, b.rb, c.rb, d.rb, up, fy16, left, fx16), fill.rb),
          _mm256_or_si256(FilterPlanar(a.ag, b.ag, c.ag, d.ag, up, fy16, left, fx16), fill.ag)};
}

// Eight planar pixels modulated by a flat colour (planar too), as Divide255x16 rounds.
inline Planar Modulate(const Planar& p, const Planar& colour) {
  return {Divide255x16(_mm256_mullo_epi16(p.rb, colour.rb)), Divide255x16(_mm256_mullo_epi16(p.ag, colour.ag))};
}

// Eight planar pixels blended onto eight pixels of the target: the same numbers as
// BlendEight.
template <BlendMode B>
inline __m256i BlendPlanar(__m256i target, const Planar& p) {
  if (B == BlendMode::Replace) return Join(p);
  // Each pixel's alpha in both 16-bit lanes of its 32-bit lane.
  const __m256i high = _mm256_and_si256(p.ag, _mm256_set1_epi32(static_cast<int>(0xFFFF0000u)));
  const __m256i alpha = _mm256_or_si256(high, _mm256_srli_epi32(high, 16));
  if (B == BlendMode::Normal) {
    const Planar under = Split(target);
    const __m256i rest = _mm256_sub_epi16(_mm256_set1_epi16(255), alpha);
    return Join({Divide255x16(_mm256_add_epi16(_mm256_mullo_epi16(p.rb, alpha), _mm256_mullo_epi16(under.rb, rest))),
                 Divide255x16(_mm256_add_epi16(_mm256_mullo_epi16(p.ag, alpha), _mm256_mullo_epi16(under.ag, rest)))});
  }
  return _mm256_adds_epu8(
      Join({Divide255x16(_mm256_mullo_epi16(p.rb, alpha)), Divide255x16(_mm256_mullo_epi16(p.ag, alpha))}), target);
}

// Bilinear samples of eight pixels at a time, every texel inside the texture, modulated
// by a flat colour (unless white) and blended; returns how many pixels it drew (a
// multiple of eight), leaving the rest of the span to the SSE2 loops.
template <ColorMode C, BlendMode B>
int BilinearEightsAvx2(std::uint32_t* d, int count, const Sampler& tex, std::int64_t s, std::int64_t t,
                       std::int64_t ds, std::int64_t dt, std::uint32_t flat) {
  const Planar colour = Split(_mm256_set1_epi32(static_cast<int>(flat)));
  const Planar fill = Split(_mm256_set1_epi32(static_cast<int>(tex.orMask)));
  const __m256i bytes = _mm256_set1_epi32(0xFF);
  const __m256i stride = _mm256_set1_epi32(tex.stride);
  const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  // Inside the texture every coordinate fits in 32 bits, so they are stepped modulo 2^32.
  const auto low = [](std::int64_t v) { return static_cast<int>(static_cast<std::uint32_t>(v)); };
  __m256i sv = _mm256_add_epi32(_mm256_set1_epi32(low(s)), _mm256_mullo_epi32(steps, _mm256_set1_epi32(low(ds))));
  __m256i tv = _mm256_add_epi32(_mm256_set1_epi32(low(t)), _mm256_mullo_epi32(steps, _mm256_set1_epi32(low(dt))));
  const __m256i ds8 = _mm256_set1_epi32(low(8 * ds)), dt8 = _mm256_set1_epi32(low(8 * dt));
  const auto* texels = reinterpret_cast<const int*>(tex.texels);
  int i = 0;
  for (; i + 8 <= count; i += 8, sv = _mm256_add_epi32(sv, ds8), tv = _mm256_add_epi32(tv, dt8)) {
    const __m256i index = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srai_epi32(tv, 16), stride), _mm256_srai_epi32(sv, 16));
    const __m256i below = _mm256_add_epi32(index, stride);
    const __m256i tl = _mm256_i32gather_epi32(texels, index, 4);
    const __m256i tr = _mm256_i32gather_epi32(texels + 1, index, 4);
    const __m256i bl = _mm256_i32gather_epi32(texels, below, 4);
    const __m256i br = _mm256_i32gather_epi32(texels + 1, below, 4);
    if (B != BlendMode::Replace && (tex.orMask >> 24) == 0) {
      // Sixteen texels without alpha give eight pixels that leave the target as it is.
      const __m256i any = _mm256_or_si256(_mm256_or_si256(tl, tr), _mm256_or_si256(bl, br));
      if (_mm256_testz_si256(any, _mm256_set1_epi32(static_cast<int>(0xFF000000u)))) continue;
    }
    Planar p = FilterEight(tl, tr, bl, br, _mm256_and_si256(_mm256_srli_epi32(sv, 8), bytes),
                           _mm256_and_si256(_mm256_srli_epi32(tv, 8), bytes), fill);
    if (C == ColorMode::Flat) p = Modulate(p, colour);
    auto* out = reinterpret_cast<__m256i*>(d + i);
    _mm256_storeu_si256(out, BlendPlanar<B>(B == BlendMode::Replace ? _mm256_setzero_si256() : _mm256_loadu_si256(out), p));
  }
  return i;
}

// Eight pixels as 16-bit lanes, pixels 0, 1 | 4, 5 in lo and 2, 3 | 6, 7 in hi (the
// order the target's bytes unpack in), blended onto eight pixels of the target. The
// same numbers as StoreFour.
template <BlendMode B>
inline __m256i BlendEight(__m256i target, __m256i lo, __m256i hi) {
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
inline __m256i Clamp32(__m256i v, __m256i most) {
  return _mm256_min_epi32(_mm256_max_epi32(v, _mm256_setzero_si256()), most);
}

// The horizontal step of the bilinear filter for four pixels whose two texels of a row,
// already weighed down the column, lie side by side in each 64-bit lane: each texel times
// its weight (the left one's in the low 32 bits), summed into the low 32 bits (`high`
// false) or the high ones, the other half left holding a partial sum.
template <bool high>
inline __m256i WeighPairs(__m256i columns, __m256i weights) {
  const __m256i weighed = _mm256_mullo_epi16(columns, weights);
  return _mm256_add_epi16(weighed, high ? _mm256_slli_epi64(weighed, 32) : _mm256_srli_epi64(weighed, 32));
}

// Horizontal weights for four pixels' texel pairs: 256 - fx for the left texel and fx
// for the right, in both 16-bit lanes; `which` picks the four pixels' fx from eight.
inline __m256i PairWeights(__m256i fx, __m256i which) {
  const __m256i right = _mm256_permutevar8x32_epi32(fx, which);
  return Both16(_mm256_blend_epi32(_mm256_sub_epi32(_mm256_set1_epi32(256), right), right, 0xAA));
}

// One channel pair of eight pixels from their texel pairs: the even pixels' pairs in
// `top0`/`bottom0`, the odd ones' in `top1`/`bottom1`; returns the eight in order.
inline __m256i FilterPairs(__m256i top0, __m256i bottom0, __m256i top1, __m256i bottom1, __m256i up0,
                           __m256i fy0, __m256i up1, __m256i fy1, __m256i across0, __m256i across1) {
  const __m256i even = WeighPairs<false>(Weigh(top0, bottom0, up0, fy0), across0);
  const __m256i odd = WeighPairs<true>(Weigh(top1, bottom1, up1, fy1), across1);
  return _mm256_srli_epi16(_mm256_blend_epi32(even, odd, 0xAA), 8);
}

// Bilinear samples with clamped addressing for rows of one primitive (their spans alike
// but for where they start), eight pixels at a time, modulated by a flat colour (unless
// white) and blended; the last few pixels of a row are masked. Each pixel fetches the
// texels x and x + 1 of its two rows, x kept within [0, width - 2], as one 64-bit pair
// per row: half the elements of fetching the texels one by one. Where clamping would
// have fetched one texel twice, the pixel's horizontal weight falls wholly on that texel
// instead, which gives the same numbers as BilinearQuads. The coordinates are stepped
// with the even pixels in the low half of each vector and the odd ones in the high half,
// so that each half indexes one gather of pairs. For textures at least two texels wide.
template <ColorMode C, BlendMode B>
void BilinearClampRowsAvx2(const Span& sp, const SpanRow* rows, int rowCount) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i whole = _mm256_set1_epi16(256);
  const Planar colour = Split(_mm256_set1_epi32(static_cast<int>(sp.flat)));
  const Planar fill = Split(_mm256_set1_epi32(static_cast<int>(sp.tex.orMask)));
  const __m256i bytes = _mm256_set1_epi32(0xFF);
  const __m256i one = _mm256_set1_epi32(1);
  const __m256i allRight = _mm256_set1_epi32(256);
  const __m256i stride = _mm256_set1_epi32(sp.tex.stride);
  const __m256i pairMax = _mm256_set1_epi32(sp.tex.width - 2), yMax = _mm256_set1_epi32(sp.tex.height - 1);
  const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
  const __m256i evenFirst = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  const __m256i evens = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3), odds = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
  const auto low = [](std::int64_t v) { return static_cast<int>(v); };
  const __m256i sSteps = _mm256_mullo_epi32(evenFirst, _mm256_set1_epi32(low(sp.ds)));
  const __m256i tSteps = _mm256_mullo_epi32(evenFirst, _mm256_set1_epi32(low(sp.dt)));
  const __m256i ds8 = _mm256_set1_epi32(low(8 * sp.ds)), dt8 = _mm256_set1_epi32(low(8 * sp.dt));
  const auto* pairs = reinterpret_cast<const long long*>(sp.tex.texels);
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
      const __m256i top0 = _mm256_i32gather_epi64(pairs, _mm256_castsi256_si128(index), 4);
      const __m256i top1 = _mm256_i32gather_epi64(pairs, _mm256_extracti128_si256(index, 1), 4);
      const __m256i bottom0 = _mm256_i32gather_epi64(pairs, _mm256_castsi256_si128(below), 4);
      const __m256i bottom1 = _mm256_i32gather_epi64(pairs, _mm256_extracti128_si256(below, 1), 4);
      if (skipClear) {
        // The four texels of every pixel without alpha leave the target as it is.
        const __m256i any = _mm256_or_si256(_mm256_or_si256(top0, top1), _mm256_or_si256(bottom0, bottom1));
        if (_mm256_testz_si256(any, _mm256_set1_epi32(static_cast<int>(0xFF000000u)))) continue;
      }
      __m256i fx = _mm256_and_si256(_mm256_srli_epi32(sv, 8), bytes);
      fx = _mm256_andnot_si256(_mm256_cmpgt_epi32(zero, x), fx);
      fx = _mm256_blendv_epi8(fx, allRight, _mm256_cmpgt_epi32(x, pairMax));
      const __m256i fy = _mm256_and_si256(_mm256_srli_epi32(tv, 8), bytes);
      const __m256i fy0 = Both16(_mm256_permutevar8x32_epi32(fy, evens));
      const __m256i fy1 = Both16(_mm256_permutevar8x32_epi32(fy, odds));
      const __m256i up0 = _mm256_sub_epi16(whole, fy0), up1 = _mm256_sub_epi16(whole, fy1);
      const __m256i across0 = PairWeights(fx, evens), across1 = PairWeights(fx, odds);
      const Planar t0 = Split(top0), t1 = Split(top1), b0 = Split(bottom0), b1 = Split(bottom1);
      Planar p = {_mm256_or_si256(FilterPairs(t0.rb, b0.rb, t1.rb, b1.rb, up0, fy0, up1, fy1, across0, across1), fill.rb),
                  _mm256_or_si256(FilterPairs(t0.ag, b0.ag, t1.ag, b1.ag, up0, fy0, up1, fy1, across0, across1), fill.ag)};
      if (C == ColorMode::Flat) p = Modulate(p, colour);
      auto* out = reinterpret_cast<__m256i*>(dst + i);
      if (i + 8 <= count) {
        _mm256_storeu_si256(out, BlendPlanar<B>(B == BlendMode::Replace ? zero : _mm256_loadu_si256(out), p));
      } else {
        // The pixels past the span's end are neither read nor written.
        const __m256i mask = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), steps);
        auto* at = reinterpret_cast<int*>(dst + i);
        _mm256_maskstore_epi32(at, mask, BlendPlanar<B>(_mm256_maskload_epi32(at, mask), p));
      }
    }
  }
}

// Two pixels, one in each half, from the weighted texel columns at a (low half) and b
// (high half), with their horizontal weights already spread over the halves.
inline __m256i WeighColumnsBy(const std::uint16_t* a, const std::uint16_t* b, __m256i weights) {
  const __m256i pair = _mm256_loadu2_m128i(reinterpret_cast<const __m128i*>(b), reinterpret_cast<const __m128i*>(a));
  const __m256i weighted = _mm256_mullo_epi16(pair, weights);
  return _mm256_srli_epi16(_mm256_add_epi16(weighted, _mm256_bsrli_epi128(weighted, 8)), 8);
}

// Texels of two rows as 16-bit lanes, weighted down by fy (upper = 256 - fy) into `at`.
inline void WeighRows(std::uint16_t* at, __m256i top, __m256i bottom, __m256i upper, __m256i fy) {
  const __m256i weighed = _mm256_add_epi16(_mm256_mullo_epi16(top, upper), _mm256_mullo_epi16(bottom, fy));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), _mm256_srli_epi16(weighed, 8));
}


// ScaleRect with AVX2: each pass over up to kPixels pixels of the rows first works out
// every pixel's texel column and horizontal weights, the same for every row; then each
// row weighs the texel columns of its two texel rows, and its pixels the two columns
// they fall between, eight at a time. Texel columns or rows past the texture's edges
// repeat its edge ones. The same numbers as BilinearQuads.
template <ColorMode C, BlendMode B>
void ScaleRectAvx2(const ScaledRect& r) {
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
    const int n = r.count - done < kPixels ? r.count - done : kPixels;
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
      const std::uint32_t* top = tex.texels + Clamped(y, 0, tex.height - 1) * tex.stride;
      const std::uint32_t* bottom = tex.texels + Clamped(y + 1, 0, tex.height - 1) * tex.stride;
      const auto texel = [&](std::int64_t k) { return Clamped(first + k, 0, tex.width - 1); };
      int column = 0;
      for (; column < columnCount && first + column < 0; ++column) {
        WeighRows(columns + 4 * column, _mm256_cvtepu8_epi16(_mm_cvtsi32_si128(static_cast<int>(top[texel(column)]))),
                  _mm256_cvtepu8_epi16(_mm_cvtsi32_si128(static_cast<int>(bottom[texel(column)]))), upper, fy);
      }
      // Up to three columns past the pass's last are weighed too, where the texture has
      // them: cheaper than weighing the last few one by one.
      for (; column < columnCount && first + column + 4 <= tex.width; column += 4) {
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

// Rows of texels, eight pixels at a time: the same numbers as CopyRow. The last few
// pixels of each row are masked, with the mask worked out once.
template <ColorMode C, BlendMode B>
void CopyRowsAvx2(std::uint32_t* d, std::ptrdiff_t dStride, const std::uint32_t* from, std::ptrdiff_t fromStride,
                  int count, int rows, std::uint32_t orMask, std::uint32_t flat) {
  const __m256i zero = _mm256_setzero_si256();
  const Planar colour = Split(_mm256_set1_epi32(static_cast<int>(flat)));
  const __m256i fill = _mm256_set1_epi32(static_cast<int>(orMask));
  const int whole = count & ~7;
  // The pixels past a row's end are neither read nor written.
  const __m256i tail = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - whole), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
  // Eight texels modulated and blended onto the eight pixels `under`; false when all are
  // transparent, which leaves the target as it is.
  const auto blend = [&](__m256i texels, __m256i under, __m256i& out) {
    texels = _mm256_or_si256(texels, fill);
    if (B != BlendMode::Replace &&
        _mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_srli_epi32(texels, 24), zero)) == -1) {
      return false;
    }
    Planar p = Split(texels);
    if (C == ColorMode::Flat) p = Modulate(p, colour);
    out = BlendPlanar<B>(under, p);
    return true;
  };
  for (int row = 0; row < rows; ++row, d += dStride, from += fromStride) {
    for (int i = 0; i < whole; i += 8) {
      auto* at = reinterpret_cast<__m256i*>(d + i);
      __m256i out;
      if (blend(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i)),
                B == BlendMode::Replace ? zero : _mm256_loadu_si256(at), out)) {
        _mm256_storeu_si256(at, out);
      }
    }
    if (whole < count) {
      auto* at = reinterpret_cast<int*>(d + whole);
      __m256i out;
      if (blend(_mm256_maskload_epi32(reinterpret_cast<const int*>(from + whole), tail),
                _mm256_maskload_epi32(at, tail), out)) {
        _mm256_maskstore_epi32(at, tail, out);
      }
    }
  }
}

// Spans of one colour blended normally: the target times 255 - a plus the colour's part,
// divided as BlendNormal divides.
int NormalEights(std::uint32_t* d, int count, const NormalTerms& terms) {
  const __m256i colour = _mm256_set_epi16(
      terms.colour[3], terms.colour[2], terms.colour[1], terms.colour[0], terms.colour[3], terms.colour[2],
      terms.colour[1], terms.colour[0], terms.colour[3], terms.colour[2], terms.colour[1], terms.colour[0],
      terms.colour[3], terms.colour[2], terms.colour[1], terms.colour[0]);
  const __m256i inverse = _mm256_set1_epi16(static_cast<short>(terms.inverse));
  const __m256i zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    auto* at = reinterpret_cast<__m256i*>(d + i);
    const __m256i target = _mm256_loadu_si256(at);
    const __m256i lo = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(target, zero), inverse), colour);
    const __m256i hi = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(target, zero), inverse), colour);
    _mm256_storeu_si256(at, _mm256_packus_epi16(Divide255x16(lo), Divide255x16(hi)));
  }
  return i;
}

// Spans of one colour added, saturating: `add` is the colour's part.
int AdditiveEights(std::uint32_t* d, int count, std::uint32_t add) {
  const __m256i term = _mm256_set1_epi32(static_cast<int>(add));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    auto* at = reinterpret_cast<__m256i*>(d + i);
    _mm256_storeu_si256(at, _mm256_adds_epu8(_mm256_loadu_si256(at), term));
  }
  return i;
}

#endif

}  // namespace

#ifdef __AVX2__
constexpr ColorMode W = ColorMode::White, F = ColorMode::Flat;
constexpr BlendMode R = BlendMode::Replace, N = BlendMode::Normal, A = BlendMode::Additive;

extern const SpanLoops kAvx2Loops = {
    {{CopyRowsAvx2<W, R>, CopyRowsAvx2<W, N>, CopyRowsAvx2<W, A>},
     {CopyRowsAvx2<F, R>, CopyRowsAvx2<F, N>, CopyRowsAvx2<F, A>}},
    {{BilinearEightsAvx2<W, R>, BilinearEightsAvx2<W, N>, BilinearEightsAvx2<W, A>},
     {BilinearEightsAvx2<F, R>, BilinearEightsAvx2<F, N>, BilinearEightsAvx2<F, A>}},
    {{BilinearClampRowsAvx2<W, R>, BilinearClampRowsAvx2<W, N>, BilinearClampRowsAvx2<W, A>},
     {BilinearClampRowsAvx2<F, R>, BilinearClampRowsAvx2<F, N>, BilinearClampRowsAvx2<F, A>}},
    {{ScaleRectAvx2<W, R>, ScaleRectAvx2<W, N>, ScaleRectAvx2<W, A>},
     {ScaleRectAvx2<F, R>, ScaleRectAvx2<F, N>, ScaleRectAvx2<F, A>}},
    NormalEights,
    AdditiveEights,
    nullptr,
};
#endif

}  // namespace tarn::platform::video::raster
