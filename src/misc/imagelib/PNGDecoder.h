#pragma once
// PNG pictures through libpng; every colour type, bit depth and interlace decodes to
// 32-bit ARGB with alpha 255 where the file has none.
#include "misc/imagelib/ImageDecoder.h"

namespace tarn::misc::imagelib {

class CPNGDecoder : public CImageDecoder {
 public:
  bool SizeFromMemory(const unsigned char* data, std::size_t size, int& width,
                      int& height) override;
  bool DecodeMemory(const unsigned char* data, std::size_t size, ImageData& image) override;
};

}  // namespace tarn::misc::imagelib
