// PNG pictures from memory: the size probe and the decoder agree on every picture decoded.
#include "FuzzSupport.h"
#include "misc/imagelib/PNGDecoder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tarn::misc::imagelib::CPNGDecoder;
  int width = 0, height = 0;
  const bool sized = CPNGDecoder().SizeFromMemory(data, size, width, height);
  tarn::misc::imagelib::ImageData image;
  if (CPNGDecoder().DecodeMemory(data, size, image)) {
    TARN_FUZZ_CHECK(sized && width == image.width && height == image.height);
  }
  return 0;
}
