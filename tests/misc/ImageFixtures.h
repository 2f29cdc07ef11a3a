#pragma once
// Small encoders for test pictures: PNG of any colour type and bit depth, JPEG in RGB or
// greyscale, and GIF with a real LZW encoder, transparency and interlace.
#include <cstdint>
#include <string>
#include <vector>

namespace tarn::test {

struct PngSpec {
  int colorType;  // PNG_COLOR_TYPE_*
  int bitDepth;
  bool interlaced = false;
  bool transparentColor = false;  // a tRNS chunk (palette alpha, or one grey/RGB colour)
};

// A width x height PNG whose samples follow a fixed pattern; expected receives the 32-bit
// ARGB words a correct decoder yields.
std::string MakePng(const PngSpec& shape, int width, int height,
                    std::vector<std::uint32_t>& expected);

// JPEG of the given 0x00RRGGBB pixels (grey when components is 1, from the green channel;
// when it is 4, CMYK with inverted inks and an APP14 marker, as print software writes it,
// stored as YCCK when ycck is set).
std::string MakeJpeg(const std::vector<std::uint32_t>& rgb, int width, int height,
                     int components, int quality = 95, bool ycck = false);

struct GifSpec {
  int width;
  int height;
  int colorBits = 4;        // the colour table has 2^colorBits entries
  bool localTable = false;  // the table follows the image descriptor instead
  bool interlaced = false;
  int transparent = -1;     // transparent index, or none
  bool withComment = true;  // a comment and an application block before the image
};

// A GIF whose pixel (x, y) has index (x * 3 + y * 5) % entries; expected receives the words
// a correct decoder yields.
std::string MakeGif(const GifSpec& shape, std::vector<std::uint32_t>& expected);

}  // namespace tarn::test
