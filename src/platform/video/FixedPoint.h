#pragma once
// Positions and attributes come from scripts and files as doubles of any value; the
// rasterizer steps them in 64-bit integers. A plain cast of a NaN or of a value beyond the
// range is undefined, so each is rounded here: NaN gives 0 and values beyond the range its
// ends.
#include <cstdint>
#include <limits>

namespace tarn::platform::video::raster {

// The nearest integer to v (halves rounded up), saturating. Inside the range the sum is
// truncated and stepped down when that went up, which is the floor without a library
// rounding sequence: the truncated value converts back exactly.
inline std::int64_t RoundToInt64(double v) {
  constexpr double kBeyond = 9223372036854775808.0;  // 2^63
  const double sum = v + 0.5;
  if (sum >= -kBeyond && sum < kBeyond) {
    const auto truncated = static_cast<std::int64_t>(sum);
    return truncated - (static_cast<double>(truncated) > sum);
  }
  if (sum != sum) return 0;
  return sum > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

}  // namespace tarn::platform::video::raster
