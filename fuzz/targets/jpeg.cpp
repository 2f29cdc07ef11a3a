// JPEG pictures from memory: a decoded picture has the size the probe gives.
#include "FuzzSupport.h"
#include "misc/imagelib/JPEGDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tarn::misc::imagelib::CJPEGDecoder;
  int width = 0, height = 0;
  const bool sized = CJPEGDecoder().SizeFromMemory(data, size, width, height);
  tarn::misc::imagelib::ImageData image;
  if (CJPEGDecoder().DecodeMemory(data, size, image)) {
    TARN_FUZZ_CHECK(sized && width == image.width && height == image.height);
  }
  return 0;
}
