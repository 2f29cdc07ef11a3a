#pragma once
// Conversions of floating-point values from outside (files, scripts, unbounded
// arithmetic) to integers. A plain cast of a NaN or of a value out of the target's
// range is undefined behaviour; these never are.
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace tarn::misc {

// Truncates toward zero; NaN gives 0, values beyond the target's range give its
// smallest or largest value.
template <class Int, class Float>
constexpr Int NumberCast(Float value) noexcept {
  static_assert(std::is_integral_v<Int> && !std::is_same_v<Int, bool>, "integer target");
  static_assert(std::is_floating_point_v<Float>, "floating-point source");
  using Limits = std::numeric_limits<Int>;
  // 2^digits, the first value above the largest one (exact in every float type).
  constexpr Float kBeyond =
      static_cast<Float>(static_cast<Int>(Int{1} << (Limits::digits - 1))) * Float{2};
  if (value != value) return 0;
  if (value >= kBeyond) return Limits::max();
  if constexpr (std::is_signed_v<Int>) {
    if (value <= -kBeyond) return Limits::min();
  } else {
    if (value <= Float{-1}) return 0;
  }
  return static_cast<Int>(value);
}

// A wide integer (a sum or product of ints, a number read from a file) as an int, stopping
// at the ends of int's range rather than wrapping round.
constexpr int ClampToInt(long long value) noexcept {
  using Limits = std::numeric_limits<int>;
  return static_cast<int>(value < Limits::min() ? Limits::min() : value > Limits::max() ? Limits::max() : value);
}

// A script number passed to an unsigned 32-bit parameter: truncated toward zero and
// taken modulo 2^32, so -1 becomes 4294967295. NaN and infinities give 0.
inline std::uint32_t ScriptToUnsigned(double value) noexcept {
  if (!std::isfinite(value)) return 0;
  const double whole = std::trunc(value);
  constexpr double kInt64Beyond = 9223372036854775808.0;  // 2^63
  if (whole > -kInt64Beyond && whole < kInt64Beyond)
    return static_cast<std::uint32_t>(static_cast<std::int64_t>(whole));
  // fmod is exact and leaves a value within (-2^32, 2^32).
  const double rest = std::fmod(whole, 4294967296.0);
  return static_cast<std::uint32_t>(static_cast<std::int64_t>(rest));
}

}  // namespace tarn::misc
