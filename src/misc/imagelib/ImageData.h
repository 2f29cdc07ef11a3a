#pragma once
// A decoded picture: 0xAARRGGBB words, rows from top to bottom, back to back.
#include <cstdint>
#include <memory>

namespace tarn::misc::imagelib {

// The largest picture any decoder or table accepts: each side at most 16384 pixels and
// at most 64 Mi pixels (256 MiB of ARGB words) in all. Sizes are computed in 64 bits.
constexpr std::int64_t kMaxImageSide = 16384;
constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 26;

constexpr bool IsSaneImageSize(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

struct ImageData {
  int width = 0;
  int height = 0;
  std::unique_ptr<std::uint32_t[]> pixels;
  int format = 3;  // 32-bit ARGB

  // Gives the picture a zeroed buffer of width x height words; false for an insane size.
  bool Allocate(std::int64_t w, std::int64_t h) {
    if (!IsSaneImageSize(w, h)) return false;
    pixels = std::make_unique<std::uint32_t[]>(static_cast<std::size_t>(w * h));
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
  }
};

}  // namespace tarn::misc::imagelib
