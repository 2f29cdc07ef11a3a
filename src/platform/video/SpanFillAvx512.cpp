// The AVX-512 loops: the same numbers as the AVX2 ones, sixteen pixels at a time, for
// the bilinear rows of turned quads, whose rows are short (a row of up to sixteen pixels
// takes one pass, its end masked without a branch), for scaled upright rectangles and for
// rows of texels copied 1:1.
// Like SpanFillAvx2.cpp, this file alone is compiled for its instruction set and calls no
// inline function of another file.
//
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

// (x + 128) / 255 rounded as the SSE2 loops round it, ((x + 128) + ((x + 128) >> 8)) >> 8,
// for x up to 255 * 255 (every product of two channels, and every blend of two such):
// there it equals ((x + 128) * 257) >> 16, one multiply in place of two shifts and an add.
inline __m512i Divide255x16(__m512i x) {
  return _mm512_mulhi_epu16(_mm512_add_epi16(x, _mm512_set1_epi16(128)), _mm512_set1_epi16(257));
}

// A 32-bit lane's low 16 bits in both of its halves.
inline __m512i Both16(__m512i v) { return _mm512_or_si512(v, _mm512_slli_epi32(v, 16)); }

// Each 32-bit lane of v clamped to [0, most].
inline __m512i Clamp32(__m512i v, __m512i most) {
  return _mm512_min_epi32(_mm512_max_epi32(v, _mm512_setzero_si512()), most);
}

// Each 32-bit lane of v clamped to [least, most].
inline __m512i Clamp32To(__m512i v, __m512i least, __m512i most) {
  return _mm512_min_epi32(_mm512_max_epi32(v, least), most);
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

// Each 128-bit lane's pixels as 16-bit lanes, pixels 4j, 4j + 1 in lo and 4j + 2, 4j + 3
// in hi (the order the target's bytes unpack in), blended onto sixteen pixels of the
// target: the same numbers as BlendEight.
template <BlendMode B>
inline __m512i BlendSixteen(__m512i target, __m512i lo, __m512i hi) {
  if (B == BlendMode::Replace) return _mm512_packus_epi16(lo, hi);
  const __m512i zero = _mm512_setzero_si512();
  const __m512i alo = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(lo, 0xFF), 0xFF);
  const __m512i ahi = _mm512_shufflehi_epi16(_mm512_shufflelo_epi16(hi, 0xFF), 0xFF);
  if (B == BlendMode::Normal) {
    const __m512i full = _mm512_set1_epi16(255);
    const __m512i dlo = _mm512_unpacklo_epi8(target, zero), dhi = _mm512_unpackhi_epi8(target, zero);
    lo = Divide255x16(
        _mm512_add_epi16(_mm512_mullo_epi16(lo, alo), _mm512_mullo_epi16(dlo, _mm512_sub_epi16(full, alo))));
    hi = Divide255x16(
        _mm512_add_epi16(_mm512_mullo_epi16(hi, ahi), _mm512_mullo_epi16(dhi, _mm512_sub_epi16(full, ahi))));
    return _mm512_packus_epi16(lo, hi);
  }
  return _mm512_adds_epu8(
      _mm512_packus_epi16(Divide255x16(_mm512_mullo_epi16(lo, alo)), Divide255x16(_mm512_mullo_epi16(hi, ahi))),
      target);
}

// Four pixels' texels, each pixel's four from the neighbour table in one 128-bit lane: the
// pixels whose words of the table lie `at` a, b, c and d words past `origin`.
inline __m512i NeighbourTexels(const std::uint32_t* origin, int a, int b, int c, int d) {
  const auto lane = [origin](int at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(origin + at)); };
  __m512i four = _mm512_castsi128_si512(lane(a));
  four = _mm512_inserti32x4(four, lane(b), 1);
  four = _mm512_inserti32x4(four, lane(c), 2);
  return _mm512_inserti32x4(four, lane(d), 3);
}

// Four pixels filtered from their texels (see NeighbourTexels) by the 16-bit fractions of
// their coordinates, each pixel's in the eight words of its 128-bit lane: t's in every
// word; s's in the high four words and its complement, 0xFFFF - s, in the low four, whose
// high byte is 255 - fx, so that the horizontal weights are those bytes with 1 added to
// the low four. The pixels' channels in the low four words of each lane; the numbers of
// FilterPairs.
inline __m512i FilterNeighbours(__m512i texels, __m512i s, __m512i t, __m512i leftOnes) {
  const __m512i zero = _mm512_setzero_si512(), whole = _mm512_set1_epi16(256);
  const __m512i fy = _mm512_srli_epi16(t, 8);
  const __m512i top = _mm512_unpacklo_epi8(texels, zero), bottom = _mm512_unpackhi_epi8(texels, zero);
  const __m512i columns = Weigh(top, bottom, _mm512_sub_epi16(whole, fy), fy);
  const __m512i across = _mm512_add_epi16(_mm512_srli_epi16(s, 8), leftOnes);
  const __m512i weighed = _mm512_mullo_epi16(columns, across);
  return _mm512_srli_epi16(_mm512_add_epi16(weighed, _mm512_bsrli_epi128(weighed, 8)), 8);
}

// NeighbourTexels for two pixels, one in each 128-bit lane.
inline __m256i NeighbourTexelsTwo(const std::uint32_t* origin, int a, int b) {
  const auto lane = [origin](int at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(origin + at)); };
  return _mm256_inserti128_si256(_mm256_castsi128_si256(lane(a)), lane(b), 1);
}

// FilterNeighbours for two pixels, one in each 128-bit lane.
inline __m256i FilterNeighboursTwo(__m256i texels, __m256i s, __m256i t, __m256i leftOnes) {
  const __m256i zero = _mm256_setzero_si256(), whole = _mm256_set1_epi16(256);
  const __m256i fy = _mm256_srli_epi16(t, 8);
  const __m256i top = _mm256_unpacklo_epi8(texels, zero), bottom = _mm256_unpackhi_epi8(texels, zero);
  const __m256i columns = _mm256_srli_epi16(
      _mm256_add_epi16(_mm256_mullo_epi16(top, _mm256_sub_epi16(whole, fy)), _mm256_mullo_epi16(bottom, fy)), 8);
  const __m256i across = _mm256_add_epi16(_mm256_srli_epi16(s, 8), leftOnes);
  const __m256i weighed = _mm256_mullo_epi16(columns, across);
  return _mm256_srli_epi16(_mm256_add_epi16(weighed, _mm256_bsrli_epi128(weighed, 8)), 8);
}

// Divide255x16 in eight 16-bit lanes.
inline __m256i Divide255x8(__m256i x) {
  return _mm256_mulhi_epu16(_mm256_add_epi16(x, _mm256_set1_epi16(128)), _mm256_set1_epi16(257));
}

// BlendSixteen for the eight pixels of two 128-bit lanes.
template <BlendMode B>
inline __m256i BlendEightPixels(__m256i target, __m256i lo, __m256i hi) {
  if (B == BlendMode::Replace) return _mm256_packus_epi16(lo, hi);
  const __m256i zero = _mm256_setzero_si256();
  const __m256i alo = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(lo, 0xFF), 0xFF);
  const __m256i ahi = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(hi, 0xFF), 0xFF);
  if (B == BlendMode::Normal) {
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i dlo = _mm256_unpacklo_epi8(target, zero), dhi = _mm256_unpackhi_epi8(target, zero);
    lo = Divide255x8(
        _mm256_add_epi16(_mm256_mullo_epi16(lo, alo), _mm256_mullo_epi16(dlo, _mm256_sub_epi16(full, alo))));
    hi = Divide255x8(
        _mm256_add_epi16(_mm256_mullo_epi16(hi, ahi), _mm256_mullo_epi16(dhi, _mm256_sub_epi16(full, ahi))));
    return _mm256_packus_epi16(lo, hi);
  }
  return _mm256_adds_epu8(
      _mm256_packus_epi16(Divide255x8(_mm256_mullo_epi16(lo, alo)), Divide255x8(_mm256_mullo_epi16(hi, ahi))),
      target);
}

// Up to eight pixels at `out` (those of `mask`) of NeighbourRowsAvx512's pass, whose
// texels' offsets are `at` and fractions the low halves of `s` and `t`: the pixels of the
// low halves of the pass's vectors alone, half the work of sixteen on a processor that
// splits each 512-bit operation in two.
template <ColorMode C, BlendMode B>
inline void NeighbourEight(std::uint32_t* out, __mmask16 mask, const std::uint32_t* origin, const std::int32_t* at,
                           const __m512i (&s)[4], const __m512i (&t)[4], __m512i fill, __m512i colour,
                           __m512i leftOnes, bool skipClear) {
  const __m256i q0 = NeighbourTexelsTwo(origin, at[0], at[4]), q1 = NeighbourTexelsTwo(origin, at[1], at[5]);
  const __m256i q2 = NeighbourTexelsTwo(origin, at[2], at[6]), q3 = NeighbourTexelsTwo(origin, at[3], at[7]);
  if (skipClear && _mm256_testz_si256(_mm256_or_si256(_mm256_or_si256(q0, q1), _mm256_or_si256(q2, q3)),
                                      _mm256_set1_epi32(static_cast<int>(0xFF000000u)))) {
    return;
  }
  const auto low = [](__m512i v) { return _mm512_castsi512_si256(v); };
  const __m256i ones = low(leftOnes);
  const __m256i p0 = FilterNeighboursTwo(q0, low(s[0]), low(t[0]), ones);
  const __m256i p1 = FilterNeighboursTwo(q1, low(s[1]), low(t[1]), ones);
  const __m256i p2 = FilterNeighboursTwo(q2, low(s[2]), low(t[2]), ones);
  const __m256i p3 = FilterNeighboursTwo(q3, low(s[3]), low(t[3]), ones);
  __m256i lo = _mm256_or_si256(_mm256_unpacklo_epi64(p0, p1), low(fill));
  __m256i hi = _mm256_or_si256(_mm256_unpacklo_epi64(p2, p3), low(fill));
  if (C == ColorMode::Flat) {
    lo = Divide255x8(_mm256_mullo_epi16(lo, low(colour)));
    hi = Divide255x8(_mm256_mullo_epi16(hi, low(colour)));
  }
  const __m256i target =
      B == BlendMode::Replace ? _mm256_setzero_si256() : _mm512_castsi512_si256(_mm512_maskz_loadu_epi32(mask, out));
  _mm512_mask_storeu_epi32(out, mask, _mm512_castsi256_si512(BlendEightPixels<B>(target, lo, hi)));
}

// BilinearClampRowsAvx512 with the same numbers, for a texture with a neighbour table:
// each pixel's four texels come in one load, four pixels to a vector (pixels k, k + 4,
// k + 8 and k + 12 in vector k), and the table's repeated edges stand for clamping the
// texel pairs and the horizontal weights. The weights' fractions step in 16-bit words
// laid out as the texels are: only a coordinate's low 16 bits reach them.
template <ColorMode C, BlendMode B>
void NeighbourRowsAvx512(const Span& sp, const SpanRow* rows, int rowCount) {
  const __m512i zero = _mm512_setzero_si512();
  const __m512i colour = _mm512_unpacklo_epi8(_mm512_set1_epi32(static_cast<int>(sp.flat)), zero);
  const __m512i fill = _mm512_unpacklo_epi8(_mm512_set1_epi32(static_cast<int>(sp.tex.orMask)), zero);
  const int width = sp.tex.width;
  const __m512i before = _mm512_set1_epi32(-1);
  const __m512i xMax = _mm512_set1_epi32(width - 1), yMax = _mm512_set1_epi32(sp.tex.height - 1);
  const __m512i entries = _mm512_set1_epi32(width + 1);
  const auto low = [](std::int64_t v) { return static_cast<int>(v); };
  const auto low16 = [](std::int64_t v) { return static_cast<short>(v); };
  const __m512i steps = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i sSteps = _mm512_mullo_epi32(steps, _mm512_set1_epi32(low(sp.ds)));
  const __m512i tSteps = _mm512_mullo_epi32(steps, _mm512_set1_epi32(low(sp.dt)));
  const __m512i ds16 = _mm512_set1_epi32(low(16 * sp.ds)), dt16 = _mm512_set1_epi32(low(16 * sp.dt));
  // The low four words of each 128-bit lane, where s's fractions are complemented (see
  // FilterNeighbours) and step backwards.
  constexpr __mmask32 kLeft = 0x0F0F0F0F;
  const __m512i complement = _mm512_maskz_set1_epi16(kLeft, -1), leftOnes = _mm512_maskz_set1_epi16(kLeft, 1);
  const __m512i dsWords = _mm512_mask_sub_epi16(_mm512_set1_epi16(low16(16 * sp.ds)), kLeft, zero,
                                                _mm512_set1_epi16(low16(16 * sp.ds)));
  const __m512i dtWords = _mm512_set1_epi16(low16(16 * sp.dt));
  // The fractions' steps from a row's first pixel: pixel 4j + k's in lane j of vector k.
  const __m512i lanes = _mm512_setr_epi32(0, 0, 0, 0, 0x40004, 0x40004, 0x40004, 0x40004, 0x80008, 0x80008, 0x80008,
                                          0x80008, 0xC000C, 0xC000C, 0xC000C, 0xC000C);
  __m512i sFrom[4], tFrom[4];
  for (int k = 0; k < 4; ++k) {
    const __m512i pixelWords = _mm512_add_epi16(lanes, _mm512_set1_epi16(static_cast<short>(k)));
    const __m512i signedWords = _mm512_mask_sub_epi16(pixelWords, kLeft, zero, pixelWords);
    sFrom[k] = _mm512_mullo_epi16(signedWords, _mm512_set1_epi16(low16(sp.ds)));
    tFrom[k] = _mm512_mullo_epi16(pixelWords, _mm512_set1_epi16(low16(sp.dt)));
  }
  // Entry (0, 0) of the table, whose first row and column are those of x and y -1.
  const std::uint32_t* const origin = sp.tex.neighbours + 4 * (width + 2);
  const bool skipClear = B != BlendMode::Replace && (sp.tex.orMask >> 24) == 0;
  alignas(64) std::int32_t at[16];
  for (const SpanRow* row = rows; row != rows + rowCount; ++row) {
    __m512i sv = _mm512_add_epi32(_mm512_set1_epi32(low(row->s)), sSteps);
    __m512i tv = _mm512_add_epi32(_mm512_set1_epi32(low(row->t)), tSteps);
    const __m512i s0 = _mm512_xor_si512(_mm512_set1_epi16(low16(row->s)), complement);
    const __m512i t0 = _mm512_set1_epi16(low16(row->t));
    __m512i sw[4], tw[4];
    for (int k = 0; k < 4; ++k) {
      sw[k] = _mm512_add_epi16(s0, sFrom[k]);
      tw[k] = _mm512_add_epi16(t0, tFrom[k]);
    }
    std::uint32_t* const dst = row->dst;
    const int count = row->count;
    for (int i = 0;;) {
      const __m512i x = Clamp32To(_mm512_srai_epi32(sv, 16), before, xMax);
      const __m512i y = Clamp32To(_mm512_srai_epi32(tv, 16), before, yMax);
      _mm512_store_si512(at, _mm512_slli_epi32(_mm512_add_epi32(_mm512_mullo_epi32(y, entries), x), 2));
      // The offsets are read back from memory, each in a load that the texels' loads take
      // as an address: cheaper than taking them out of the vector one by one.
      asm("" : "+m"(at));
      const int left = count - i;
      const __mmask16 mask = left >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << left) - 1);
      if (left <= 8) {
        NeighbourEight<C, B>(dst + i, mask, origin, at, sw, tw, fill, colour, leftOnes, skipClear);
        break;
      }
      const __m512i q0 = NeighbourTexels(origin, at[0], at[4], at[8], at[12]);
      const __m512i q1 = NeighbourTexels(origin, at[1], at[5], at[9], at[13]);
      const __m512i q2 = NeighbourTexels(origin, at[2], at[6], at[10], at[14]);
      const __m512i q3 = NeighbourTexels(origin, at[3], at[7], at[11], at[15]);
      bool clear = false;
      if (skipClear) {
        // The texels of the pixels past the row's end count too: they only ever keep a
        // pass of clear pixels from being skipped.
        const __m512i any = _mm512_or_si512(_mm512_or_si512(q0, q1), _mm512_or_si512(q2, q3));
        clear = _mm512_test_epi32_mask(any, _mm512_set1_epi32(static_cast<int>(0xFF000000u))) == 0;
      }
      if (!clear) {
        const __m512i p0 = FilterNeighbours(q0, sw[0], tw[0], leftOnes);
        const __m512i p1 = FilterNeighbours(q1, sw[1], tw[1], leftOnes);
        const __m512i p2 = FilterNeighbours(q2, sw[2], tw[2], leftOnes);
        const __m512i p3 = FilterNeighbours(q3, sw[3], tw[3], leftOnes);
        __m512i lo = _mm512_or_si512(_mm512_unpacklo_epi64(p0, p1), fill);
        __m512i hi = _mm512_or_si512(_mm512_unpacklo_epi64(p2, p3), fill);
        if (C == ColorMode::Flat) {
          lo = Divide255x16(_mm512_mullo_epi16(lo, colour));
          hi = Divide255x16(_mm512_mullo_epi16(hi, colour));
        }
        std::uint32_t* out = dst + i;
        const __m512i target = B == BlendMode::Replace ? zero : _mm512_maskz_loadu_epi32(mask, out);
        _mm512_mask_storeu_epi32(out, mask, BlendSixteen<B>(target, lo, hi));
      }
      i += 16;
      if (i >= count) break;
      sv = _mm512_add_epi32(sv, ds16);
      tv = _mm512_add_epi32(tv, dt16);
      for (int k = 0; k < 4; ++k) {
        sw[k] = _mm512_add_epi16(sw[k], dsWords);
        tw[k] = _mm512_add_epi16(tw[k], dtWords);
      }
    }
  }
}

// BilinearClampRowsAvx2 sixteen pixels at a time, with the same numbers: the even pixels'
// coordinates in the low half of each vector and the odd ones' in the high half, so that
// each half indexes one gather of texel pairs. The pixels past a row's end are masked
// off: their texels are not fetched, their target neither read nor written.
template <ColorMode C, BlendMode B>
void BilinearClampRowsAvx512(const Span& sp, const SpanRow* rows, int rowCount) {
  if (sp.tex.neighbours != nullptr) {
    NeighbourRowsAvx512<C, B>(sp, rows, rowCount);
    return;
  }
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

// Four pixels, one in each 128-bit lane, from the weighted texel columns at a, b, c and d,
// with their horizontal weights spread over the lanes.
inline __m512i WeighColumnsBy(const std::uint16_t* a, const std::uint16_t* b, const std::uint16_t* c,
                              const std::uint16_t* d, __m512i weights) {
  __m512i four = _mm512_castsi128_si512(_mm_loadu_si128(reinterpret_cast<const __m128i*>(a)));
  four = _mm512_inserti32x4(four, _mm_loadu_si128(reinterpret_cast<const __m128i*>(b)), 1);
  four = _mm512_inserti32x4(four, _mm_loadu_si128(reinterpret_cast<const __m128i*>(c)), 2);
  four = _mm512_inserti32x4(four, _mm_loadu_si128(reinterpret_cast<const __m128i*>(d)), 3);
  const __m512i weighted = _mm512_mullo_epi16(four, weights);
  return _mm512_srli_epi16(_mm512_add_epi16(weighted, _mm512_bsrli_epi128(weighted, 8)), 8);
}

// Texels of two rows as 16-bit lanes, weighted down by fy (upper = 256 - fy) into `at`.
inline void WeighRows(std::uint16_t* at, __m512i top, __m512i bottom, __m512i upper, __m512i fy) {
  const __m512i weighed = _mm512_add_epi16(_mm512_mullo_epi16(top, upper), _mm512_mullo_epi16(bottom, fy));
  _mm512_storeu_si512(at, _mm512_srli_epi16(weighed, 8));
}

// One texel of each of two rows, weighted down into `at` (its four channels).
inline void WeighRowsOne(std::uint16_t* at, std::uint32_t top, std::uint32_t bottom, __m512i upper, __m512i fy) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i t = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(top)), zero);
  const __m128i b = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(bottom)), zero);
  const __m128i weighed = _mm_add_epi16(_mm_mullo_epi16(t, _mm512_castsi512_si128(upper)),
                                        _mm_mullo_epi16(b, _mm512_castsi512_si128(fy)));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(at), _mm_srli_epi16(weighed, 8));
}

// v kept within [lo, hi].
inline std::int64_t Clamped(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// ScaleRectAvx2 sixteen pixels at a time, with the same numbers: each pass over up to
// kPixels pixels of the rows first works out every pixel's texel column and horizontal
// weights, the same for every row; then each row weighs the texel columns of its two
// texel rows, eight at a time, and its pixels the two columns they fall between. Texel
// columns or rows past the texture's edges repeat its edge ones.
template <ColorMode C, BlendMode B>
void ScaleRectAvx512(const ScaledRect& r) {
  constexpr int kPixels = 128;
  constexpr int kMostColumns = kMostRectStep * kPixels + 2;
  const __m512i zero = _mm512_setzero_si512();
  const __m512i whole = _mm512_set1_epi16(256);
  const __m512i colour = _mm512_unpacklo_epi8(_mm512_set1_epi32(static_cast<int>(r.flat)), zero);
  const __m512i fill = _mm512_unpacklo_epi8(_mm512_set1_epi32(static_cast<int>(r.tex.orMask)), zero);
  const __m512i bytes = _mm512_set1_epi32(0xFF);
  const __m512i steps = _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  const __m512i picks[4] = {_mm512_setr_epi32(0, 0, 0, 0, 4, 4, 4, 4, 8, 8, 8, 8, 12, 12, 12, 12),
                            _mm512_setr_epi32(1, 1, 1, 1, 5, 5, 5, 5, 9, 9, 9, 9, 13, 13, 13, 13),
                            _mm512_setr_epi32(2, 2, 2, 2, 6, 6, 6, 6, 10, 10, 10, 10, 14, 14, 14, 14),
                            _mm512_setr_epi32(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15)};
  const Sampler& tex = r.tex;
  alignas(64) std::uint16_t columns[(kMostColumns + 8) * 4];
  alignas(64) int at[kPixels];
  __m512i weights[kPixels / 4];
  for (int done = 0; done < r.count; done += kPixels) {
    const int n = r.count - done < kPixels ? r.count - done : kPixels;
    const std::int64_t s = r.s + done * r.ds;
    const std::int64_t first = s >> 16;
    const int columnCount = static_cast<int>(((s + (n - 1) * r.ds) >> 16) - first) + 2;
    // Lanes past the pass's end read the last columns again and are not stored.
    const __m512i last = _mm512_set1_epi32(columnCount - 2);
    const __m512i ds16 = _mm512_set1_epi32(static_cast<int>(16 * r.ds));
    __m512i sv = _mm512_add_epi32(_mm512_set1_epi32(static_cast<int>(s - first * 65536)),
                                  _mm512_mullo_epi32(steps, _mm512_set1_epi32(static_cast<int>(r.ds))));
    for (int i = 0; i < n; i += 16, sv = _mm512_add_epi32(sv, ds16)) {
      _mm512_store_si512(at + i, _mm512_slli_epi32(_mm512_min_epi32(_mm512_srai_epi32(sv, 16), last), 2));
      const __m512i fx = _mm512_and_si512(_mm512_srli_epi32(sv, 8), bytes);
      for (int k = 0; k < 4; ++k) {
        const __m512i spread = Both16(_mm512_permutexvar_epi32(picks[k], fx));
        weights[i / 4 + k] = _mm512_mask_blend_epi32(0xCCCC, _mm512_sub_epi16(whole, spread), spread);
      }
    }
    for (int row = 0; row < r.rows; ++row) {
      const std::int64_t t = (r.t + row * r.dt + 128) >> 8;
      const __m512i fy = _mm512_set1_epi16(static_cast<short>((t >> 8) & 0xFF));
      const __m512i upper = _mm512_sub_epi16(whole, fy);
      const std::int64_t y = t >> 16;
      const std::uint32_t* top = tex.texels + Clamped(y, 0, tex.height - 1) * tex.stride;
      const std::uint32_t* bottom = tex.texels + Clamped(y + 1, 0, tex.height - 1) * tex.stride;
      const auto texel = [&](std::int64_t k) { return Clamped(first + k, 0, tex.width - 1); };
      int column = 0;
      for (; column < columnCount && first + column < 0; ++column)
        WeighRowsOne(columns + 4 * column, top[texel(column)], bottom[texel(column)], upper, fy);
      // Up to seven columns past the pass's last are weighed too, where the texture has
      // them: cheaper than weighing the last few one by one.
      for (; column < columnCount && first + column + 8 <= tex.width; column += 8) {
        WeighRows(columns + 4 * column,
                  _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(top + first + column))),
                  _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bottom + first + column))),
                  upper, fy);
      }
      for (; column < columnCount; ++column)
        WeighRowsOne(columns + 4 * column, top[texel(column)], bottom[texel(column)], upper, fy);
      std::uint32_t* out = r.dst + row * r.dstStride + done;
      for (int i = 0; i < n; i += 16) {
        const int* a = at + i;
        const __m512i* w = weights + i / 4;
        const __m512i p0 = WeighColumnsBy(columns + a[0], columns + a[4], columns + a[8], columns + a[12], w[0]);
        const __m512i p1 = WeighColumnsBy(columns + a[1], columns + a[5], columns + a[9], columns + a[13], w[1]);
        const __m512i p2 = WeighColumnsBy(columns + a[2], columns + a[6], columns + a[10], columns + a[14], w[2]);
        const __m512i p3 = WeighColumnsBy(columns + a[3], columns + a[7], columns + a[11], columns + a[15], w[3]);
        __m512i lo = _mm512_or_si512(_mm512_unpacklo_epi64(p0, p1), fill);
        __m512i hi = _mm512_or_si512(_mm512_unpacklo_epi64(p2, p3), fill);
        if (B != BlendMode::Replace &&
            _mm512_test_epi64_mask(_mm512_or_si512(lo, hi),
                                   _mm512_set1_epi64(static_cast<long long>(0xFFFF000000000000ull))) == 0)
          continue;
        if (C == ColorMode::Flat) {
          lo = Divide255x16(_mm512_mullo_epi16(lo, colour));
          hi = Divide255x16(_mm512_mullo_epi16(hi, colour));
        }
        // The pixels past the pass's end are neither read nor written.
        const int left = n - i;
        const __mmask16 mask = left >= 16 ? __mmask16(0xFFFF) : __mmask16((1u << left) - 1);
        const __m512i under = B == BlendMode::Replace ? zero : _mm512_maskz_loadu_epi32(mask, out + i);
        _mm512_mask_storeu_epi32(out + i, mask, BlendSixteen<B>(under, lo, hi));
      }
    }
  }
}

// CopyRowsAvx512 for rows of up to sixteen pixels, such as a glyph's, blending: the texels
// of a batch of rows are loaded and tested first, with no branch between the loads, so
// that they come in side by side; the rows with something to draw then load them again,
// from the nearest cache, and draw them. Branching on each row's texels as they come in
// would guess wrong where a glyph's rows turn from clear to drawn, and start the next
// row's load only once the load it waited for had come in.
template <ColorMode C, BlendMode B>
void CopyNarrowRowsAvx512(std::uint32_t* d, std::ptrdiff_t dStride, const std::uint32_t* from,
                          std::ptrdiff_t fromStride, int count, int rows, std::uint32_t orMask, std::uint32_t flat) {
  const Planar colour = Split(_mm512_set1_epi32(static_cast<int>(flat)));
  const __m512i fill = _mm512_set1_epi32(static_cast<int>(orMask));
  const __m512i alphas = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
  const bool opaqueColour = C == ColorMode::White || (flat >> 24) == 0xFF;
  const auto mask = static_cast<__mmask16>((1u << count) - 1);
  constexpr int kBatch = 16;
  for (int first = 0; first < rows; first += kBatch, d += kBatch * dStride, from += kBatch * fromStride) {
    const int batch = rows - first < kBatch ? rows - first : kBatch;
    __mmask16 drawn[kBatch];
    for (int row = 0; row < batch; ++row) {
      const __m512i texels = _mm512_or_si512(_mm512_maskz_loadu_epi32(mask, from + row * fromStride), fill);
      drawn[row] = _mm512_mask_test_epi32_mask(mask, texels, alphas);
    }
    for (int row = 0; row < batch; ++row) {
      if (drawn[row] == 0) continue;
      const __m512i texels = _mm512_or_si512(_mm512_maskz_loadu_epi32(mask, from + row * fromStride), fill);
      Planar p = Split(texels);
      if (C == ColorMode::Flat) p = Modulate(p, colour);
      std::uint32_t* out = d + row * dStride;
      if (B == BlendMode::Normal && opaqueColour &&
          _mm512_mask_cmpeq_epi32_mask(drawn[row], _mm512_and_si512(texels, alphas), alphas) == drawn[row]) {
        _mm512_mask_storeu_epi32(out, drawn[row], Join(p));
        continue;
      }
      _mm512_mask_storeu_epi32(out, drawn[row], BlendPlanar<B>(_mm512_maskz_loadu_epi32(drawn[row], out), p));
    }
  }
}

// CopyRowsAvx2 sixteen pixels at a time, with the same numbers: a row's last pixels are
// masked off, neither read nor written. Texels without alpha leave their pixels as they
// are, so they are not written either; where every other texel of sixteen is opaque and
// the colour is too, blending gives the modulated texels themselves, which are stored as
// they are.
template <ColorMode C, BlendMode B>
void CopyRowsAvx512(std::uint32_t* d, std::ptrdiff_t dStride, const std::uint32_t* from, std::ptrdiff_t fromStride,
                    int count, int rows, std::uint32_t orMask, std::uint32_t flat) {
  if (B != BlendMode::Replace && count <= 16) {
    CopyNarrowRowsAvx512<C, B>(d, dStride, from, fromStride, count, rows, orMask, flat);
    return;
  }
  const Planar colour = Split(_mm512_set1_epi32(static_cast<int>(flat)));
  const __m512i fill = _mm512_set1_epi32(static_cast<int>(orMask));
  const __m512i alphas = _mm512_set1_epi32(static_cast<int>(0xFF000000u));
  const bool opaqueColour = C == ColorMode::White || (flat >> 24) == 0xFF;
  const int whole = count & ~15;
  const __mmask16 tail = static_cast<__mmask16>((1u << (count - whole)) - 1);
  for (int row = 0; row < rows; ++row, d += dStride, from += fromStride) {
    for (int i = 0; i < count; i += 16) {
      const __mmask16 mask = i < whole ? __mmask16(0xFFFF) : tail;
      const __m512i texels = _mm512_or_si512(_mm512_maskz_loadu_epi32(mask, from + i), fill);
      Planar p = Split(texels);
      if (C == ColorMode::Flat) p = Modulate(p, colour);
      if (B == BlendMode::Replace) {
        _mm512_mask_storeu_epi32(d + i, mask, Join(p));
        continue;
      }
      const __mmask16 drawn = _mm512_mask_test_epi32_mask(mask, texels, alphas);
      if (drawn == 0) continue;
      if (B == BlendMode::Normal && opaqueColour &&
          _mm512_mask_cmpeq_epi32_mask(drawn, _mm512_and_si512(texels, alphas), alphas) == drawn) {
        _mm512_mask_storeu_epi32(d + i, drawn, Join(p));
        continue;
      }
      _mm512_mask_storeu_epi32(d + i, drawn, BlendPlanar<B>(_mm512_maskz_loadu_epi32(drawn, d + i), p));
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
extern const SpanLoops::CopyRowsFunction kAvx512CopyRows[2][3] = {
    {CopyRowsAvx512<W, R>, CopyRowsAvx512<W, N>, CopyRowsAvx512<W, A>},
    {CopyRowsAvx512<F, R>, CopyRowsAvx512<F, N>, CopyRowsAvx512<F, A>}};
extern const SpanLoops::RectFunction kAvx512ScaleRect[2][3] = {
    {ScaleRectAvx512<W, R>, ScaleRectAvx512<W, N>, ScaleRectAvx512<W, A>},
    {ScaleRectAvx512<F, R>, ScaleRectAvx512<F, N>, ScaleRectAvx512<F, A>}};
#endif

}  // namespace tarn::platform::video::raster
