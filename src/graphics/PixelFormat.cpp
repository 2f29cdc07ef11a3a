/*
 * Converts between 32-bit ARGB words and the device's 16- and 32-bit surface layouts, and shrinks
 * pictures by averaging. The 16-bit paths pack through per-channel tables built once by TablesFor,
 * then unpack by shifting each field back to eight bits, so a round trip keeps only the top bits
 * of each channel. UploadPixels and ReadPixels walk rows by the caller's pitches. BuildMipLevels
 * feeds each new level into the next, and ResamplePixels averages a block of source pixels for
 * each target pixel.
 */
#include "graphics/PixelFormat.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "misc/NumberCast.h"

namespace tarn::graphics {
namespace {

// Per-channel look-up tables of one 16-bit format: entry v of table c is the bits that the
// channel value v contributes (alpha, red, green, blue).
struct Tables16 {
  // Indexed [channel][value]. A format leaves the tables of channels it lacks at zero, so R5G6B5
  // drops alpha.
  std::array<std::array<uint16_t, 256>, 4> channel{};
};

Tables16 MakeTables(int format) {
  Tables16 t;
  for (unsigned v = 0; v < 256; ++v) {
    switch (format) {
      case PF_R5G6B5:
        // Example: red 200 gives 200 >> 3 = 25, shifted to 0xC800. Red 203 gives the same 25,
        // because the low three bits are lost.
        t.channel[1][v] = static_cast<uint16_t>((v >> 3) << 11);
        t.channel[2][v] = static_cast<uint16_t>((v >> 2) << 5);
        t.channel[3][v] = static_cast<uint16_t>(v >> 3);
        break;
      case PF_A1R5G5B5:
        // Any non-zero alpha sets the single alpha bit, so an alpha of 1 reads back as 255.
        t.channel[0][v] = static_cast<uint16_t>(v != 0 ? 0x8000 : 0);
        t.channel[1][v] = static_cast<uint16_t>((v >> 3) << 10);
        t.channel[2][v] = static_cast<uint16_t>((v >> 3) << 5);
        t.channel[3][v] = static_cast<uint16_t>(v >> 3);
        break;
      case PF_A4R4G4B4:
        t.channel[0][v] = static_cast<uint16_t>((v >> 4) << 12);
        t.channel[1][v] = static_cast<uint16_t>((v >> 4) << 8);
        t.channel[2][v] = static_cast<uint16_t>((v >> 4) << 4);
        t.channel[3][v] = static_cast<uint16_t>(v >> 4);
        break;
      default:
        break;
    }
  }
  return t;
}

// Built once, on first use, by whichever thread gets there first.
const Tables16& TablesFor(int format) {
  static const std::array<Tables16, 3> tables = {MakeTables(PF_R5G6B5), MakeTables(PF_A1R5G5B5),
                                                 MakeTables(PF_A4R4G4B4)};
  // The array follows the code order 0, 1, 2 of the three 16-bit formats, so format must be one of
  // them.
  return tables[static_cast<size_t>(format)];
}

bool Is16Bit(int format) {
  return format == PF_R5G6B5 || format == PF_A1R5G5B5 || format == PF_A4R4G4B4;
}

bool Is32Bit(int format) { return format == PF_A8R8G8B8 || format == PF_X8R8G8B8; }

uint32_t Channel(uint32_t argb, int shift) { return (argb >> shift) & 0xFFu; }

}  // namespace

int BytesPerPixel(int format) { return Is32Bit(format) ? 4 : (Is16Bit(format) ? 2 : 0); }

uint16_t PackPixel16(int format, uint32_t argb) {
  const Tables16& t = TablesFor(format);
  // Each channel selects its table entry and the entries are ORed together, since their bit fields
  // never overlap.
  return static_cast<uint16_t>(t.channel[0][Channel(argb, 24)] | t.channel[1][Channel(argb, 16)] |
                               t.channel[2][Channel(argb, 8)] | t.channel[3][Channel(argb, 0)]);
}

uint32_t UnpackPixel16(int format, uint16_t p) {
  uint32_t a = 0;
  uint32_t r = 0;
  uint32_t g = 0;
  uint32_t b = 0;
  switch (format) {
    case PF_R5G6B5:
      a = 255;
      // Fields are widened by shifting alone, so the low bits come back as zero: a 5-bit 31
      // becomes 248, not 255.
      r = ((p >> 11) & 0x1Fu) << 3;
      g = ((p >> 5) & 0x3Fu) << 2;
      b = (p & 0x1Fu) << 3;
      break;
    case PF_A1R5G5B5:
      a = (p & 0x8000u) != 0 ? 255 : 0;
      r = ((p >> 10) & 0x1Fu) << 3;
      g = ((p >> 5) & 0x1Fu) << 3;
      b = (p & 0x1Fu) << 3;
      break;
    case PF_A4R4G4B4:
      a = ((p >> 12) & 0xFu) << 4;
      r = ((p >> 8) & 0xFu) << 4;
      g = ((p >> 4) & 0xFu) << 4;
      b = (p & 0xFu) << 4;
      break;
    // An unknown format yields 0, which is transparent black.
    default:
      break;
  }
  return (a << 24) | (r << 16) | (g << 8) | b;
}

void UploadPixels(int format, void* dst, size_t dstPitch, const uint32_t* src, size_t srcPitch,
                  int width, int height) {
  if (dst == nullptr || src == nullptr || width <= 0 || height <= 0) {
    return;
  }
  auto* out = static_cast<uint8_t*>(dst);
  const auto* in = reinterpret_cast<const uint8_t*>(src);
  // Source pixels are always 4 bytes, whatever the target format.
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  if (Is32Bit(format)) {
    // When both surfaces are tightly packed, the whole picture is one block and is copied in a
    // single call.
    if (dstPitch == rowBytes && srcPitch == rowBytes) {
      std::memcpy(out, in, rowBytes * static_cast<size_t>(height));
      return;
    }
    for (int y = 0; y < height; ++y) {
      // 32-bit targets take the ARGB words unchanged; X8R8G8B8 receives the alpha byte as well.
      std::memcpy(out + y * dstPitch, in + y * srcPitch, rowBytes);
    }
    return;
  }
  if (!Is16Bit(format)) {
    return;
  }
  const Tables16& t = TablesFor(format);
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(in + y * srcPitch);
    auto* target = reinterpret_cast<uint16_t*>(out + y * dstPitch);
    for (int x = 0; x < width; ++x) {
      const uint32_t p = row[x];
      // These are the same table lookups as PackPixel16, done inline for each pixel.
      target[x] = static_cast<uint16_t>(t.channel[0][p >> 24] | t.channel[1][(p >> 16) & 0xFF] |
                                        t.channel[2][(p >> 8) & 0xFF] | t.channel[3][p & 0xFF]);
    }
  }
}

void ReadPixels(int format, const void* src, size_t srcPitch, uint32_t* dst, int width,
                int height) {
  if (src == nullptr || dst == nullptr || width <= 0 || height <= 0) {
    return;
  }
  const auto* in = static_cast<const uint8_t*>(src);
  const size_t w = static_cast<size_t>(width);
  for (int y = 0; y < height; ++y) {
    // Output rows are tightly packed, width words apart, whatever srcPitch is.
    uint32_t* target = dst + y * w;
    if (Is32Bit(format)) {
      std::memcpy(target, in + y * srcPitch, w * 4);
    } else if (Is16Bit(format)) {
      const auto* row = reinterpret_cast<const uint16_t*>(in + y * srcPitch);
      for (size_t x = 0; x < w; ++x) {
        target[x] = UnpackPixel16(format, row[x]);
      }
    }
  }
}

namespace {

uint32_t Average4(uint32_t p00, uint32_t p01, uint32_t p10, uint32_t p11) {
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    // Each sum is at most 4 * 255 = 1020. The shift by two truncates, so 1, 2, 2, 2 averages to 1.
    const uint32_t sum =
        Channel(p00, shift) + Channel(p01, shift) + Channel(p10, shift) + Channel(p11, shift);
    out |= (sum >> 2) << shift;
  }
  return out;
}

}  // namespace

std::vector<MipLevel> BuildMipLevels(const uint32_t* src, int size, int count) {
  std::vector<MipLevel> levels;
  const uint32_t* above = src;
  int aboveSize = size;
  // The loop also stops once a halving would give side 0: size 8 with count 5 yields levels of 4,
  // 2 and 1 only. For an odd side, the last row and column are left out of the next level.
  for (int i = 0; i < count && aboveSize / 2 > 0; ++i) {
    MipLevel level;
    level.size = aboveSize / 2;
    level.pixels.resize(static_cast<size_t>(level.size) * level.size);
    const size_t ap = static_cast<size_t>(aboveSize);
    for (int y = 0; y < level.size; ++y) {
      const uint32_t* r0 = above + (2 * y) * ap;
      const uint32_t* r1 = r0 + ap;
      for (int x = 0; x < level.size; ++x) {
        level.pixels[static_cast<size_t>(y) * level.size + x] =
            Average4(r0[2 * x], r0[2 * x + 1], r1[2 * x], r1[2 * x + 1]);
      }
    }
    levels.push_back(std::move(level));
    // This is read after push_back, so the next level is built from the stored copy of this one.
    above = levels.back().pixels.data();
    aboveSize = levels.back().size;
  }
  return levels;
}

void ResamplePixels(const uint32_t* src, int srcWidth, int srcHeight, uint32_t* dst, int width,
                    int height) {
  if (src == nullptr || dst == nullptr || srcWidth <= 0 || srcHeight <= 0 || width <= 0 ||
      height <= 0) {
    return;
  }
  // fx, the source rows per target row, steps the rows, and fy, the source columns per target
  // column, steps the columns. Example: a 100 x 60 source into 50 x 30 gives fx = fy = 2 and 2 x 2
  // blocks, with target (i, j) starting at row 2i and column 2j.
  const float fx = static_cast<float>(static_cast<double>(srcHeight) / height);
  const float fy = static_cast<float>(static_cast<double>(srcWidth) / width);
  // An enlarging copy would give a block of no rows or columns: take one source pixel instead.
  const int stepY = std::max(1, misc::NumberCast<int>(fx));
  const int stepX = std::max(1, misc::NumberCast<int>(fy));
  // n is the number of pixels every block sums, including repeated edge pixels.
  const uint32_t n = static_cast<uint32_t>(stepX) * static_cast<uint32_t>(stepY);
  for (int i = 0; i < height; ++i) {
    const int row0 = misc::NumberCast<int>(fx * static_cast<float>(i));
    for (int j = 0; j < width; ++j) {
      const int col0 = misc::NumberCast<int>(fy * static_cast<float>(j));
      uint64_t sums[4] = {0, 0, 0, 0};
      for (int r = row0; r < row0 + stepY; ++r) {
        // Rows past the edge reuse the last row, so a block overhanging the bottom still sums n
        // pixels; columns work the same way.
        const uint32_t* row = src + static_cast<size_t>(std::min(r, srcHeight - 1)) * srcWidth;
        for (int c = col0; c < col0 + stepX; ++c) {
          const uint32_t p = row[std::min(c, srcWidth - 1)];
          for (int k = 0; k < 4; ++k) {
            sums[k] += Channel(p, 8 * k);
          }
        }
      }
      uint32_t out = 0;
      for (int k = 0; k < 4; ++k) {
        // Integer division truncates each channel average.
        out |= static_cast<uint32_t>(sums[k] / n) << (8 * k);
      }
      dst[static_cast<size_t>(i) * width + j] = out;
    }
  }
}

}  // namespace tarn::graphics
