/*
 * Packs channel pairs into the 16-bit lanes of a 32-bit word (blue with red, green with alpha) so
 * one multiply serves two channels. Mul255, Div255Lanes and the SSE2 Modulate divide by 255 with
 * the same add-128-and-fold formula. The generic blend modulates each side by a factor and adds
 * the two with saturation.
 */
#pragma once
// Arithmetic on 0xAARRGGBB words for the rasteriser: modulation, blending and filtering,
// each rounding the same way whichever path (scalar or SSE2) computes it.
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/video/VideoTypes.h"

namespace tarn::platform::video::raster {

// Computes a * b / 255 rounded to nearest: 255 * 255 gives 65153, which folds to 65407 and shifts
// to 255, while 128 * 255 gives 128.
inline std::uint32_t Mul255(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t x = a * b + 128;
  return (x + (x >> 8)) >> 8;
}

// Per channel p * c / 255, rounded.
#ifdef __SSE2__
inline std::uint32_t Modulate(std::uint32_t p, std::uint32_t c) {
  const __m128i zero = _mm_setzero_si128();
  __m128i x = _mm_mullo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(p)), zero),
                              _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(c)), zero));
  x = _mm_add_epi16(x, _mm_set1_epi16(128));
  // Every lane stays within 16 bits, at most 65025 + 128 + 254, so the result matches Mul255
  // channel for channel.
  x = _mm_srli_epi16(_mm_add_epi16(x, _mm_srli_epi16(x, 8)), 8);
  return static_cast<std::uint32_t>(_mm_cvtsi128_si32(_mm_packus_epi16(x, zero)));
}
#else
inline std::uint32_t Modulate(std::uint32_t p, std::uint32_t c) {
  return Mul255(p >> 24, c >> 24) << 24 | Mul255((p >> 16) & 0xFF, (c >> 16) & 0xFF) << 16 |
         Mul255((p >> 8) & 0xFF, (c >> 8) & 0xFF) << 8 | Mul255(p & 0xFF, c & 0xFF);
}
#endif

// Two channels at a time: each 16-bit lane of x holds a product of two bytes.
inline std::uint32_t Div255Lanes(std::uint32_t x) {
  x += 0x800080;
  return ((x + ((x >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
}

// A lane sum up to 510 has bit 8 set only on overflow, and that bit becomes 0xFF: 200 + 100 =
// 0x12C becomes 0xFF.
inline std::uint32_t SaturateLanes(std::uint32_t x) { return (x | (((x >> 8) & 0x10001) * 0xFF)) & 0xFF00FF; }

inline std::uint32_t AddSaturate(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t rb = SaturateLanes((a & 0xFF00FF) + (b & 0xFF00FF));
  const std::uint32_t ag = SaturateLanes(((a >> 8) & 0xFF00FF) + ((b >> 8) & 0xFF00FF));
  return rb | ag << 8;
}

// src * a + dst * (1 - a), every channel (alpha too) rounded once.
inline std::uint32_t BlendNormal(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t a = s >> 24;
  // Both shortcuts give what the formula would, since x * 255 / 255 rounds back to x.
  if (a == 0xFF) return s;
  if (a == 0) return d;
  const std::uint32_t ia = 255 - a;
  const std::uint32_t rb = Div255Lanes((s & 0xFF00FF) * a + (d & 0xFF00FF) * ia);
  const std::uint32_t ag = Div255Lanes(((s >> 8) & 0xFF00FF) * a + ((d >> 8) & 0xFF00FF) * ia);
  return rb | ag << 8;
}

// src * a + dst, saturated.
inline std::uint32_t BlendAdditive(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t a = s >> 24;
  if (a == 0) return d;
  // Alpha is multiplied by itself here too, and the weighted source is then added to the
  // destination with each channel capped at 255.
  const std::uint32_t rb = Div255Lanes((s & 0xFF00FF) * a);
  const std::uint32_t ag = Div255Lanes(((s >> 8) & 0xFF00FF) * a);
  return AddSaturate(rb | ag << 8, d);
}

// f runs from 0 (all a) to 256 (all b), truncating. The weights sum to 256, so lane products stay
// below 65536, and masking the green-alpha sum with 0xFF00FF00 both divides by 256 and puts the
// channels back.
inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
  const std::uint32_t g = 256 - f;
  const std::uint32_t rb = (((a & 0xFF00FF) * g + (b & 0xFF00FF) * f) >> 8) & 0xFF00FF;
  const std::uint32_t ag = (((a >> 8) & 0xFF00FF) * g + ((b >> 8) & 0xFF00FF) * f) & 0xFF00FF00;
  return rb | ag;
}

inline std::uint32_t Replicate(std::uint32_t v) { return v * 0x01010101u; }

inline std::uint32_t BlendFactor(DWORD factor, std::uint32_t s, std::uint32_t d) {
  switch (factor) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_ONE: return 0xFFFFFFFF;
    case D3DBLEND_SRCCOLOR: return s;
    case D3DBLEND_INVSRCCOLOR: return ~s;
    case D3DBLEND_SRCALPHA: return Replicate(s >> 24);
    case D3DBLEND_INVSRCALPHA: return Replicate(255 - (s >> 24));
    case D3DBLEND_DESTALPHA: return Replicate(d >> 24);
    case D3DBLEND_INVDESTALPHA: return Replicate(255 - (d >> 24));
    case D3DBLEND_DESTCOLOR: return d;
    case D3DBLEND_INVDESTCOLOR: return ~d;
    default: return Replicate(s >> 24);
  }
}

inline std::uint32_t BlendGeneric(std::uint32_t s, std::uint32_t d, DWORD srcBlend, DWORD destBlend) {
  return AddSaturate(Modulate(s, BlendFactor(srcBlend, s, d)), Modulate(d, BlendFactor(destBlend, s, d)));
}

}  // namespace tarn::platform::video::raster
