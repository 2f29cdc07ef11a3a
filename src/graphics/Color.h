#pragma once
// The engine's RGBA colour. Each channel is an int so that sums and differences can be
// formed before clamping; the operators compute in 64 bits and clamp into 0..255.
#include <cstdint>
#include <string_view>

namespace tarn::core {
class CSettingsGroup;
}

namespace tarn::graphics {

struct Color {
  int Red = 255;
  int Green = 255;
  int Blue = 255;
  int Alpha = 255;

  // Opaque white.
  constexpr Color() = default;
  constexpr Color(int red, int green, int blue) : Red(red), Green(green), Blue(blue) {}
  // Alpha comes first.
  constexpr Color(int alpha, int red, int green, int blue)
      : Red(red), Green(green), Blue(blue), Alpha(alpha) {}
  // From a packed 0xAARRGGBB word.
  constexpr explicit Color(std::uint32_t argb)
      : Red(static_cast<int>((argb >> 16) & 0xFF)),
        Green(static_cast<int>((argb >> 8) & 0xFF)),
        Blue(static_cast<int>(argb & 0xFF)),
        Alpha(static_cast<int>(argb >> 24)) {}

  // Alpha << 24 | Red << 16 | Green << 8 | Blue; channels outside 0..255 are not masked
  // and spill into their neighbours.
  constexpr std::uint32_t ToARGB() const {
    return static_cast<std::uint32_t>(Alpha) << 24 | static_cast<std::uint32_t>(Red) << 16 |
           static_cast<std::uint32_t>(Green) << 8 | static_cast<std::uint32_t>(Blue);
  }

  // Every channel into 0..255.
  void Clamp();

  // Modulation: per channel a * b / 255, truncated.
  Color& operator*=(const Color& o);
  // Per channel channel * factor, truncated.
  Color& operator*=(float factor);
  Color& operator+=(const Color& o);
  Color& operator-=(const Color& o);

  friend Color operator*(Color a, const Color& b) { return a *= b; }
  friend Color operator*(Color a, float factor) { return a *= factor; }
  friend Color operator+(Color a, const Color& b) { return a += b; }
  friend Color operator-(Color a, const Color& b) { return a -= b; }
  friend constexpr bool operator==(const Color& a, const Color& b) {
    return a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue && a.Alpha == b.Alpha;
  }
  friend constexpr bool operator!=(const Color& a, const Color& b) { return !(a == b); }
};

// The colour the fraction f of the way from `from` to `to`: per channel
// truncate(from + (to - from) * f), then clamped. Channels may hold any int (a settings
// text can give -2147483648); the difference is formed in 64 bits, so nothing overflows.
Color BlendColors(const Color& from, const Color& to, float f);

// A colour from settings text: "" gives all four channels 0; "#a r g b" (each read as
// %i, channels that do not scan stay 255); anything else is a decimal integer holding
// the packed 0xAARRGGBB word, signed or not.
Color ParseColor(std::wstring_view text);

// A colour value of settings, through ParseColor; a missing value is all zero.
Color GetColor(const core::CSettingsGroup& group, std::wstring_view name);
// Leaves target as it was when the value is missing.
void ReadColor(const core::CSettingsGroup& group, std::wstring_view name, Color& target);

}  // namespace tarn::graphics
