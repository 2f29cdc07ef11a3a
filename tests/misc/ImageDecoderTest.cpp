/*
 * Tests the PNG, JPEG and GIF decoders and the file loader against pictures that the fixture
 * generators build in memory, together with the 32-bit pixels each picture should decode to.
 * Decoder tests call small wrappers that pass a string's bytes to DecodeMemory or DecodeGif, then
 * compare size, format and pixels. They also run Mutate to require that truncated or bit-flipped
 * input either fails or yields a sane size. The loader fixture moves the working directory into a
 * per-process temporary root and writes loose files or mounts a pack there. It queries
 * LoadImageFile and GetImageSize through a prefix, and TearDown closes the pack before restoring
 * the directory and deleting the root.
 */
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "ImageFixtures.h"
#include "misc/FilePak.h"
#include "misc/ImagePackWriter.h"
#include "misc/imagelib/ImageLoader.h"
#include "misc/imagelib/JPEGDecoder.h"
#include "misc/imagelib/PNGDecoder.h"
#include "misc/imagelib/StandardDecoder.h"
#include "support/LogCapture.h"

namespace tarn::misc::imagelib {
namespace fs = std::filesystem;
namespace {

using test::GifSpec;
using test::PngSpec;

// Copies width*height pixels out of the decoded buffer so a whole picture can be compared with
// EXPECT_EQ against a generator's expected vector; the size_t cast keeps the product out of int
// arithmetic.
std::vector<std::uint32_t> Pixels(const ImageData& image) {
  return {image.pixels.get(), image.pixels.get() + std::size_t(image.width) * image.height};
}

// The three wrappers give every decoder the same string-in signature, so Mutate can take any of
// them; an empty string reaches the decoder with size 0.
bool DecodePng(const std::string& bytes, ImageData& image) {
  return CPNGDecoder().DecodeMemory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                    bytes.size(), image);
}
bool DecodeJpeg(const std::string& bytes, ImageData& image) {
  return CJPEGDecoder().DecodeMemory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                     bytes.size(), image);
}
bool DecodeGif(const std::string& bytes, ImageData& image) {
  return CStandardDecoder::DecodeGif(reinterpret_cast<const unsigned char*>(bytes.data()),
                                     bytes.size(), image);
}

// Covers each bit depth PNG allows for grey and palette (palette with tRNS), 8 and 16 for
// grey-alpha, RGB and RGBA, then a palette without tRNS, 4-bit grey with a transparent value and
// 8-bit RGB with one, all repeated without and with interlacing.
std::vector<PngSpec> AllPngFormats() {
  std::vector<PngSpec> kinds;
  for (bool interlaced : {false, true}) {
    for (int depth : {1, 2, 4, 8, 16}) {
      kinds.push_back({PNG_COLOR_TYPE_GRAY, depth, interlaced});
      if (depth <= 8) kinds.push_back({PNG_COLOR_TYPE_PALETTE, depth, interlaced, true});
    }
    for (int depth : {8, 16}) {
      kinds.push_back({PNG_COLOR_TYPE_GRAY_ALPHA, depth, interlaced});
      kinds.push_back({PNG_COLOR_TYPE_RGB, depth, interlaced});
      kinds.push_back({PNG_COLOR_TYPE_RGB_ALPHA, depth, interlaced});
    }
    kinds.push_back({PNG_COLOR_TYPE_PALETTE, 8, interlaced, false});
    kinds.push_back({PNG_COLOR_TYPE_GRAY, 4, interlaced, true});
    kinds.push_back({PNG_COLOR_TYPE_RGB, 8, interlaced, true});
  }
  return kinds;
}

// Labels a failing case; palette type 3 at depth 4, interlaced with tRNS, reads "type 3 depth 4
// interlaced tRNS".
std::string Describe(const PngSpec& shape) {
  return "type " + std::to_string(shape.colorType) + " depth " + std::to_string(shape.bitDepth) +
         (shape.interlaced ? " interlaced" : "") + (shape.transparentColor ? " tRNS" : "");
}

TEST(PngDecoder, EveryColourTypeAndDepthDecodesTo32Bit) {
  for (const PngSpec& shape : AllPngFormats()) {
    std::vector<std::uint32_t> expected;
    // An odd width checks row lengths that are no whole number of bytes.
    const std::string png = test::MakePng(shape, 13, 11, expected);
    ImageData image;
    ASSERT_TRUE(DecodePng(png, image)) << Describe(shape);
    EXPECT_EQ(image.width, 13);
    EXPECT_EQ(image.height, 11);
    EXPECT_EQ(image.format, 3);
    EXPECT_EQ(Pixels(image), expected) << Describe(shape);
    int w = 0, h = 0;
    EXPECT_TRUE(CPNGDecoder().SizeFromMemory(reinterpret_cast<const unsigned char*>(png.data()),
                                             png.size(), w, h));
    // Width and height are folded into one number so a mismatch shows both: 13 x 11 gives 1311.
    EXPECT_EQ(w * 100 + h, 1311);
  }
}

// Every truncation and many single-bit flips either decode to the right size or fail;
// the sanitizers catch any access outside the buffers.
template <class Decode>
void Mutate(const std::string& bytes, int width, int height, Decode decode, bool truncatedDecodes) {
  // About 97 evenly spaced cuts and flip positions are tried; a 9700-byte file gives step 100, and
  // a file under 194 bytes gives step 1, so every offset is tried.
  const std::size_t step = std::max<std::size_t>(1, bytes.size() / 97);
  for (std::size_t cut = 0; cut < bytes.size(); cut += step) {
    ImageData image;
    // The first cut is 0, which hands the decoder an empty string.
    const bool ok = decode(bytes.substr(0, cut), image);
    if (ok) {
      // A truncated file may still decode, but only at the picture's true size; folding both
      // values into one number reports them together.
      EXPECT_EQ(image.width * 10000 + image.height, width * 10000 + height) << "cut " << cut;
    }
  }
  for (std::size_t at = 0; at < bytes.size(); at += step) {
    for (unsigned char mask : {0x01, 0x08, 0x80}) {
      std::string flipped = bytes;
      flipped[at] = static_cast<char>(flipped[at] ^ mask);
      ImageData image;
      if (decode(flipped, image)) {
        // A flip can land in a header field and change the size, so only a plausible size is
        // required, as judged by IsSaneImageSize.
        EXPECT_TRUE(IsSaneImageSize(image.width, image.height)) << "flip " << at;
      }
    }
  }
  // For formats that keep partial pictures, the first three quarters of the file must also decode.
  if (truncatedDecodes) {
    ImageData image;
    EXPECT_TRUE(decode(bytes.substr(0, bytes.size() * 3 / 4), image));
  }
}

// Interlaced 4-bit palette with tRNS and 16-bit RGBA cover the Adam7 path and the widest samples;
// truncatedDecodes is false, so no partial PNG has to decode.
TEST(PngDecoder, TruncatedAndFlippedFilesDecodeOrFail) {
  for (const PngSpec& shape : {PngSpec{PNG_COLOR_TYPE_PALETTE, 4, true, true},
                              PngSpec{PNG_COLOR_TYPE_RGB_ALPHA, 16, false}}) {
    std::vector<std::uint32_t> expected;
    Mutate(test::MakePng(shape, 40, 30, expected), 40, 30, DecodePng, false);
  }
  ImageData image;
  // An empty buffer and a bare signature with no chunks must both fail.
  EXPECT_FALSE(DecodePng("", image));
  EXPECT_FALSE(DecodePng("\x89PNG", image));
}

// The PNG with a chunk of that type and data placed right after its header chunk.
std::string WithChunk(const std::string& png, const std::string& type, const std::string& body) {
  // The CRC covers the chunk type and body but not the length, as PNG defines it, so the inserted
  // chunk passes the library's checksum test.
  const std::string data = type + body;
  const std::uint32_t length = static_cast<std::uint32_t>(body.size());
  const std::uint32_t crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
  // PNG stores chunk lengths and CRCs big-endian.
  const auto bigEndian = [](std::uint32_t v) {
    return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  };
  // The 8-byte signature plus the IHDR chunk: 4 length, 4 type, 13 data and 4 CRC bytes, 33 in
  // all.
  const std::size_t afterHeader = 8 + 25;
  return png.substr(0, afterHeader) + bigEndian(length) + data + bigEndian(crc) +
         png.substr(afterHeader);
}

// The PNG with a text chunk of textBytes bytes placed right after its header chunk.
std::string WithTextChunk(const std::string& png, std::size_t textBytes) {
  // Keyword, NUL separator and filler make a body of exactly textBytes bytes: 7 + 1 + (textBytes -
  // 8).
  return WithChunk(png, "tEXt", std::string("Comment") + '\0' + std::string(textBytes - 8, 'x'));
}

// Reports only whether the size probe succeeds; the size itself is dropped.
bool PngSize(const std::string& bytes) {
  int width = 0, height = 0;
  return CPNGDecoder().SizeFromMemory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                      bytes.size(), width, height);
}

// An ancillary chunk says nothing about the pixels: one the library cannot use (malformed,
// repeated) is passed over and the picture decodes as without it. A chunk beyond the
// decoder's limit fails the picture before it is read or allocated, in the size probe as in
// decoding; a 42-byte file declaring a 2 GB text is refused at once.
TEST(PngDecoder, AncillaryChunksArePassedOverUnlessTheyExceedTheLimit) {
  std::vector<std::uint32_t> expected;
  const std::string png = test::MakePng({PNG_COLOR_TYPE_RGB, 8}, 6, 5, expected);
  // srgb already holds one sRGB chunk, so adding a second below gives the repeated-chunk case.
  const std::string srgb = WithChunk(png, "sRGB", std::string(1, '\0'));
  // A 1000-byte text, a gAMA body of 5 bytes where the format fixes 4, a repeated sRGB and a pHYs
  // body of 8 bytes where the format fixes 9; each must still probe and decode to the baseline
  // pixels.
  for (const std::string& bytes :
       {WithTextChunk(png, 1000), WithChunk(png, "gAMA", std::string("\0\0\xb1\x8f\0", 5)),
        WithChunk(srgb, "sRGB", std::string(1, '\0')), WithChunk(png, "pHYs", std::string(8, '\0'))}) {
    ImageData image;
    EXPECT_TRUE(PngSize(bytes));
    EXPECT_TRUE(DecodePng(bytes, image));
    EXPECT_EQ(Pixels(image), expected);
  }

  // The file is read from the directory named by TARN_TEST_DATA; the size assertion stops a
  // missing file from being tested as an empty one.
  std::ifstream file(fs::path(TARN_TEST_DATA) / "huge-text-chunk.png", std::ios::binary);
  const std::string hostile{std::istreambuf_iterator<char>(file), {}};
  ASSERT_EQ(hostile.size(), 42u);
  // A text chunk of (8 << 20) + 1 = 8388609 bytes and the hostile file must fail both the size
  // probe and decoding.
  for (const std::string& bytes : {WithTextChunk(png, (8u << 20) + 1), hostile}) {
    ImageData image;
    EXPECT_FALSE(PngSize(bytes));
    EXPECT_FALSE(DecodePng(bytes, image));
  }
}

std::vector<std::uint32_t> Blocks(int width, int height) {
  // Flat 16 x 16 blocks, so that the lossy codec keeps the colours close.
  std::vector<std::uint32_t> rgb(static_cast<std::size_t>(width) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rgb[std::size_t(y) * width + x] =
          static_cast<std::uint32_t>((x / 16 * 80) % 256 << 16 | (y / 16 * 60) % 256 << 8 | 200);
  return rgb;
}

// Largest difference of any one byte, alpha included, so a tolerance bounds every channel on its
// own.
int Distance(std::uint32_t a, std::uint32_t b) {
  int worst = 0;
  for (int shift : {0, 8, 16, 24})
    worst = std::max(worst, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
  return worst;
}

TEST(JpegDecoder, RgbGreyscaleAndCmykDecodeToOpaqueRgb) {
  const std::vector<std::uint32_t> rgb = Blocks(48, 32);
  const struct {
    int components;
    bool ycck;
  } cases[] = {{3, false}, {1, false}, {4, false}, {4, true}};
  for (const auto& [components, ycck] : cases) {
    ImageData image;
    ASSERT_TRUE(DecodeJpeg(test::MakeJpeg(rgb, 48, 32, components, 95, ycck), image))
        << components << " " << ycck;
    ASSERT_EQ(image.width, 48);
    ASSERT_EQ(image.height, 32);
    // Every seventh pixel is sampled; with width 48, i % 48 is x and i / 48 is y.
    for (std::size_t i = 0; i < rgb.size(); i += 7) {
      // Block edges blur in the codec; the blocks' insides keep their colour.
      if ((i % 48) % 16 < 4 || (i % 48) % 16 > 11 || (i / 48) % 16 < 4 || (i / 48) % 16 > 11)
        continue;
      // Decoded pixels must be opaque, so alpha 0xFF is expected.
      std::uint32_t want = 0xFF000000u | rgb[i];
      if (components == 1) {
        // MakeJpeg writes the green byte as the grey sample, so the decoded grey is that value in
        // all three channels.
        const std::uint32_t g = rgb[i] >> 8 & 0xFF;
        want = 0xFF000000u | g << 16 | g << 8 | g;
      }
      EXPECT_LE(Distance(image.pixels[i], want), 6) << components << " at " << i;
    }
  }
}

TEST(JpegDecoder, TruncatedFileKeepsItsTopAndEmptyFails) {
  std::vector<std::uint32_t> rgb = Blocks(64, 64);
  for (std::size_t i = 0; i < rgb.size(); ++i)
    rgb[i] ^= static_cast<std::uint32_t>(i * 2654435761u) & 0x3F3F3F;  // detail, so data dominates
  const std::string jpeg = test::MakeJpeg(rgb, 64, 64, 3);
  ImageData whole, image;
  ASSERT_TRUE(DecodeJpeg(jpeg, whole));
  // Two thirds of the file must still decode, and its first 8 rows (64 * 8 pixels) must equal the
  // full decode exactly.
  ASSERT_TRUE(DecodeJpeg(jpeg.substr(0, jpeg.size() * 2 / 3), image));
  ASSERT_EQ(image.width, 64);
  EXPECT_TRUE(std::equal(image.pixels.get(), image.pixels.get() + 64 * 8, whole.pixels.get()));
  EXPECT_FALSE(DecodeJpeg("", image));
  // JPEG keeps partial pictures, so Mutate also requires the three-quarter cut to decode.
  Mutate(jpeg, 64, 64, DecodeJpeg, true);
  int w = 0, h = 0;
  EXPECT_TRUE(CJPEGDecoder().SizeFromMemory(reinterpret_cast<const unsigned char*>(jpeg.data()),
                                            jpeg.size(), w, h));
  // 64 x 64 folds to 64 * 1000 + 64 = 64064.
  EXPECT_EQ(w * 1000 + h, 64064);
}

TEST(GifDecoder, DecodesTablesTransparencyAndInterlace) {
  // The specs vary size, colour bits, table placement, interlacing, transparent index and extra
  // blocks; in the 3 x 1 case the transparent index is 0, so the first pixel must come out 0.
  const std::vector<GifSpec> kinds{
      {17, 9},
      {17, 9, 1},
      {40, 33, 8, false, true, 5},
      {40, 33, 8, true, false, 200, false},
      {3, 1, 2, false, true, 0},
      {300, 200, 8},  // long enough to fill the code table and clear it
  };
  for (const GifSpec& shape : kinds) {
    std::vector<std::uint32_t> expected;
    ImageData image;
    ASSERT_TRUE(DecodeGif(test::MakeGif(shape, expected), image)) << shape.width;
    EXPECT_EQ(image.width, shape.width);
    EXPECT_EQ(image.height, shape.height);
    EXPECT_EQ(Pixels(image), expected) << shape.width << "x" << shape.height;
  }
}

// The GIF with its logical screen set to width x height.
std::string WithScreen(std::string gif, int width, int height) {
  // After the 6-byte signature, bytes 6-9 hold the logical screen width and height, little-endian;
  // 0xFFFF becomes two 0xFF bytes.
  gif[6] = static_cast<char>(width), gif[7] = static_cast<char>(width >> 8);
  gif[8] = static_cast<char>(height), gif[9] = static_cast<char>(height >> 8);
  return gif;
}

// The picture is the frame, whatever logical screen the file declares: smaller than the frame,
// 0 x 0 (as some encoders write) or larger.
TEST(GifDecoder, ThePictureIsItsFrameWhateverItsScreen) {
  for (const GifSpec& shape :
       {GifSpec{4, 4, 2}, GifSpec{40, 33, 8}, GifSpec{40, 33, 4, false, true}}) {
    std::vector<std::uint32_t> frame;
    const std::string gif = test::MakeGif(shape, frame);
    // Screens smaller than the frame, equal to it in one axis, 1 x 1, 0 x 0 and 65535 wide, all of
    // which must leave the frame's pixels unchanged.
    for (auto [width, height] : {std::pair{2, 2}, {16, 8}, {3, 33}, {1, 1}, {0, 0}, {0xFFFF, 9}}) {
      ImageData image;
      ASSERT_TRUE(DecodeGif(WithScreen(gif, width, height), image)) << width << "x" << height;
      EXPECT_EQ(image.width * 1000 + image.height, shape.width * 1000 + shape.height);
      EXPECT_EQ(Pixels(image), frame) << width << "x" << height << " " << shape.interlaced;
    }
  }
}

TEST(GifDecoder, TruncatedFileKeepsTheRowsReached) {
  std::vector<std::uint32_t> expected;
  const std::string gif = test::MakeGif({64, 64, 8}, expected);
  ImageData image;
  // Half the file must decode; its first 8 rows must match, and the last pixel, which is never
  // reached, must read 0.
  ASSERT_TRUE(DecodeGif(gif.substr(0, gif.size() / 2), image));
  const std::vector<std::uint32_t> pixels = Pixels(image);
  EXPECT_TRUE(std::equal(pixels.begin(), pixels.begin() + 64 * 8, expected.begin()));
  EXPECT_EQ(pixels.back(), 0u);
  Mutate(gif, 64, 64, DecodeGif, true);
  std::vector<std::uint32_t> interlaced;
  // A second, 30 x 20 picture with 4 colour bits and transparent index 3 also goes through Mutate,
  // with its partial decode required.
  Mutate(test::MakeGif({30, 20, 4, true, true, 3}, interlaced), 30, 20, DecodeGif, true);
}

TEST(GifDecoder, RefusesWhatIsNoPicture) {
  std::vector<std::uint32_t> expected;
  const std::string gif = test::MakeGif({4, 4, 2, false, false, -1, false}, expected);
  // The image descriptor starts with ','; searching from 25 (13-byte header plus a 4-entry,
  // 12-byte global table) skips any ',' byte inside the table.
  const std::size_t descriptor = gif.find(',', 13 + 12);
  ASSERT_NE(descriptor, std::string::npos);
  std::string zeroWidth = gif;
  // Descriptor bytes 5-6 hold the frame width and 7-8 the height, little-endian: zero width here,
  // 65535 x 65535 in huge, and low byte 1 with high byte 0x40 in tooWide.
  zeroWidth[descriptor + 5] = zeroWidth[descriptor + 6] = 0;
  std::string huge = gif;
  huge[descriptor + 5] = huge[descriptor + 6] = huge[descriptor + 7] = huge[descriptor + 8] =
      '\xFF';
  std::string tooWide = gif;  // 16385 x 4: one column more than any picture may have
  tooWide[descriptor + 5] = '\x01', tooWide[descriptor + 6] = '\x40';
  ImageData image;
  // A wrong version, a trailer before any frame, a file cut at the descriptor, a wrong signature
  // and the three bad sizes must all fail.
  for (const std::string& bad :
       {std::string("GIF88a"), gif.substr(0, descriptor) + ";", gif.substr(0, descriptor),
        std::string("PNG89a") + gif.substr(6), zeroWidth, huge, tooWide})
    EXPECT_FALSE(DecodeGif(bad, image));
  // A caller's own bound on the picture's size.
  const auto* bytes = reinterpret_cast<const unsigned char*>(gif.data());
  // A bound of 15 rejects this 4 x 4 picture of 16 pixels, and 16 admits it.
  EXPECT_FALSE(CStandardDecoder::DecodeGif(bytes, gif.size(), image, 15));
  EXPECT_TRUE(CStandardDecoder::DecodeGif(bytes, gif.size(), image, 16));
}

// Loading through the entry points: pack or loose file, extension probing.
class ImageLoaderTest : public ::testing::Test {
 protected:
  // The root is named by process id, so separate test processes use separate directories; the
  // working directory moves there so relative pack and file names resolve inside it.
  void SetUp() override {
    m_Old = fs::current_path();
    m_Root = fs::temp_directory_path() / ("tarn_images_" + std::to_string(getpid()));
    fs::create_directories(m_Root / "out_img_files");
    fs::current_path(m_Root);
    // Read after the directory change; Load and Size put it in front of every relative name.
    m_Prefix = CurrentDirectoryPrefix();
    m_Png = test::MakePng({PNG_COLOR_TYPE_RGB, 8}, 5, 4, m_PngPixels);
    m_Jpeg = test::MakeJpeg(Blocks(8, 6), 8, 6, 3);
    m_Gif = test::MakeGif({6, 3}, m_GifPixels);
  }
  void TearDown() override {
    // The pack singleton is closed so that the next test starts with none mounted.
    CFilePak::Instance().Close();
    fs::current_path(m_Old);
    fs::remove_all(m_Root);
  }
  static void Write(const fs::path& path, const std::string& bytes) {
    // A bare file name has an empty parent path, so "." is created instead.
    fs::create_directories(path.parent_path().empty() ? "." : path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  void MountPack(const std::vector<PackedFile>& files) {
    std::string pack;
    ASSERT_TRUE(BuildImagePack(files, pack));
    Write("out_img_files/images.pak", pack);
    // Opened relative to the temporary root, which is now the working directory.
    CFilePak::Instance().Open(L"out_img_files\\images.pak");
    ASSERT_TRUE(CFilePak::Instance().IsOpen());
  }
  std::pair<int, int> Load(const std::wstring& relative) {
    ImageData image;
    // Failure is reported as (-1, -1) so that pair comparisons show it directly.
    if (!LoadImageFile(m_Prefix + relative, 1, image)) return {-1, -1};
    return {image.width, image.height};
  }
  std::pair<int, int> Size(const std::wstring& relative) {
    int w = 0, h = 0;
    if (!GetImageSize(m_Prefix + relative, w, h)) return {-1, -1};
    return {w, h};
  }

  fs::path m_Old, m_Root;
  std::wstring m_Prefix;
  std::string m_Png, m_Jpeg, m_Gif;
  std::vector<std::uint32_t> m_PngPixels, m_GifPixels;
};

TEST_F(ImageLoaderTest, ChoosesTheDecoderByExtension) {
  Write("pics/a.PNG", m_Png);
  Write("pics/b.jpg", m_Jpeg);
  Write("pics/c.gif", m_Gif);
  // d.tga holds no picture, and e.bmp holds PNG bytes under a .bmp name; both must fail.
  Write("pics/d.tga", "not a picture");
  Write("pics/e.bmp", m_Png);
  using P = std::pair<int, int>;
  EXPECT_EQ(Load(L"pics\\a.PNG"), P(5, 4));
  EXPECT_EQ(Size(L"pics\\a.PNG"), P(5, 4));
  EXPECT_EQ(Load(L"pics/b.jpg"), P(8, 6));
  EXPECT_EQ(Size(L"pics\\b.jpg"), P(8, 6));
  EXPECT_EQ(Load(L"pics\\c.gif"), P(6, 3));
  // GetImageSize gives no size for a GIF, although loading the same file works.
  EXPECT_EQ(Size(L"pics\\c.gif"), P(-1, -1));
  EXPECT_EQ(Load(L"pics\\d.tga"), P(-1, -1));
  EXPECT_EQ(Load(L"pics\\e.bmp"), P(-1, -1));
  EXPECT_EQ(Load(L"pics\\missing.png"), P(-1, -1));
  // Probing without extension: ".png" before ".jpg" before ".gif".
  EXPECT_EQ(Load(L"pics\\b"), P(8, 6));
  EXPECT_EQ(Load(L"pics\\c"), P(6, 3));
  EXPECT_EQ(Load(L"pics\\none"), P(-1, -1));
  ImageData image;
  ASSERT_TRUE(LoadImageFile(m_Prefix + L"pics\\c.gif", 1, image));
  EXPECT_EQ(Pixels(image), m_GifPixels);
}

// The GIF reader reads loose files itself: a GIF that is missing or no GIF is named with the
// reason, as a PNG or JPEG is, and a good one says nothing.
TEST_F(ImageLoaderTest, NamesAGifThatIsMissingOrDamaged) {
  Write("pics/good.gif", m_Gif);
  Write("pics/cut.gif", m_Gif.substr(0, 10));
  Write("pics/text.gif", "not a picture");
  // nullptr marks the file that must load without logging; each other entry gives text the log
  // must contain.
  const std::pair<const wchar_t*, const char*> cases[] = {
      {L"pics\\good.gif", nullptr},
      {L"pics\\gone.gif", "gone.gif', error: No such file or directory"},
      {L"pics\\cut.gif", "cut.gif' is damaged or not in the format its name says"},
      {L"pics\\text.gif", "text.gif' is damaged or not in the format its name says"},
  };
  for (const auto& [file, said] : cases) {
    std::pair<int, int> size;
    // CaptureLog collects what the load logs, so the silence of a good file can be checked as
    // well.
    const std::string log = graphics::test::CaptureLog([&] { size = Load(file); });
    if (!said) {
      EXPECT_EQ(size, std::make_pair(6, 3));
      EXPECT_EQ(log.find("gif"), std::string::npos) << log;
    } else {
      EXPECT_EQ(size, std::make_pair(-1, -1));
      EXPECT_NE(log.find(said), std::string::npos) << said << "\n" << log;
    }
  }
}

TEST_F(ImageLoaderTest, PackComesFirstButProbingLooksAtLooseFiles) {
  std::vector<std::uint32_t> other;
  MountPack({{L"pics\\p.png", m_Png},
             {L"pics\\b.png", test::MakePng({PNG_COLOR_TYPE_GRAY, 8}, 2, 2, other)},
             {L"pics\\g.gif", m_Gif}});
  Write("pics/b.jpg", m_Jpeg);
  // A loose file with the same name as a packed one is not read.
  Write("pics/p.png", test::MakePng({PNG_COLOR_TYPE_GRAY, 8}, 9, 9, other));
  using P = std::pair<int, int>;
  // p.png is 5 x 4 in the pack and 9 x 9 on disk, and the packed one must be read, by both Load
  // and Size.
  EXPECT_EQ(Load(L"pics\\p.png"), P(5, 4));
  EXPECT_EQ(Size(L"pics\\p.png"), P(5, 4));
  // Probing without an extension finds the loose b.jpg even though the pack holds b.png, which an
  // explicit name still reaches.
  EXPECT_EQ(Load(L"pics\\b"), P(8, 6));
  EXPECT_EQ(Load(L"pics\\b.png"), P(2, 2));
  // g.gif exists only in the pack, and loading it fails because the GIF reader reads loose files.
  EXPECT_EQ(Load(L"pics\\g.gif"), P(-1, -1));
  ImageData image;
  ASSERT_TRUE(LoadImageFile(m_Prefix + L"pics\\p.png", 1, image));
  EXPECT_EQ(Pixels(image), m_PngPixels);
}

}  // namespace
}  // namespace tarn::misc::imagelib
