// GIF pictures from memory: whatever decodes has a sane size and all its pixels.
#include "FuzzSupport.h"
#include "misc/imagelib/StandardDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarn::misc::imagelib;
  ImageData image;
  if (CStandardDecoder::DecodeGif(data, size, image)) {
    TARN_FUZZ_CHECK(IsSaneImageSize(image.width, image.height) && image.pixels);
  }
  return 0;
}
