/*
 * Converts one pixel at a time between the device formats and 0xAARRGGBB words, reading and
 * writing through memcpy so the bytes need no alignment and keep the machine's byte order.
 * Decoding widens narrow channels with Expand, and encoding drops their low bits.
 */
#pragma once
// Conversion of single pixels between the five device formats and 0xAARRGGBB words.
#include <cstdint>
#include <cstring>

#include "platform/video/VideoTypes.h"

namespace tarn::platform::video {

inline int BytesPerPixel(PixelFormat format) {
  return format == PixelFormat::A8R8G8B8 || format == PixelFormat::X8R8G8B8 ? 4 : 2;
}

// With bits 5, value 31 gives 248 | 7 = 255 and value 16 gives 128 | 4 = 132; value must fit in
// bits.
inline std::uint32_t Expand(std::uint32_t value, int bits) {
  // Replicates the high bits into the low ones, so the largest value becomes 255.
  const std::uint32_t v = value << (8 - bits);
  return v | (v >> bits);
}

inline std::uint32_t DecodePixel(PixelFormat format, const std::uint8_t* p) {
  std::uint16_t h;
  std::uint32_t w;
  switch (format) {
    case PixelFormat::A8R8G8B8: std::memcpy(&w, p, 4); return w;
    // X8R8G8B8 carries no alpha, so the unused byte is overwritten with opaque.
    case PixelFormat::X8R8G8B8: std::memcpy(&w, p, 4); return w | 0xFF000000u;
    case PixelFormat::R5G6B5:
      std::memcpy(&h, p, 2);
      return 0xFF000000u | Expand(h >> 11, 5) << 16 | Expand((h >> 5) & 0x3F, 6) << 8 | Expand(h & 0x1F, 5);
    case PixelFormat::A1R5G5B5:
      std::memcpy(&h, p, 2);
      return ((h & 0x8000) != 0 ? 0xFF000000u : 0) | Expand((h >> 10) & 0x1F, 5) << 16 |
             Expand((h >> 5) & 0x1F, 5) << 8 | Expand(h & 0x1F, 5);
    case PixelFormat::A4R4G4B4:
      std::memcpy(&h, p, 2);
      return Expand(h >> 12, 4) << 24 | Expand((h >> 8) & 0xF, 4) << 16 | Expand((h >> 4) & 0xF, 4) << 8 |
             Expand(h & 0xF, 4);
    // Unknown, and any value outside the enum, decodes to 0.
    case PixelFormat::Unknown: break;
  }
  return 0;
}

inline void EncodePixel(PixelFormat format, std::uint32_t argb, std::uint8_t* p) {
  const std::uint32_t a = argb >> 24, r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
  std::uint16_t h = 0;
  switch (format) {
    case PixelFormat::A8R8G8B8:
    case PixelFormat::X8R8G8B8: std::memcpy(p, &argb, 4); return;
    case PixelFormat::R5G6B5: h = static_cast<std::uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); break;
    case PixelFormat::A1R5G5B5:
      // The one alpha bit is set by any alpha above 0, and the colour channels keep their high
      // bits without rounding.
      h = static_cast<std::uint16_t>((a != 0 ? 0x8000 : 0) | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
      break;
    case PixelFormat::A4R4G4B4:
      h = static_cast<std::uint16_t>((a >> 4) << 12 | (r >> 4) << 8 | (g >> 4) << 4 | (b >> 4));
      break;
    // Nothing is written for Unknown.
    case PixelFormat::Unknown: return;
  }
  std::memcpy(p, &h, 2);
}

}  // namespace tarn::platform::video
