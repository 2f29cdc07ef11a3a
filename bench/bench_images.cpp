// Decoding a 1024x768 PNG and JPEG through our decoders against the bare library calls
// that give the same 32-bit pixels, measured in one run.
#include <png.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#include <string>
#include <vector>

#include "misc/imagelib/JPEGDecoder.h"
#include "misc/imagelib/PNGDecoder.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

// Gives one byte per channel from the position, cut to 8 bits by the cast; for x = 10, y = 4,
// channel 0: 2 + 3 = 5, and (310 + 68) >> 3 & 7 = 7, so the result is 5 ^ 7 = 2.
std::uint8_t Sample(int x, int y, int channel) {
  // Smooth gradients with some texture, as painted scenes have.
  return static_cast<std::uint8_t>((x * (channel + 1) / 5 + y * (3 - channel) / 4) ^
                                   ((x * 31 + y * 17) >> (channel + 3) & 7));
}

// libpng write callback: appends each block to the std::string given as the io pointer.
extern "C" void WriteToString(png_structp png, png_bytep data, png_size_t size) {
  static_cast<std::string*>(png_get_io_ptr(png))->append(reinterpret_cast<char*>(data), size);
}
// The string needs no flushing, so this callback does nothing.
extern "C" void NoFlush(png_structp) {}

std::string MakePng() {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, WriteToString, NoFlush);
  png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(kWidth * 4);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      for (int c = 0; c < 3; ++c) row[x * 4 + c] = Sample(x, y, c);
      // The left half is opaque; on the right half alpha is y / 3, reaching 255 on the last row
      // (767 / 3), so it always fits a byte.
      row[x * 4 + 3] = static_cast<png_byte>(x < 512 ? 255 : y / 3);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::string MakeJpeg() {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates and grows the buffer itself; it is copied out and released with std::free
  // below.
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = kWidth;
  info.image_height = kHeight;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 90, TRUE);
  jpeg_start_compress(&info, TRUE);
  std::vector<JSAMPLE> line(kWidth * 3);
  while (info.next_scanline < info.image_height) {
    for (int x = 0; x < kWidth; ++x)
      for (int c = 0; c < 3; ++c) line[x * 3 + c] = Sample(x, info.next_scanline, c);
    JSAMPROW row = line.data();
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::string out(reinterpret_cast<char*>(buffer), size);
  std::free(buffer);
  return out;
}

const unsigned char* Bytes(const std::string& text) {
  return reinterpret_cast<const unsigned char*>(text.data());
}

// Each decode adds one pixel here, so the results are used and the decoding cannot be dropped as
// dead work.
std::uint32_t g_Sink = 0;

void OursPng(const std::string& png) {
  tarn::misc::imagelib::ImageData image;
  if (!tarn::misc::imagelib::CPNGDecoder().DecodeMemory(Bytes(png), png.size(), image)) std::abort();
  // Pixel 12345 lies in row 12, column 57 (12 × 1024 + 57).
  g_Sink += image.pixels[12345];
}

void OursJpeg(const std::string& jpeg) {
  tarn::misc::imagelib::ImageData image;
  if (!tarn::misc::imagelib::CJPEGDecoder().DecodeMemory(Bytes(jpeg), jpeg.size(), image))
    std::abort();
  g_Sink += image.pixels[12345];
}

// The library's own memory reader, straight to B, G, R, A bytes.
void BarePng(const std::string& png) {
  // The structure starts zeroed with its version set, as the simplified libpng read expects.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) std::abort();
  // The format is set after the header is read, so the finish step converts to B, G, R, A.
  image.format = PNG_FORMAT_BGRA;
  // PNG_IMAGE_SIZE gives bytes; dividing by 4 gives one 32-bit word per pixel, 1024 × 768.
  std::vector<std::uint32_t> pixels(PNG_IMAGE_SIZE(image) / 4);
  // A row stride of 0 means rows packed back to back.
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) std::abort();
  g_Sink += pixels[12345];
}

void BareJpeg(const std::string& jpeg) {
  jpeg_decompress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, Bytes(jpeg), jpeg.size());
  jpeg_read_header(&info, TRUE);
  // Four bytes per pixel out, so each row fills exactly kWidth words of the vector.
  info.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&info);
  std::vector<std::uint32_t> pixels(std::size_t(info.output_width) * info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(pixels.data() +
                                              std::size_t(info.output_scanline) * kWidth);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  g_Sink += pixels[12345];
}

// Best of several batches, each decoder run in alternation so both meet the same machine.
template <class A, class B>
void Compare(const char* name, const std::string& bytes, A ours, B bare) {
  using Clock = std::chrono::steady_clock;
  // The best batch is kept rather than the mean, so pauses from the rest of the machine are left
  // out.
  double bestOurs = 1e30, bestBare = 1e30;
  for (int round = 0; round < 15; ++round) {
    for (int which = 0; which < 2; ++which) {
      const auto start = Clock::now();
      for (int i = 0; i < 4; ++i) which == 0 ? ours(bytes) : bare(bytes);
      // The time of four decodes divided by four.
      const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count() / 4;
      (which == 0 ? bestOurs : bestBare) = std::min(which == 0 ? bestOurs : bestBare, ms);
    }
  }
  std::printf("figure decode_%s_ours %.3f ms\n", name, bestOurs);
  std::printf("figure decode_%s_library %.3f ms\n", name, bestBare);
  // Above 1 means our decoder is slower than the library calls.
  std::printf("ratio decode_%s %.3f\n", name, bestOurs / bestBare);
}

}  // namespace

int main() {
  const std::string png = MakePng();
  const std::string jpeg = MakeJpeg();
  std::printf("figure png_bytes %zu bytes\nfigure jpeg_bytes %zu bytes\n", png.size(), jpeg.size());
  Compare("png_1024x768", png, OursPng, BarePng);
  Compare("jpeg_1024x768", jpeg, OursJpeg, BareJpeg);
  // Ties the exit code to g_Sink, so every decode's result is observable.
  return g_Sink == 1 ? 1 : 0;
}
