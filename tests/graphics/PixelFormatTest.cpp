#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "graphics/PixelFormat.h"

namespace tarn::graphics {
namespace {

struct FormatCase {
  int format;
  uint32_t argb;
  uint32_t stored;    // the device word (16 or 32 bits)
  uint32_t readBack;  // ARGB after reading the stored word back
};

// Upload into a padded surface and read back again, one row of two pixels per case.
TEST(PixelFormatTest, UploadAndReadBackTable) {
  const FormatCase cases[] = {
      {PF_R5G6B5, 0xFFFFFFFF, 0xFFFF, 0xFFF8FCF8},
      {PF_A1R5G5B5, 0xFFFFFFFF, 0xFFFF, 0xFFF8F8F8},
      {PF_A4R4G4B4, 0xFFFFFFFF, 0xFFFF, 0xF0F0F0F0},
      {PF_A1R5G5B5, 0x01102030, 0x8000 | (2 << 10) | (4 << 5) | 6, 0xFF102030},
      {PF_A4R4G4B4, 0x01102030, 0x0123, 0x00102030},
      {PF_R5G6B5, 0x00FF0000, 0xF800, 0xFFF80000},
      {PF_A8R8G8B8, 0x80123456, 0x80123456, 0x80123456},
      {PF_X8R8G8B8, 0x00ABCDEF, 0x00ABCDEF, 0x00ABCDEF},
  };
  for (const FormatCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << c.format << " argb " << std::hex << c.argb);
    const int bpp = BytesPerPixel(c.format);
    const size_t pitch = 2 * bpp + 12;  // padded rows
    std::vector<uint8_t> surface(pitch * 2, 0xCD);
    const uint32_t src[4] = {c.argb, c.argb, c.argb, c.argb};
    UploadPixels(c.format, surface.data(), pitch, src, 8, 2, 2);
    uint32_t word = 0;
    std::memcpy(&word, surface.data() + pitch + bpp, static_cast<size_t>(bpp));
    EXPECT_EQ(word, c.stored);
    EXPECT_EQ(surface[pitch + 2 * bpp], 0xCD) << "padding untouched";
    uint32_t back[4] = {};
    ReadPixels(c.format, surface.data(), pitch, back, 2, 2);
    EXPECT_EQ(back[3], c.readBack);
  }
}

TEST(PixelFormatTest, UnknownFormatWritesNothing) {
  std::vector<uint8_t> surface(16, 0xCD);
  const uint32_t src[4] = {0xFFFFFFFF, 0, 0, 0};
  UploadPixels(7, surface.data(), 8, src, 8, 2, 2);
  EXPECT_EQ(surface, std::vector<uint8_t>(16, 0xCD));
  EXPECT_EQ(BytesPerPixel(7), 0);
}

TEST(PixelFormatTest, MipLevelsHalveAndAverage) {
  std::vector<uint32_t> picture(64 * 64);
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      picture[y * 64 + x] = ((x + y) % 2 == 0) ? 0xFF000000u : 0x01FFFFFFu;
    }
  }
  const std::vector<MipLevel> levels = BuildMipLevels(picture.data(), 64, 3);
  ASSERT_EQ(levels.size(), 3u);
  EXPECT_EQ(levels[0].size, 32);
  EXPECT_EQ(levels[1].size, 16);
  EXPECT_EQ(levels[2].size, 8);
  // (255 + 1 + 255 + 1) >> 2 = 128 alpha, (0 + 255 + 0 + 255) >> 2 = 127 colour.
  for (const MipLevel& level : levels) {
    EXPECT_EQ(level.pixels.front(), 0x807F7F7Fu);
    EXPECT_EQ(level.pixels.back(), 0x807F7F7Fu);
  }
  // Larger pictures than the former fixed work buffer allowed are fine.
  std::vector<uint32_t> big(2048 * 2048, 0x10203040);
  EXPECT_EQ(BuildMipLevels(big.data(), 2048, 4).back().pixels.back(), 0x10203040u);
}

TEST(PixelFormatTest, ResampleAveragesBlocksAndEnlargesWithoutZeroBlocks) {
  // 4 x 2 -> 2 x 1: each target pixel averages a 2 x 2 block.
  const uint32_t src[8] = {0x00000000, 0x04040404, 0x08080808, 0x0C0C0C0C,
                           0x02020202, 0x06060606, 0x0A0A0A0A, 0x0E0E0E0E};
  uint32_t small[2] = {};
  ResamplePixels(src, 4, 2, small, 2, 1);
  EXPECT_EQ(small[0], 0x03030303u);
  EXPECT_EQ(small[1], 0x0B0B0B0Bu);
  // 2 x 1 -> 4 x 3: every target pixel takes its one nearest source pixel.
  const uint32_t two[2] = {0x11111111, 0x22222222};
  uint32_t large[12] = {};
  ResamplePixels(two, 2, 1, large, 4, 3);
  const uint32_t expected[4] = {0x11111111, 0x11111111, 0x22222222, 0x22222222};
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(std::memcmp(large + row * 4, expected, sizeof expected), 0) << row;
  }
}

}  // namespace
}  // namespace tarn::graphics
