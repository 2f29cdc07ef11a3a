// The AVX-512 loops: the same numbers as the AVX2 ones, sixteen pixels at a time, for
// the bilinear rows of turned quads, whose rows are short: a row of up to sixteen pixels
// takes one pass, its end masked without a branch. Like SpanFillAvx2.cpp, this file alone
// is compiled for its instruction set and calls no inline function of another file.
// GCC's intrinsics fill the lanes they leave alone from a value made undefined on purpose,
// which its check for uninitialised values then reports once they are inlined here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>

#include <cstdint>

#include "platform/video/SpanLoops.h"

namespace tarn::platform::video::raster {
namespace {

#ifdef __AVX512BW__

struct Planar {
  __m512i rb, ag;
};

inline Planar Split(__m512i pixels) {
  return {_mm512_and_si512(pixels, _mm512_set1_epi32(0x00FF00FF)), _mm512_srli_epi16(pixels, 8)};
}

inline __m512i Join(const Planar& p) { return _mm512_or_si512(p.rb, _mm512_slli_epi16(p.ag, 8)); }

inline __m512i Divide255x16(__m512i x) {
  x = _mm512_add_epi16(x, _mm512_set1_epi16(128));
  return _mm512_srli_epi16(_mm512_add_epi16(x, _mm512_srli_epi16(x, 8)), 8);
}

// A 32-bit lane's low 16 bits in both of its halves.
inline __m512i Both16(__m512i v) { return _mm512_or_si512(v, _mm512_slli_epi32(v, 16)); }

// Each 32-bit lane of v clamped to [0, most].
inline __m512i Clamp32(__m512i v, __m512i most) {
  return _mm512_min_epi32(_mm512_max_epi32(v, _mm512_setzero_si512()), most);
}

// (a * (256 - f) + b * f) >> 8 in each 16-bit lane, `rest` holding 256 - f.
inline __m512i Weigh(__m512i a, __m512i b, __m512i rest, __m512i f) {
  return _mm512_srli_epi16(_mm512_add_epi16(_mm512_mullo_epi16(a, rest), _mm512_mullo_epi16(b, f)), 8);
}

// The horizontal step for eight pixels whose two texels of a row, weighed down the
// column, lie side by side in each 64-bit lane, summed into the low 32 bits (`high`
// false) or the high ones.
template <bool high>
inline __m512i WeighPairs(__m512i columns, __m512i weights) {
  const __m512i weighed = _mm512_mullo_epi16(columns, weights);
  return _mm512_add_epi16(weighed, high ? _mm512_slli_epi64(weighed, 32) : _mm512_srli_epi64(weighed, 32));
}

// Horizontal weights for eight pixels' texel pairs: 256 - fx for the left texel and fx
// for the right, in both 16-bit lanes; `which` picks the eight pixels' fx from sixteen.
inline __m512i PairWeights(__m512i fx, __m512i which) {
  const __m512i right = _mm512_permutexvar_epi32(which, fx);
  return Both16(_mm512_mask_blend_epi32(0xAAAA, _mm512_sub_epi32(_mm512_set1_epi32(256), right), right));
}

// One channel pair of sixteen pixels from their texel pairs: the even pixels' pairs in
// `top0`/`bottom0`, the odd ones' in `top1`/`bottom1`; returns the sixteen in order.
inline __m512i FilterPairs(__m512i top0, __m512i bottom0, __m512i top1, __m512i bottom1, __m512i up0,
                           __m512i fy0, __m512i up1, __m512i fy1, __m512i across0, __m512i across1) {
  const __m512i even = WeighPairs<false>(Weigh(top0, bottom0, up0, fy0), across0);
  const __m512i odd = WeighPairs<true>(Weigh(top1, bottom1, up1, fy1), across1);
  return _mm512_srli_epi16(_mm512_mask_blend_epi32(0xAAAA, even, odd), 8);
}

inline Planar Modulate(const Planar& p, const Planar& colour) {
  return {Divide255x16(_mm512_mullo_epi16(p.rb, colour.rb)), Divide255x16(_mm512_mullo_epi16(p.ag, colour.ag))};
}

template <BlendMode B>
inline __m512i BlendPlanar(__m512i target, const Planar& p) {
  if (B == BlendMode::Replace) return Join(p);
  const __m512i high = _mm512_and_si512(p.ag, _mm512_set1_epi32(static_cast<int>(0xFFFF0000u)));
  const __m512i alpha = _mm512_or_si512(high, _mm512_srli_epi32(high, 16));
  if (B == BlendMode::Normal) {
    const Planar under = Split(target);
    const __m512i rest = _mm512_sub_epi16(_mm512_set1_epi16(255), alpha);
    return Join({Divide255x16(_mm512_add_epi16(_mm512_mullo_epi16(p.rb, alpha), _mm512_mullo_epi16(under.rb, rest))),
                 Divide255x16(_mm512_add_epi16(_mm512_mullo_epi16(p.ag, alpha), _mm512_mullo_epi16(under.ag, rest)))});
  }
  return _mm512_adds_epu8(
      Join({Divide255x16(_mm512_mullo_epi16(p.rb, alpha)), Divide255x16(_mm512_mullo_epi16(p.ag, alpha))}), target);
}

// BilinearClampRowsAvx2 sixteen pixels at a time, with the same numbers: the even pixels'
// coordinates in the low half of each vector and the odd ones' in the high half, so that
// each half indexes one gather of texel pairs. The pixels past a row's end are masked
// off: their texels are not fetched, their target neither read nor written.
template <ColorMode C, BlendMode B>
void BilinearClampRowsAvx512(const Span& sp, const SpanRow* rows, int rowCount) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i whole = _mm512_set1_epi16(256);
  const Planar colour = Split(_mm512_set1_epi32(static_cast<int>(sp.flat)));
  const Planar fill = Split(_mm512_set1_epi32(static_cast<int>(sp.tex.orMask)));
  const __m512i bytes = _mm512_set1_epi32(0xFF);
  const __m512i one = _mm512_set1_epi32(1);
  const __m512i allRight = _mm512_set1_epi32(256);
  const __m512i stride = _mm512_set1_epi32(sp.tex.stride);
  const __m512i pairMax = _mm512_set1_epi32(sp.tex.width - 2), yMax = _mm512_set1_epi32(sp.tex.height - 1);
  const __m512i evenFirst = _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 1, 3, 5, 7, 9, 11, 13, 15);
  const __m512i evens = _mm512_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
  const __m512i odds = _mm512_setr_epi32(8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15);
  const auto low = [](std::int64_t v) { return static_cast<int>(v); };
  const __m512i sSteps = _mm512_mullo_epi32(evenFirst, _mm512_set1_epi32(low(sp.ds)));
  const __m512i tSteps = _mm512_mullo_epi32(evenFirst, _mm512_set1_epi32(low(sp.dt)));
  const __m512i ds16 = _mm512_set1_epi32(low(16 * sp.ds)), dt16 = _mm512_set1_epi32(low(16 * sp.dt));
  const auto* pairs = sp.tex.texels;
  const bool skipClear = B != BlendMode::Replace && (sp.tex.orMask >> 24) == 0;
  for (const SpanRow* row = rows; row != rows + rowCount; ++row) {
    __m512i sv = _mm512_add_epi32(_mm512_set1_epi32(low(row->s)), sSteps);
    __m512i tv = _mm512_add_epi32(_mm512_set1_epi32(low(row->t)), tSteps);
    std::uint32_t* const dst = row->dst;
    const int count = row->count;
    for (int i = 0; i < count; i += 16, sv = _mm512_add_epi32(sv, ds16), tv = _mm512_add_epi32(tv, dt16)) {
      const __m512i x = _mm512_srai_epi32(sv, 16), y = _mm512_srai_epi32(tv, 16);
      const __m512i pair = Clamp32(x, pairMax);
      const __m512i row0 = _mm512_mullo_epi32(Clamp32(y, yMax), stride);
      const __m512i row1 = _mm512_mullo_epi32(Clamp32(_mm512_add_epi32(y, one), yMax), stride);
      const __m512i index = _mm512_add_epi32(row0, pair), below = _mm512_add_epi32(row1, pair);
      // The pixels still to draw of the row, and of them the even and the odd ones, whose
      // texels alone are fetched.
      const int left = count - i;
      const __mmask16 mask = left >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << left) - 1);
      const __mmask8 evenMask = left >= 16 ? 0xFF : static_cast<__mmask8>((1u << ((left + 1) / 2)) - 1);
      const __mmask8 oddMask = left >= 16 ? 0xFF : static_cast<__mmask8>((1u << (left / 2)) - 1);
      const __m512i top0 = _mm512_mask_i32gather_epi64(zero, evenMask, _mm512_castsi512_si256(index), pairs, 4);
      const __m512i top1 = _mm512_mask_i32gather_epi64(zero, oddMask, _mm512_extracti64x4_epi64(index, 1), pairs, 4);
      const __m512i bottom0 = _mm512_mask_i32gather_epi64(zero, evenMask, _mm512_castsi512_si256(below), pairs, 4);
      const __m512i bottom1 = _mm512_mask_i32gather_epi64(zero, oddMask, _mm512_extracti64x4_epi64(below, 1), pairs, 4);
      if (skipClear) {
        const __m512i any = _mm512_or_si512(_mm512_or_si512(top0, top1), _mm512_or_si512(bottom0, bottom1));
        if (_mm512_test_epi32_mask(any, _mm512_set1_epi32(static_cast<int>(0xFF000000u))) == 0) continue;
      }
      __m512i fx = _mm512_and_si512(_mm512_srli_epi32(sv, 8), bytes);
      fx = _mm512_maskz_mov_epi32(_mm512_cmpge_epi32_mask(x, zero), fx);
      fx = _mm512_mask_mov_epi32(fx, _mm512_cmpgt_epi32_mask(x, pairMax), allRight);
      const __m512i fy = _mm512_and_si512(_mm512_srli_epi32(tv, 8), bytes);
      const __m512i fy0 = Both16(_mm512_permutexvar_epi32(evens, fy));
      const __m512i fy1 = Both16(_mm512_permutexvar_epi32(odds, fy));
      const __m512i up0 = _mm512_sub_epi16(whole, fy0), up1 = _mm512_sub_epi16(whole, fy1);
      const __m512i across0 = PairWeights(fx, evens), across1 = PairWeights(fx, odds);
      const Planar t0 = Split(top0), t1 = Split(top1), b0 = Split(bottom0), b1 = Split(bottom1);
      Planar p = {_mm512_or_si512(FilterPairs(t0.rb, b0.rb, t1.rb, b1.rb, up0, fy0, up1, fy1, across0, across1), fill.rb),
                  _mm512_or_si512(FilterPairs(t0.ag, b0.ag, t1.ag, b1.ag, up0, fy0, up1, fy1, across0, across1), fill.ag)};
      if (C == ColorMode::Flat) p = Modulate(p, colour);
      std::uint32_t* at = dst + i;
      const __m512i target = B == BlendMode::Replace ? zero : _mm512_maskz_loadu_epi32(mask, at);
      _mm512_mask_storeu_epi32(at, mask, BlendPlanar<B>(target, p));
    }
  }
}

#endif

}  // namespace

#ifdef __AVX512BW__
constexpr ColorMode W = ColorMode::White, F = ColorMode::Flat;
constexpr BlendMode R = BlendMode::Replace, N = BlendMode::Normal, A = BlendMode::Additive;

extern const RowsFunction kAvx512ClampedRows[2][3] = {
    {BilinearClampRowsAvx512<W, R>, BilinearClampRowsAvx512<W, N>, BilinearClampRowsAvx512<W, A>},
    {BilinearClampRowsAvx512<F, R>, BilinearClampRowsAvx512<F, N>, BilinearClampRowsAvx512<F, A>}};
#endif

}  // namespace tarn::platform::video::raster
