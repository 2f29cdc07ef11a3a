/*
 * Picks a decoder from a picture path's extension and asks it for the size or the pixels. A path
 * without an extension is tried against loose files with .png, .jpg, .gif and .tga appended, in
 * that order, and takes the first that exists. The two public functions copy the path because
 * ChooseDecoder may lengthen it. An extension no decoder handles is logged and gives no decoder,
 * so both calls return false.
 */
#include "misc/imagelib/ImageLoader.h"

#include <sys/stat.h>

#include <cwctype>
#include <memory>

#include "log/SubSystemLogClient.h"
#include "misc/imagelib/JPEGDecoder.h"
#include "misc/imagelib/PNGDecoder.h"
#include "misc/imagelib/StandardDecoder.h"
#include "platform/Path.h"

namespace tarn::misc::imagelib {
namespace {

// The extension of the path's file name with its dot, or empty.
std::wstring ExtensionOf(const std::wstring& path) {
  const std::size_t name = path.find_last_of(L"\\/");
  const std::size_t dot = path.rfind(L'.');
  // A dot before the last separator belongs to a folder: "a.b/c" has no extension, while
  // "dir/pic.PNG" gives ".PNG".
  if (dot == std::wstring::npos || (name != std::wstring::npos && dot < name)) return {};
  return path.substr(dot);
}

bool LooseFileExists(const std::wstring& path) {
  struct stat info {};
  return stat(platform::ToOsPath(path).c_str(), &info) == 0;
}

bool SameText(const std::wstring& a, const wchar_t* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i])))
      return false;
  // The texts are equal only if both end together, so ".pngx" does not match ".png".
  return i == a.size() && !b[i];
}

// The decoder for the path's format; the path gains the probed extension when it had none.
std::unique_ptr<CImageDecoder> ChooseDecoder(std::wstring& path) {
  std::wstring extension = ExtensionOf(path);
  if (extension.empty()) {
    for (const wchar_t* probe : {L".png", L".jpg", L".gif", L".tga"}) {
      // Probing calls stat on loose files only, so it cannot find a picture that exists only in
      // the pack.
      if (LooseFileExists(path + probe)) {
        extension = probe;
        path += probe;
        break;
      }
    }
  }
  if (SameText(extension, L".png")) return std::make_unique<CPNGDecoder>();
  if (SameText(extension, L".jpg")) return std::make_unique<CJPEGDecoder>();
  if (SameText(extension, L".gif") || SameText(extension, L".tga"))
    return std::make_unique<CStandardDecoder>();
  misc::GetLog().LogFormat(core::Error, L"Picture '%s' is not there or not a .png, .jpg or .gif file",
                           platform::ToLogPath(path));
  return nullptr;
}

}  // namespace

bool GetImageSize(const std::wstring& path, int& width, int& height) {
  std::wstring full = path;
  const std::unique_ptr<CImageDecoder> decoder = ChooseDecoder(full);
  return decoder && decoder->SizeFromFile(full, width, height);
}

bool LoadImageFile(const std::wstring& path, int, ImageData& image) {
  std::wstring full = path;
  const std::unique_ptr<CImageDecoder> decoder = ChooseDecoder(full);
  return decoder && decoder->DecodeFile(full, image);
}

}  // namespace tarn::misc::imagelib
