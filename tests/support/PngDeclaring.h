#pragma once
// A PNG file of 66 bytes that declares a picture of any size, with one compressed zero byte
// of pixels: what a hostile file does to make a reader reserve memory for nothing. It needs
// nothing but the standard library.
#include <cstdint>
#include <string>

namespace tarn::test {

inline std::string PngDeclaring(std::uint32_t width, std::uint32_t height) {
  const auto be32 = [](std::uint32_t value) {
    return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
                       static_cast<char>(value)};
  };
  const auto chunk = [&](const std::string& type, const std::string& data) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : type + data) {
      crc ^= static_cast<unsigned char>(byte);
      for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(~crc);
  };
  return std::string("\x89PNG\r\n\x1A\n", 8) +
         chunk("IHDR", be32(width) + be32(height) + std::string("\x08\x02\0\0\0", 5)) +  // 8-bit RGB
         chunk("IDAT", std::string("\x78\x9C\x63\0\0\0\x01\0\x01", 9)) + chunk("IEND", "");
}

}  // namespace tarn::test
