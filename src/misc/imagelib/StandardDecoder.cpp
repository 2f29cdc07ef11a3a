/*
 * Decodes the first image of a GIF file into a picture of its frame's size. DecodeGif walks the
 * bytes through CByteReader: it reads the header and colour tables, FindImage skips to the first
 * image descriptor, and DecodeLzw takes codes from CCodeReader and hands each colour index to
 * CPixelSink, which places it in the picture. CCodeReader and CPixelSink both hold a reference to
 * their source or target, so they must not outlive the reader or picture they were built over.
 * DecodeFile reads the whole file into memory first and logs any failure.
 */
#include "misc/imagelib/StandardDecoder.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "log/SubSystemLogClient.h"
#include "platform/Path.h"

namespace tarn::misc::imagelib {
namespace {

// LZW codes are at most 12 bits wide, so the string table has 4096 entries.
constexpr int kMaxCodes = 4096;
// Opaque black: a pixel whose index lies past the colours the file defines gets this value.
constexpr std::uint32_t kOutsideTable = 0xFF000000u;  // an index beyond the colour table

// A bounds-checked cursor over the file's bytes; every read fails instead of going past the end.
class CByteReader {
 public:
  CByteReader(const unsigned char* data, std::size_t size) : m_Data(data), m_Size(size) {}

  bool Byte(unsigned& value) {
    if (m_Pos >= m_Size) return false;
    value = m_Data[m_Pos++];
    return true;
  }
  bool U16(unsigned& value) {
    unsigned low = 0, high = 0;
    if (!Byte(low) || !Byte(high)) return false;
    // GIF numbers are little-endian: bytes 0x34, 0x12 give 0x1234.
    value = low | high << 8;
    return true;
  }
  const unsigned char* Take(std::size_t count) {
    // Comparing the bytes left with count, rather than adding to m_Pos, cannot overflow.
    if (m_Size - m_Pos < count) return nullptr;
    m_Pos += count;
    return m_Data + m_Pos - count;
  }
  // Reads sub-blocks up to the zero length; the first block's bytes go to first.
  bool SkipSubBlocks(const unsigned char** first = nullptr, unsigned* firstLength = nullptr) {
    for (bool isFirst = true;; isFirst = false) {
      unsigned length = 0;
      if (!Byte(length)) return false;
      if (length == 0) return true;
      const unsigned char* bytes = Take(length);
      if (!bytes) return false;
      if (isFirst && first) {
        *first = bytes;
        *firstLength = length;
      }
    }
  }

 private:
  const unsigned char* m_Data;
  std::size_t m_Size;
  std::size_t m_Pos = 0;
};

// LZW codes read least significant bit first from the image's sub-blocks.
class CCodeReader {
 public:
  explicit CCodeReader(CByteReader& in) : m_In(in) {}

  bool Next(int size, int& code) {
    while (m_BitCount < size) {
      // A new sub-block length is read each time the current block runs out; a zero length ends
      // the image data, so no further code can be read.
      if (m_BlockLeft == 0 && (!m_In.Byte(m_BlockLeft) || m_BlockLeft == 0)) return false;
      unsigned byte = 0;
      if (!m_In.Byte(byte)) return false;
      --m_BlockLeft;
      // New bytes go above the bits already held, so codes come out least significant bit first;
      // at most 12 + 7 bits are held, which fits in 32.
      m_Bits |= byte << m_BitCount;
      m_BitCount += 8;
    }
    code = static_cast<int>(m_Bits & ((1u << size) - 1));
    m_Bits >>= size;
    m_BitCount -= size;
    return true;
  }

 private:
  CByteReader& m_In;
  unsigned m_BlockLeft = 0;
  std::uint32_t m_Bits = 0;
  int m_BitCount = 0;
};

// Puts decoded indices at their pixel positions, in row order or in the four interlace
// passes, and ignores anything after the last pixel.
class CPixelSink {
 public:
  CPixelSink(ImageData& image, const std::uint32_t* palette, bool interlaced)
      : m_Image(image), m_Palette(palette), m_Interlaced(interlaced) {}

  bool IsDone() const { return m_Done; }
  void Put(unsigned index) {
    // Indices go through the palette here, so the index is always below 256 and the tables hold
    // 256 entries.
    m_Image.pixels[static_cast<std::size_t>(m_Y) * m_Image.width + m_X] = m_Palette[index];
    if (++m_X == m_Image.width) {
      m_X = 0;
      NextRow();
    }
  }

 private:
  void NextRow() {
    // Interlaced rows come in four passes: every 8th row from 0, every 8th from 4, every 4th from
    // 2, then every 2nd from 1.
    static constexpr int kStart[] = {0, 4, 2, 1};
    static constexpr int kStep[] = {8, 8, 4, 2};
    static constexpr int kPasses = 4;
    if (!m_Interlaced) {
      m_Done = ++m_Y >= m_Image.height;
      return;
    }
    m_Y += kStep[m_Pass];
    // A loop, not an if: in a picture only one or two rows high, some passes have no rows at all
    // and are skipped.
    while (m_Y >= m_Image.height) {
      if (++m_Pass == kPasses) {
        m_Done = true;
        return;
      }
      m_Y = kStart[m_Pass];
    }
  }

  ImageData& m_Image;
  const std::uint32_t* m_Palette;
  bool m_Interlaced;
  bool m_Done = false;
  int m_X = 0;
  int m_Y = 0;
  int m_Pass = 0;
};

// Decodes until the end code, a code that is not yet defined, or the end of the data.
// A full table stops growing until the next clear code.
void DecodeLzw(CByteReader& in, int minimumSize, CPixelSink& sink) {
  std::vector<std::uint16_t> prefix(kMaxCodes);
  std::vector<std::uint8_t> suffix(kMaxCodes);
  std::vector<std::uint8_t> stack(kMaxCodes + 1);
  // With a minimum size of 2: clear is 4, end is 5, the first new code is 6, and codes start at 3
  // bits.
  const int clear = 1 << minimumSize;
  const int end = clear + 1;
  for (int i = 0; i < clear; ++i) suffix[i] = static_cast<std::uint8_t>(i);
  CCodeReader codes(in);
  int size = minimumSize + 1;
  int nextFree = clear + 2;
  int previous = -1;
  unsigned first = 0;
  int code = 0;
  while (!sink.IsDone() && codes.Next(size, code)) {
    if (code == clear) {
      size = minimumSize + 1;
      nextFree = clear + 2;
      previous = -1;
      continue;
    }
    if (code == end) return;
    // The first code after a clear must be a plain colour index; it adds no table entry.
    if (previous < 0) {
      if (code > clear) return;
      first = static_cast<unsigned>(code);
      previous = code;
      sink.Put(first);
      continue;
    }
    // A code may be at most the next free one (the case where a string repeats its own first
    // byte); a larger code cannot be decoded.
    if (code > nextFree || (code == nextFree && nextFree == kMaxCodes)) return;
    const int current = code;
    std::size_t depth = 0;
    if (code == nextFree) {
      stack[depth++] = static_cast<std::uint8_t>(first);
      code = previous;
    }
    // The chain is walked from the last byte back to the first, so the bytes are stacked and
    // popped in reverse.
    while (code >= clear) {
      stack[depth++] = suffix[code];
      code = prefix[code];
    }
    first = static_cast<unsigned>(code);
    stack[depth++] = static_cast<std::uint8_t>(first);
    if (nextFree < kMaxCodes) {
      prefix[nextFree] = static_cast<std::uint16_t>(previous);
      suffix[nextFree] = static_cast<std::uint8_t>(first);
      // The code width grows when the next free code no longer fits: with size 3, reaching code 8
      // makes it 4 bits, up to 12.
      if (++nextFree == 1 << size && size < 12) ++size;
    }
    while (depth > 0 && !sink.IsDone()) sink.Put(stack[--depth]);
    previous = current;
  }
}

bool ReadColourTable(CByteReader& in, unsigned packed, std::uint32_t* palette) {
  // The low three bits give the table size: 0 means 2 entries, 7 means 256 entries or 768 bytes.
  const std::size_t entries = std::size_t{2} << (packed & 7);
  const unsigned char* bytes = in.Take(entries * 3);
  if (!bytes) return false;
  for (std::size_t i = 0; i < entries; ++i, bytes += 3)
    palette[i] = 0xFF000000u | std::uint32_t{bytes[0]} << 16 | std::uint32_t{bytes[1]} << 8 |
                 bytes[2];
  return true;
}

// Skips blocks up to the first image descriptor, keeping the transparent index.
bool FindImage(CByteReader& in, int& transparent) {
  for (;;) {
    unsigned introducer = 0;
    // 0x3B is the trailer, 0x2C an image descriptor, 0x21 an extension; any other byte is passed
    // over one at a time.
    if (!in.Byte(introducer) || introducer == 0x3B) return false;
    if (introducer == 0x2C) return true;
    if (introducer != 0x21) continue;
    unsigned label = 0;
    if (!in.Byte(label)) return false;
    const unsigned char* data = nullptr;
    unsigned length = 0;
    if (!in.SkipSubBlocks(&data, &length)) return false;
    // In a graphic control extension, bit 0 of the first byte says whether the fourth byte is the
    // transparent index.
    if (label == 0xF9 && data && length >= 4 && (data[0] & 1)) transparent = data[3];
  }
}

}  // namespace

bool CStandardDecoder::DecodeGif(const unsigned char* data, std::size_t size, ImageData& image,
                                 std::int64_t mostPixels) {
  CByteReader in(data, size);
  const unsigned char* signature = in.Take(6);
  // Only the first five bytes are compared, so any version letter after "GIF87" or "GIF89" is
  // accepted.
  if (!signature || (std::memcmp(signature, "GIF87", 5) != 0 &&
                     std::memcmp(signature, "GIF89", 5) != 0))
    return false;
  const unsigned char* screen = in.Take(7);  // size, flags, background, aspect
  if (!screen) return false;
  std::uint32_t global[256], local[256];
  std::fill(std::begin(global), std::end(global), kOutsideTable);
  if ((screen[4] & 0x80) && !ReadColourTable(in, screen[4], global)) return false;
  int transparent = -1;
  if (!FindImage(in, transparent)) return false;
  const unsigned char* descriptor = in.Take(9);
  if (!descriptor) return false;
  // The descriptor holds left, top, width and height as 16-bit numbers, then the flags; only the
  // size and flags are used.
  const int width = descriptor[4] | descriptor[5] << 8;
  const int height = descriptor[6] | descriptor[7] << 8;
  const unsigned packed = descriptor[8];
  std::uint32_t* palette = global;
  if (packed & 0x80) {
    std::fill(std::begin(local), std::end(local), kOutsideTable);
    if (!ReadColourTable(in, packed, local)) return false;
    palette = local;
  }
  // The transparent index gets alpha 0 in whichever table the image uses.
  if (transparent >= 0) palette[transparent] = 0;
  // The picture is the frame, whatever logical screen the file declares (some encoders
  // write 0 x 0 there).
  ImageData decoded;
  if (std::int64_t{width} * height > mostPixels || !decoded.Allocate(width, height)) return false;
  unsigned minimumSize = 0;
  // When the minimum code size is missing or outside 1 to 8, the frame is returned as allocated,
  // without decoding.
  if (in.Byte(minimumSize) && minimumSize >= 1 && minimumSize <= 8) {
    CPixelSink sink(decoded, palette, (packed & 0x40) != 0);
    DecodeLzw(in, static_cast<int>(minimumSize), sink);
  }
  image = std::move(decoded);
  return true;
}

bool CStandardDecoder::SizeFromFile(const std::wstring& path, int&, int&) {
  misc::GetLog().LogFormat(core::Error,
                           L"Picture '%s' cannot load on demand: the GIF reader knows its size only once it "
                           L"has read it",
                           platform::ToLogPath(path));
  return false;
}

// A GIF that is missing or damaged is named as the other decoders name theirs: a GIF listed in
// the surface table is read only when first drawn, where nothing else would say why it shows
// nothing.
bool CStandardDecoder::DecodeFile(const std::wstring& path, ImageData& image) {
  // The "e" mode opens the file close-on-exec.
  std::FILE* file = std::fopen(platform::ToOsPath(path).c_str(), "rbe");
  int error = file ? 0 : errno;
  std::vector<unsigned char> bytes;
  if (file) {
    unsigned char chunk[65536];
    std::size_t count = 0;
    while ((count = std::fread(chunk, 1, sizeof chunk, file)) > 0)
      bytes.insert(bytes.end(), chunk, chunk + count);
    if (std::ferror(file)) error = errno;
    std::fclose(file);
  }
  if (error != 0) {
    misc::GetLog().LogFormat(core::Error, L"Cannot open file '%s', error: %S", platform::ToLogPath(path),
                             std::strerror(error));
    return false;
  }
  if (DecodeGif(bytes.data(), bytes.size(), image)) return true;
  misc::GetLog().LogFormat(core::Error, L"Picture '%s' is damaged or not in the format its name says",
                           platform::ToLogPath(path));
  return false;
}

}  // namespace tarn::misc::imagelib
