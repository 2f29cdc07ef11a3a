#pragma once
// Positions and attributes come from scripts and files as doubles of any value; the
// rasterizer steps them in 64-bit integers. A plain cast of a NaN or of a value beyond the
// range is undefined, so each is rounded here: NaN gives 0 and values beyond the range its
// ends.
#include <cmath>
#include <cstdint>
#include <limits>

namespace tarn::platform::video::raster {

// The nearest integer to v (halves rounded up), saturating.
inline std::int64_t RoundToInt64(double v) {
  constexpr double kBeyond = 9223372036854775808.0;  // 2^63
  const double rounded = std::floor(v + 0.5);
  if (rounded != rounded) return 0;
  if (rounded >= kBeyond) return std::numeric_limits<std::int64_t>::max();
  if (rounded < -kBeyond) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(rounded);
}

}  // namespace tarn::platform::video::raster
