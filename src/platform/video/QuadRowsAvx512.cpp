// The rows of a quadrilateral found eight at a time: each edge's bound on eight rows comes
// from one division of doubles, in place of stepping the bound down the rows one by one,
// and the rows' starts follow.
// Like SpanFillAvx512.cpp, this file alone is compiled for its instruction set and calls no
// inline function of another file.
//
// GCC's intrinsics fill the lanes they leave alone from a value made undefined on purpose,
// which its check for uninitialised values then reports once they are inlined here.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "platform/video/SpanLoops.h"

namespace tarn::platform::video::raster {

#ifdef __AVX512F__

namespace {

static_assert(sizeof(SpanRow) == 32 && offsetof(SpanRow, dst) == 0 && offsetof(SpanRow, count) == 8 &&
                  offsetof(SpanRow, s) == 16 && offsetof(SpanRow, t) == 24,
              "the rows are written as four 64-bit words");

// a * b in each 64-bit lane, for b from 0 to 2^31 and a product within 64 bits; `high` holds
// a's upper halves.
inline __m512i Times(__m512i a, __m512i high, __m512i b) {
  return _mm512_add_epi64(_mm512_mul_epu32(a, b), _mm512_slli_epi64(_mm512_mul_epi32(high, b), 32));
}

// The 64-bit words (k, k + 1) of each vector side by side: eight rows' words, row by row.
inline void StoreRows(SpanRow* at, __m512i dst, __m512i count, __m512i s, __m512i t) {
  const __m512i a = _mm512_unpacklo_epi64(dst, count), b = _mm512_unpackhi_epi64(dst, count);
  const __m512i c = _mm512_unpacklo_epi64(s, t), d = _mm512_unpackhi_epi64(s, t);
  const __m512i lowAc = _mm512_shuffle_i64x2(a, c, _MM_SHUFFLE(1, 0, 1, 0));
  const __m512i lowBd = _mm512_shuffle_i64x2(b, d, _MM_SHUFFLE(1, 0, 1, 0));
  const __m512i highAc = _mm512_shuffle_i64x2(a, c, _MM_SHUFFLE(3, 2, 3, 2));
  const __m512i highBd = _mm512_shuffle_i64x2(b, d, _MM_SHUFFLE(3, 2, 3, 2));
  auto* out = reinterpret_cast<__m512i*>(at);
  _mm512_storeu_si512(out, _mm512_shuffle_i64x2(lowAc, lowBd, _MM_SHUFFLE(2, 0, 2, 0)));
  _mm512_storeu_si512(out + 1, _mm512_shuffle_i64x2(lowAc, lowBd, _MM_SHUFFLE(3, 1, 3, 1)));
  _mm512_storeu_si512(out + 2, _mm512_shuffle_i64x2(highAc, highBd, _MM_SHUFFLE(2, 0, 2, 0)));
  _mm512_storeu_si512(out + 3, _mm512_shuffle_i64x2(highAc, highBd, _MM_SHUFFLE(3, 1, 3, 1)));
}

}  // namespace

void QuadRowsAvx512(const QuadRows& q, const Span& shared, RowsFunction fill) {
  constexpr int kBatch = 32;
  SpanRow rows[kBatch + 8];
  int count = 0;
  const __m512d lane = _mm512_setr_pd(0, 1, 2, 3, 4, 5, 6, 7);
  const __m512d zero = _mm512_setzero_pd(), rightmost = _mm512_set1_pd(q.width - 1);
  const __m512i rowLanes = _mm512_setr_epi64(0, 1, 2, 3, 4, 5, 6, 7);
  const auto rows8 = [&rowLanes](std::int64_t first, std::int64_t step) {
    return _mm512_add_epi64(_mm512_set1_epi64(first),
                            Times(_mm512_set1_epi64(step), _mm512_set1_epi64(step >> 32), rowLanes));
  };
  // Rows first + k for k from 0 to 7: where they start in the target, and the sums of the
  // planes' origins and rows' terms.
  __m512i line = rows8(reinterpret_cast<std::int64_t>(q.pixels) + q.first * q.pitch, q.pitch);
  __m512i sRow = rows8(q.sOrigin + q.sdy * q.first, q.sdy), tRow = rows8(q.tOrigin + q.tdy * q.first, q.tdy);
  const __m512i lineStep = _mm512_set1_epi64(8 * q.pitch), sStep = _mm512_set1_epi64(8 * q.sdy);
  const __m512i tStep = _mm512_set1_epi64(8 * q.tdy);
  const __m512i sdx = _mm512_set1_epi64(q.sdx), sdxHigh = _mm512_set1_epi64(q.sdx >> 32);
  const __m512i tdx = _mm512_set1_epi64(q.tdx), tdxHigh = _mm512_set1_epi64(q.tdx >> 32);
  const __m512i ds = _mm512_set1_epi64(q.ds), dsHigh = _mm512_set1_epi64(q.ds >> 32);
  const __m512i dt = _mm512_set1_epi64(q.dt), dtHigh = _mm512_set1_epi64(q.dt >> 32);
  for (int base = q.first; base <= q.last; base += 8) {
    const __m512d j = _mm512_add_pd(lane, _mm512_set1_pd(base - q.first));
    const int remaining = q.last - base + 1;
    __mmask8 inside = remaining >= 8 ? __mmask8(0xFF) : __mmask8((1u << remaining) - 1);
    __m512d lo = zero, hi = rightmost;
    for (int k = 0; k < 4; ++k) {
      const __m512d m = _mm512_fmadd_pd(j, _mm512_set1_pd(q.step[k]), _mm512_set1_pd(q.start[k]));
      if (k >= q.lowers + q.uppers) {
        inside = _mm512_mask_cmp_pd_mask(inside, m, zero, _CMP_GE_OQ);
        continue;
      }
      const __m512d bound = _mm512_roundscale_pd(_mm512_div_pd(m, _mm512_set1_pd(q.divisor[k])),
                                                 _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
      if (k < q.lowers) {
        lo = _mm512_max_pd(lo, _mm512_sub_pd(zero, bound));
      } else {
        hi = _mm512_min_pd(hi, bound);
      }
    }
    inside = _mm512_mask_cmp_pd_mask(inside, lo, hi, _CMP_LE_OQ);
    // Bounds past the target's sides leave the row as it is: they are held there for 32 bits.
    const __m256i x0 = _mm512_cvttpd_epi32(_mm512_min_pd(lo, _mm512_set1_pd(q.width)));
    const __m256i x1 = _mm512_cvttpd_epi32(_mm512_max_pd(hi, _mm512_set1_pd(-1)));
    const __m256i from = _mm256_max_epi32(x0, _mm256_set1_epi32(q.clipLeft));
    const __m256i to = _mm256_min_epi32(x1, _mm256_set1_epi32(q.clipRight));
    inside &= ~_mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(from, to)));
    const __m512i first = _mm512_cvtepi32_epi64(x0), start = _mm512_cvtepi32_epi64(from);
    const __m512i skip = _mm512_sub_epi64(start, first);
    __m512i dst = _mm512_add_epi64(line, _mm512_slli_epi64(start, 2));
    __m512i pixels = _mm512_cvtepi32_epi64(_mm256_sub_epi32(_mm256_add_epi32(to, _mm256_set1_epi32(1)), from));
    __m512i s = _mm512_add_epi64(_mm512_srai_epi64(_mm512_add_epi64(sRow, Times(sdx, sdxHigh, first)), 8),
                                 Times(ds, dsHigh, skip));
    __m512i t = _mm512_add_epi64(_mm512_srai_epi64(_mm512_add_epi64(tRow, Times(tdx, tdxHigh, first)), 8),
                                 Times(dt, dtHigh, skip));
    if (inside != 0xFF) {
      dst = _mm512_maskz_compress_epi64(inside, dst);
      pixels = _mm512_maskz_compress_epi64(inside, pixels);
      s = _mm512_maskz_compress_epi64(inside, s);
      t = _mm512_maskz_compress_epi64(inside, t);
    }
    StoreRows(rows + count, dst, pixels, s, t);
    count += __builtin_popcount(inside);
    line = _mm512_add_epi64(line, lineStep);
    sRow = _mm512_add_epi64(sRow, sStep);
    tRow = _mm512_add_epi64(tRow, tStep);
    if (count >= kBatch) {
      fill(shared, rows, count);
      count = 0;
    }
  }
  if (count > 0) fill(shared, rows, count);
}

#else

void QuadRowsAvx512(const QuadRows&, const Span&, RowsFunction) {}

#endif

}  // namespace tarn::platform::video::raster
