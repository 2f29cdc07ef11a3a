#pragma once
// The GIF reader: the first image of a loose GIF file, as large as its frame, with its
// transparent index and interlace; a picture whose data ends early keeps the rows reached.
// Sizes are not queried (they are known from the surface table or by decoding).
#include "misc/imagelib/ImageDecoder.h"

namespace tarn::misc::imagelib {

class CStandardDecoder : public CImageDecoder {
 public:
  bool DecodeFile(const std::wstring& path, ImageData& image) override;
  // The GIF reader has no size query: false, with the reason (not a damaged file).
  bool SizeFromFile(const std::wstring& path, int& width, int& height) override;

  // The reader over the bytes of a whole GIF file; false for a frame of more than
  // mostPixels pixels (or of no sane size at all).
  static bool DecodeGif(const unsigned char* data, std::size_t size, ImageData& image,
                        std::int64_t mostPixels = kMaxImagePixels);
};

}  // namespace tarn::misc::imagelib
