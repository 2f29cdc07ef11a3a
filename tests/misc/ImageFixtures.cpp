/*
 * Builds PNG, JPEG and GIF pictures in memory for the decoder tests and, for PNG and GIF, the
 * 32-bit ARGB pixels a decoder should produce from them. MakePng runs libpng's writer into a
 * string through write callbacks. It packs each row's samples with CBitPacker and works out each
 * expected pixel from the same samples, palette and transparency settings. MakeJpeg compresses
 * given RGB rows with libjpeg into a memory buffer, converting them to grey or CMYK as asked.
 * MakeGif writes headers, optional extension blocks and colour tables by hand, and LZW-codes the
 * index stream with CLzwEncoder, which also splits the output into length-prefixed sub-blocks.
 */
#include "ImageFixtures.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <jpeglib.h>
#include <map>
#include <stdexcept>

namespace tarn::test {
namespace {

// libpng write callback: the io pointer is the std::string given to png_set_write_fn, and each
// piece of output is appended to it.
extern "C" void PngWriteToString(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), size);
}
// Output goes straight into the string, so a flush has nothing to do.
extern "C" void PngFlush(png_structp) {}

// Samples per pixel, where a palette pixel carries one index; any other type is counted as RGBA
// with 4.
int Channels(int colorType) {
  switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE: return 1;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB: return 3;
    default: return 4;
  }
}

// Scales a sample of the given depth to 8 bits as the decoder's expansion does.
std::uint32_t To8(std::uint32_t value, int depth) {
  // 16-bit samples keep their high byte, and smaller depths scale to 0..255; a 2-bit 2 gives 2 *
  // 255 / 3 = 170.
  if (depth == 16) return value >> 8;
  return value * 255 / ((1u << depth) - 1);
}

// Opaque colour for index i, with each channel wrapping at 256; i = 40 gives red 280 & 0xFF = 24.
std::uint32_t PaletteEntry(int i) {
  return 0xFF000000u | std::uint32_t(i * 7 & 0xFF) << 16 | std::uint32_t(i * 13 & 0xFF) << 8 |
         std::uint32_t(i * 29 & 0xFF);
}

// Packs samples of depth bits, most significant first, as PNG and GIF rows do.
class CBitPacker {
 public:
  explicit CBitPacker(std::vector<png_byte>& out) : m_Out(out) {}
  // 16-bit samples are written high byte first; smaller ones collect in the accumulator, and once
  // 8 bits are there the top byte is written and the remaining bits kept, so four 2-bit Puts make
  // one byte.
  void Put(std::uint32_t value, int depth) {
    if (depth == 16) {
      m_Out.push_back(static_cast<png_byte>(value >> 8));
      m_Out.push_back(static_cast<png_byte>(value));
      return;
    }
    m_Acc = m_Acc << depth | value;
    m_Bits += depth;
    if (m_Bits >= 8) {
      m_Bits -= 8;
      m_Out.push_back(static_cast<png_byte>(m_Acc >> m_Bits));
      m_Acc &= (1u << m_Bits) - 1;
    }
  }
  // Pads a partial last byte with zero bits on the right; 13 one-bit samples leave 5 bits, which
  // are shifted left by 3.
  void Flush() {
    if (m_Bits) m_Out.push_back(static_cast<png_byte>(m_Acc << (8 - m_Bits)));
    m_Acc = 0;
    m_Bits = 0;
  }

 private:
  // Bytes are appended to the caller's vector, which must outlive the packer.
  std::vector<png_byte>& m_Out;
  std::uint32_t m_Acc = 0;
  int m_Bits = 0;
};

}  // namespace

std::string MakePng(const PngSpec& shape, int width, int height,
                    std::vector<std::uint32_t>& expected) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, PngWriteToString, PngFlush);
  png_set_IHDR(png, info, width, height, shape.bitDepth, shape.colorType,
               shape.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const int depth = shape.bitDepth;
  // maxValue is 2^depth - 1; entries is the palette size, 1 << depth capped at 256 for 16-bit.
  const std::uint32_t maxValue = (1u << depth) - 1;
  const int entries = 1 << std::min(depth, 8);
  std::vector<png_color> palette(entries);
  std::vector<png_byte> alphas(entries);
  for (int i = 0; i < entries; ++i) {
    const std::uint32_t c = PaletteEntry(i);
    palette[i] = {png_byte(c >> 16), png_byte(c >> 8), png_byte(c)};
    // Alpha drops by 37 per index and wraps: index 0 gives 255, 1 gives 218, and 7 gives 255 - 259
    // % 256 = 252.
    alphas[i] = static_cast<png_byte>(255 - i * 37 % 256);
  }
  png_color_16 transparentColor{};
  // The transparent value is 3, or 1 when depth 1 or 2 makes maxValue at most 3, so samples can
  // reach it at every depth.
  transparentColor.gray = static_cast<png_uint_16>(maxValue > 3 ? 3 : 1);
  transparentColor.red = transparentColor.green = transparentColor.blue = transparentColor.gray;
  if (shape.colorType == PNG_COLOR_TYPE_PALETTE) {
    png_set_PLTE(png, info, palette.data(), entries);
    if (shape.transparentColor) png_set_tRNS(png, info, alphas.data(), entries, nullptr);
  } else if (shape.transparentColor) {
    png_set_tRNS(png, info, nullptr, 0, &transparentColor);
  }
  png_write_info(png, info);
  const int channels = Channels(shape.colorType);
  std::vector<std::vector<png_byte>> rows(height);
  expected.assign(static_cast<std::size_t>(width) * height, 0);
  for (int y = 0; y < height; ++y) {
    CBitPacker packer(rows[y]);
    for (int x = 0; x < width; ++x) {
      std::uint32_t s[4];
      for (int c = 0; c < channels; ++c)
        s[c] = static_cast<std::uint32_t>(x * 7 + y * 13 + c * 101 + x * y) % (maxValue + 1);
      for (int c = 0; c < channels; ++c) packer.Put(s[c], depth);
      std::uint32_t argb = 0;
      switch (shape.colorType) {
        case PNG_COLOR_TYPE_PALETTE: {
          // s[0] then serves as the index into both the palette and the alpha table.
          s[0] %= entries;
          argb = PaletteEntry(static_cast<int>(s[0]));
          if (shape.transparentColor) argb = (argb & 0xFFFFFF) | std::uint32_t{alphas[s[0]]} << 24;
          break;
        }
        case PNG_COLOR_TYPE_GRAY: {
          const std::uint32_t g = To8(s[0], depth);
          // A grey sample equal to the tRNS value decodes fully transparent, compared before
          // scaling to 8 bits.
          const bool clear = shape.transparentColor && s[0] == transparentColor.gray;
          argb = (clear ? 0u : 0xFF000000u) | g << 16 | g << 8 | g;
          break;
        }
        case PNG_COLOR_TYPE_GRAY_ALPHA: {
          const std::uint32_t g = To8(s[0], depth);
          argb = To8(s[1], depth) << 24 | g << 16 | g << 8 | g;
          break;
        }
        case PNG_COLOR_TYPE_RGB: {
          const bool clear = shape.transparentColor && s[0] == transparentColor.red &&
                             s[1] == transparentColor.green && s[2] == transparentColor.blue;
          argb = (clear ? 0u : 0xFF000000u) | To8(s[0], depth) << 16 | To8(s[1], depth) << 8 |
                 To8(s[2], depth);
          break;
        }
        // RGBA takes alpha from the fourth sample, scaled like the colours.
        default:
          argb = To8(s[3], depth) << 24 | To8(s[0], depth) << 16 | To8(s[1], depth) << 8 |
                 To8(s[2], depth);
      }
      expected[static_cast<std::size_t>(y) * width + x] = argb;
    }
    // Writes the row's trailing partial byte, so every row ends on a byte boundary.
    packer.Flush();
  }
  std::vector<png_bytep> pointers;
  for (auto& row : rows) pointers.push_back(row.data());
  // With interlacing set, libpng writes the Adam7 passes from these rows itself, so they are given
  // in plain top-to-bottom order.
  png_write_image(png, pointers.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string MakeJpeg(const std::vector<std::uint32_t>& rgb, int width, int height,
                     int components, int quality, bool ycck) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates the output and reports its address and length through buffer and size once
  // compression finishes; the bytes are copied into a string and freed with std::free.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = components;
  info.in_color_space = components == 4 ? JCS_CMYK : components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  // Defaults are set after in_color_space because jpeg_set_defaults reads it; the YCCK request
  // then overrides the colour space stored in the file.
  jpeg_set_defaults(&info);
  if (ycck) jpeg_set_colorspace(&info, JCS_YCCK);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> line(static_cast<std::size_t>(width) * components);
  while (info.next_scanline < info.image_height) {
    const std::uint32_t* in = rgb.data() + static_cast<std::size_t>(info.next_scanline) * width;
    for (int x = 0; x < width; ++x) {
      if (components == 4) {
        // Black takes what the brightest channel leaves; the inks are stored inverted.
        const unsigned channels[3] = {in[x] >> 16 & 0xFF, in[x] >> 8 & 0xFF, in[x] & 0xFF};
        const unsigned brightest = std::max({channels[0], channels[1], channels[2]});
        for (int c = 0; c < 3; ++c)
          line[x * 4 + c] = static_cast<JSAMPLE>(brightest ? channels[c] * 255 / brightest : 0);
        line[x * 4 + 3] = static_cast<JSAMPLE>(brightest);
      } else if (components == 3) {
        line[x * 3] = static_cast<JSAMPLE>(in[x] >> 16);
        line[x * 3 + 1] = static_cast<JSAMPLE>(in[x] >> 8);
        line[x * 3 + 2] = static_cast<JSAMPLE>(in[x]);
      } else {
        // Greyscale takes the green byte of each pixel.
        line[x] = static_cast<JSAMPLE>(in[x] >> 8);
      }
    }
    JSAMPROW row = line.data();
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string out(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return out;
}

namespace {

// LZW encoder that keeps its code size in step with the decoder's.
class CLzwEncoder {
 public:
  // The clear code is 1 << minimumSize, and the end code is one above it.
  CLzwEncoder(int minimumSize, std::string& out) : m_Min(minimumSize), m_Out(out) {
    m_Clear = 1 << minimumSize;
  }
  // Greedy LZW: the current code grows while the pair (current, next index) is in the table;
  // otherwise it is emitted and the pair is added.
  void Encode(const std::vector<int>& indices) {
    Reset(true);
    int current = -1;
    for (int index : indices) {
      if (current < 0) {
        current = index;
        continue;
      }
      const auto found = m_Table.find({current, index});
      if (found != m_Table.end()) {
        current = found->second;
        continue;
      }
      Emit(current);
      // New codes stop at 4093; instead of adding more, the encoder emits a clear and restarts the
      // table.
      if (m_Next < 4094) {
        m_Table[{current, index}] = m_Next++;
      } else {
        Reset(true);
      }
      current = index;
    }
    // Emits the last pending code and the end code, writes any partial byte, then flushes with a
    // zero-length terminator.
    if (current >= 0) Emit(current);
    Emit(m_Clear + 1);
    if (m_Bits) m_Block.push_back(static_cast<char>(m_Acc));
    FlushBlocks(true);
  }

 private:
  // The first call emits the opening clear code at width minimum + 1, and later calls emit one on
  // request; either way the table, next code and width restart.
  void Reset(bool emitClear) {
    if (emitClear && m_Started) Emit(m_Clear);
    if (!m_Started) {
      m_Size = m_Min + 1;
      Emit(m_Clear);
      m_Started = true;
    }
    m_Table.clear();
    m_Next = m_Clear + 2;
    m_DecoderNext = m_Clear + 2;
    m_Size = m_Min + 1;
    m_First = true;
  }
  void Emit(int code) {
    m_Acc |= static_cast<std::uint32_t>(code) << m_Bits;
    m_Bits += m_Size;
    while (m_Bits >= 8) {
      m_Block.push_back(static_cast<char>(m_Acc & 0xFF));
      m_Acc >>= 8;
      m_Bits -= 8;
    }
    FlushBlocks(false);
    if (code == m_Clear) return;
    // m_DecoderNext counts a decoder's table entries, which begin with the second code after a
    // clear; the width grows when that count reaches 1 << m_Size, up to 12 bits. With minimum size
    // 2, codes widen from 3 to 4 bits when it reaches 8.
    if (!m_First && ++m_DecoderNext == 1 << m_Size && m_Size < 12) ++m_Size;
    m_First = false;
  }
  void FlushBlocks(bool all) {
    // Data leaves in sub-blocks of at most 255 bytes, each preceded by its length; with all set,
    // the remainder follows and then a zero byte ends the data.
    while (m_Block.size() >= 255 || (all && !m_Block.empty())) {
      const std::size_t n = std::min<std::size_t>(255, m_Block.size());
      m_Out.push_back(static_cast<char>(n));
      m_Out.append(m_Block, 0, n);
      m_Block.erase(0, n);
    }
    if (all) m_Out.push_back('\0');
  }

  int m_Min;
  std::string& m_Out;
  int m_Clear;
  int m_Size = 0;
  int m_Next = 0;
  int m_DecoderNext = 0;
  bool m_First = true;
  bool m_Started = false;
  std::map<std::pair<int, int>, int> m_Table;
  std::string m_Block;
  std::uint32_t m_Acc = 0;
  int m_Bits = 0;
};

void PutU16(std::string& out, int value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8 & 0xFF));
}

}  // namespace

std::string MakeGif(const GifSpec& shape, std::vector<std::uint32_t>& expected) {
  // The colour table has 2^colorBits entries of 3 bytes each, taken from PaletteEntry.
  const int entries = 1 << shape.colorBits;
  std::string table;
  for (int i = 0; i < entries; ++i) {
    const std::uint32_t c = PaletteEntry(i);
    table.push_back(static_cast<char>(c >> 16));
    table.push_back(static_cast<char>(c >> 8));
    table.push_back(static_cast<char>(c));
  }
  // Flags byte: a table is present, and its size field is colorBits - 1.
  const char tableBits = static_cast<char>(0x80 | (shape.colorBits - 1));
  std::string out = "GIF89a";
  PutU16(out, shape.width);
  PutU16(out, shape.height);
  // With a local table, the screen descriptor declares no global one.
  out.push_back(shape.localTable ? '\0' : tableBits);
  // The background index and aspect bytes are both zero.
  out.append("\0\0", 2);
  if (!shape.localTable) out += table;
  // Extension blocks and extra bytes come before the frame, and the decoder must get past them to
  // reach it.
  if (shape.withComment) {
    out += std::string("\x21\xFE\x05hello\x00", 9);
    out += std::string("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    out += "junk";
  }
  // With a transparent index set, it is written into a block before the descriptor, and expected
  // pixels with that index become 0.
  if (shape.transparent >= 0)
    out += std::string("\x21\xF9\x04\x01\x00\x00", 6) + static_cast<char>(shape.transparent) +
           std::string("\x00", 1);
  // The image descriptor places the frame at 0, 0 with the spec's size, and its flags carry the
  // local table and the interlace bit.
  out.push_back(',');
  PutU16(out, 0);
  PutU16(out, 0);
  PutU16(out, shape.width);
  PutU16(out, shape.height);
  out.push_back(static_cast<char>((shape.localTable ? tableBits : 0) | (shape.interlaced ? 0x40 : 0)));
  if (shape.localTable) out += table;
  // Rows in file order: straight, or the four interlace passes.
  std::vector<int> order;
  if (shape.interlaced) {
    for (auto [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}})
      for (int y = start; y < shape.height; y += step) order.push_back(y);
  } else {
    for (int y = 0; y < shape.height; ++y) order.push_back(y);
  }
  std::vector<int> indices;
  expected.assign(static_cast<std::size_t>(shape.width) * shape.height, 0);
  for (int y : order) {
    for (int x = 0; x < shape.width; ++x) {
      // The index at (x, y) is (3x + 5y) mod entries; expected is filled by row y even when
      // indices arrive in interlaced file order.
      const int index = (x * 3 + y * 5) % entries;
      indices.push_back(index);
      expected[static_cast<std::size_t>(y) * shape.width + x] =
          index == shape.transparent ? 0u : PaletteEntry(index);
    }
  }
  // GIF's LZW needs a minimum code size of at least 2, so a 1-bit picture uses 2.
  const int minimumSize = std::max(2, shape.colorBits);
  out.push_back(static_cast<char>(minimumSize));
  CLzwEncoder(minimumSize, out).Encode(indices);
  // The ';' trailer ends the file.
  out.push_back(';');
  return out;
}

}  // namespace tarn::test
