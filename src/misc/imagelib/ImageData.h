#pragma once
// A decoded picture: 0xAARRGGBB words, rows from top to bottom, back to back.
#include <cstdint>
#include <memory>

#include "platform/ImageLimits.h"

namespace tarn::misc::imagelib {

// The largest picture any decoder or table accepts (platform/ImageLimits.h).
using platform::IsSaneImageSize;
using platform::kMaxImagePixels;
using platform::kMaxImageSide;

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
