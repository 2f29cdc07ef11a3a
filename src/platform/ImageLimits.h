#pragma once
// The largest picture the program takes from a file: each side at most 16384 pixels and at
// most 64 Mi pixels (256 MiB of ARGB words) in all. Every image decoder and every reader of
// pictures holds to it, so that a small file declaring a huge picture is refused before
// anything is reserved for it. Sizes are computed in 64 bits.
#include <cstdint>

namespace tarn::platform {

constexpr std::int64_t kMaxImageSide = 16384;
constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 26;

constexpr bool IsSaneImageSize(std::int64_t width, std::int64_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}

}  // namespace tarn::platform
