// GIF pictures from memory: whatever decodes has a sane size and all its pixels.
#include "FuzzSupport.h"
#include "misc/imagelib/StandardDecoder.h"

namespace {

// A picture is never larger than the logical screen the file declares. A few bytes can declare
// a legal screen of 50 million pixels, which the decoder rightly allocates and clears; at that
// size one input outlasts the fuzzer's time limit and finds nothing the smaller sizes miss.
constexpr long kMostFuzzedPixels = 1L << 22;

bool DeclaresHugeScreen(const std::uint8_t* data, std::size_t size) {
  if (size < 10) return false;
  const long width = data[6] | data[7] << 8;
  const long height = data[8] | data[9] << 8;
  return width * height > kMostFuzzedPixels;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarn::misc::imagelib;
  if (DeclaresHugeScreen(data, size)) return 0;
  ImageData image;
  if (CStandardDecoder::DecodeGif(data, size, image)) {
    TARN_FUZZ_CHECK(IsSaneImageSize(image.width, image.height) && image.pixels);
  }
  return 0;
}
