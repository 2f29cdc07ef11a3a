// GIF pictures from memory: whatever decodes has a sane size and all its pixels.
#include "FuzzSupport.h"
#include "misc/imagelib/StandardDecoder.h"

namespace {

// The picture is as large as its frame. A few bytes can declare a legal frame of 64 million
// pixels, which the decoder rightly allocates and clears; such inputs cost far more than the
// rest and find nothing that frames of up to 512 x 512 pixels miss, so they are refused.
constexpr long kMostFuzzedPixels = 1L << 18;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarn::misc::imagelib;
  ImageData image;
  if (CStandardDecoder::DecodeGif(data, size, image, kMostFuzzedPixels)) {
    TARN_FUZZ_CHECK(IsSaneImageSize(image.width, image.height) && image.pixels);
    TARN_FUZZ_CHECK(std::int64_t{image.width} * image.height <= kMostFuzzedPixels);
  }
  return 0;
}
