#include "platform/video/FlatSpans.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "platform/video/PixelMath.h"
#include "platform/video/SpanFill.h"

namespace tarn::platform::video::raster {
namespace {

#if defined(__x86_64__) && defined(__GNUC__)
#define TARN_AVX2 __attribute__((target("avx2")))

// d * (255 - a) + s * a per channel, divided by 255 and rounded as BlendNormal does: the
// colour's part is worked out once.
struct NormalTerms {
  std::uint16_t colour[4];  // s * a of each channel, b g r a
  std::uint16_t inverse;    // 255 - a
};

NormalTerms TermsOf(std::uint32_t colour) {
  const std::uint32_t a = colour >> 24;
  NormalTerms terms{};
  for (int k = 0; k < 4; ++k) terms.colour[k] = static_cast<std::uint16_t>(((colour >> (8 * k)) & 0xFF) * a);
  terms.inverse = static_cast<std::uint16_t>(255 - a);
  return terms;
}

// Per 16-bit lane: (x + 128 + ((x + 128) >> 8)) >> 8, the rounding of Div255Lanes.
inline __m128i Divide255(__m128i x) {
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

TARN_AVX2 inline __m256i Divide255(__m256i x) {
  x = _mm256_add_epi16(x, _mm256_set1_epi16(128));
  return _mm256_srli_epi16(_mm256_add_epi16(x, _mm256_srli_epi16(x, 8)), 8);
}

inline __m128i Blend4(__m128i target, __m128i colour, __m128i inverse) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(target, zero), inverse), colour);
  const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(target, zero), inverse), colour);
  return _mm_packus_epi16(Divide255(lo), Divide255(hi));
}

// The pixels from `i` on, four at a time; returns where it stopped.
int NormalFours(std::uint32_t* d, int i, int count, const NormalTerms& terms) {
  const __m128i colour = _mm_set_epi16(terms.colour[3], terms.colour[2], terms.colour[1], terms.colour[0],
                                       terms.colour[3], terms.colour[2], terms.colour[1], terms.colour[0]);
  const __m128i inverse = _mm_set1_epi16(static_cast<short>(terms.inverse));
  for (; i + 4 <= count; i += 4) {
    auto* at = reinterpret_cast<__m128i*>(d + i);
    _mm_storeu_si128(at, Blend4(_mm_loadu_si128(at), colour, inverse));
  }
  return i;
}

TARN_AVX2 int NormalEights(std::uint32_t* d, int count, const NormalTerms& terms) {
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
    _mm256_storeu_si256(at, _mm256_packus_epi16(Divide255(lo), Divide255(hi)));
  }
  return i;
}

TARN_AVX2 int AdditiveEights(std::uint32_t* d, int count, std::uint32_t add) {
  const __m256i term = _mm256_set1_epi32(static_cast<int>(add));
  int i = 0;
  for (; i + 8 <= count; i += 8) {
    auto* at = reinterpret_cast<__m256i*>(d + i);
    _mm256_storeu_si256(at, _mm256_adds_epu8(_mm256_loadu_si256(at), term));
  }
  return i;
}

int AdditiveFours(std::uint32_t* d, int i, int count, std::uint32_t add) {
  const __m128i term = _mm_set1_epi32(static_cast<int>(add));
  for (; i + 4 <= count; i += 4) {
    auto* at = reinterpret_cast<__m128i*>(d + i);
    _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), term));
  }
  return i;
}
#endif

}  // namespace

void BlendSpanNormal(std::uint32_t* d, int count, std::uint32_t colour) {
  int i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  const NormalTerms terms = TermsOf(colour);
  if (UsesAvx2()) i = NormalEights(d, count, terms);
  i = NormalFours(d, i, count, terms);
#endif
  for (; i < count; ++i) d[i] = BlendNormal(colour, d[i]);
}

void BlendSpanAdditive(std::uint32_t* d, int count, std::uint32_t colour) {
  // The colour's part, saturated onto each pixel.
  const std::uint32_t add = BlendAdditive(colour, 0);
  int i = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  if (UsesAvx2()) i = AdditiveEights(d, count, add);
  i = AdditiveFours(d, i, count, add);
#endif
  for (; i < count; ++i) d[i] = AddSaturate(add, d[i]);
}

}  // namespace tarn::platform::video::raster
