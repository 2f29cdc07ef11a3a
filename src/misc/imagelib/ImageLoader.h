#pragma once
// The two entry points of the decoders. A picture is read from the image pack when the
// pack holds its full path, else from the loose file. A path without extension takes the
// first of ".png", ".jpg", ".gif", ".tga" that exists as a loose file.
#include <string>

#include "misc/imagelib/ImageData.h"

namespace tarn::misc::imagelib {

bool GetImageSize(const std::wstring& path, int& width, int& height);
// flag: callers pass 1; it has no effect.
bool LoadImageFile(const std::wstring& path, int flag, ImageData& image);

}  // namespace tarn::misc::imagelib
