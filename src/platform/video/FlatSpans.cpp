/*
 * Blends one colour over a run of 32-bit pixels, either by the colour's alpha or by a saturating
 * add. Each blend runs an optional eight-pixel loop from Loops(), then an SSE2 four-pixel loop,
 * then a scalar tail, and each stage starts at the index where the one before stopped. The vector
 * stages compute per byte what the scalar BlendNormal and AddSaturate compute.
 */
#include "platform/video/FlatSpans.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/video/PixelMath.h"
#include "platform/video/SpanLoops.h"

namespace tarn::platform::video::raster {
namespace {

#ifdef __SSE2__
// Per byte the blend is (c * a + d * (255 - a)) / 255, with the colour's top byte as a. Each byte,
// including a itself, is premultiplied here; 255 * 255 = 65025 fits in 16 bits.
NormalTerms TermsOf(std::uint32_t colour) {
  const std::uint32_t a = colour >> 24;
  NormalTerms terms{};
  for (int k = 0; k < 4; ++k) terms.colour[k] = static_cast<std::uint16_t>(((colour >> (8 * k)) & 0xFF) * a);
  terms.inverse = static_cast<std::uint16_t>(255 - a);
  return terms;
}

// Per 16-bit lane: (x + 128 + ((x + 128) >> 8)) >> 8, the rounding of Div255Lanes.
inline __m128i Divide255(__m128i x) {
  // The largest sum, 65025, becomes 65153, still below 65536 for the unsigned shift: 65153 + 254 =
  // 65407, and 65407 >> 8 gives 255.
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  return _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
}

inline __m128i Blend4(__m128i target, __m128i colour, __m128i inverse) {
  const __m128i zero = _mm_setzero_si128();
  // Widens two pixels into each half; d * (255 - a) + c * a stays at most 65025, so the lanes do
  // not overflow.
  const __m128i lo = _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(target, zero), inverse), colour);
  const __m128i hi = _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(target, zero), inverse), colour);
  return _mm_packus_epi16(Divide255(lo), Divide255(hi));
}

// The pixels from `i` on, four at a time; returns where it stopped.
int NormalFours(std::uint32_t* d, int i, int count, const NormalTerms& terms) {
  // The four terms repeated for two pixels, lowest byte first to match each pixel's byte order in
  // memory.
  const __m128i colour = _mm_set_epi16(terms.colour[3], terms.colour[2], terms.colour[1], terms.colour[0],
                                       terms.colour[3], terms.colour[2], terms.colour[1], terms.colour[0]);
  const __m128i inverse = _mm_set1_epi16(static_cast<short>(terms.inverse));
  for (; i + 4 <= count; i += 4) {
    auto* at = reinterpret_cast<__m128i*>(d + i);
    _mm_storeu_si128(at, Blend4(_mm_loadu_si128(at), colour, inverse));
  }
  return i;
}

int AdditiveFours(std::uint32_t* d, int i, int count, std::uint32_t add) {
  const __m128i term = _mm_set1_epi32(static_cast<int>(add));
  for (; i + 4 <= count; i += 4) {
    auto* at = reinterpret_cast<__m128i*>(d + i);
    // Saturates each byte at 255, as AddSaturate does.
    _mm_storeu_si128(at, _mm_adds_epu8(_mm_loadu_si128(at), term));
  }
  return i;
}
#endif

}  // namespace

void BlendSpanNormal(std::uint32_t* d, int count, std::uint32_t colour) {
  int i = 0;
#ifdef __SSE2__
  const NormalTerms terms = TermsOf(colour);
  // When no eight-pixel loop is available, i stays 0 and the four-pixel loop starts from the
  // beginning.
  if (const auto eights = Loops().normalEights) i = eights(d, count, terms);
  i = NormalFours(d, i, count, terms);
#endif
  // Handles the last count % 4 pixels, or every pixel without SSE2.
  for (; i < count; ++i) d[i] = BlendNormal(colour, d[i]);
}

void BlendSpanAdditive(std::uint32_t* d, int count, std::uint32_t colour) {
  // The colour's part, saturated onto each pixel.
  const std::uint32_t add = BlendAdditive(colour, 0);
  int i = 0;
#ifdef __SSE2__
  if (const auto eights = Loops().additiveEights) i = eights(d, count, add);
  i = AdditiveFours(d, i, count, add);
#endif
  for (; i < count; ++i) d[i] = AddSaturate(add, d[i]);
}

}  // namespace tarn::platform::video::raster
