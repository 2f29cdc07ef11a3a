#pragma once
// JPEG pictures through libjpeg, asked for RGB output so greyscale files work too. A file
// cut short decodes with the rest filled by the library after a supplied end marker.
#include "misc/imagelib/ImageDecoder.h"

namespace tarn::misc::imagelib {

class CJPEGDecoder : public CImageDecoder {
 public:
  bool SizeFromMemory(const unsigned char* data, std::size_t size, int& width,
                      int& height) override;
  bool DecodeMemory(const unsigned char* data, std::size_t size, ImageData& image) override;
};

}  // namespace tarn::misc::imagelib
