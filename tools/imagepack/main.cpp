// imagepack: builds "out_img_files/images.pak" and "surfaces.dat" for a game folder from
// the pictures below it. PNG and JPEG files go into the pack; GIF files stay loose (their
// reader reads loose files only) but are listed in the surface table with the others.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "misc/ImagePackWriter.h"
#include "misc/imagelib/ImageLoader.h"
#include "platform/SafeFile.h"
#include "platform/Text.h"

namespace fs = std::filesystem;
using namespace tarn;

namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The picture's path relative to the game folder with "\" between the parts.
std::wstring PackName(const fs::path& relative) {
  std::wstring name;
  for (const fs::path& part : relative) {
    if (!name.empty()) name += L'\\';
    name += platform::Utf8ToWide(part.string());
  }
  return name;
}

bool PictureSize(const fs::path& file, bool isGif, int& width, int& height) {
  const std::wstring path = platform::Utf8ToWide(file.string());
  if (!isGif) return misc::imagelib::GetImageSize(path, width, height);
  misc::imagelib::ImageData image;
  if (!misc::imagelib::LoadImageFile(path, 1, image)) return false;
  width = image.width;
  height = image.height;
  return true;
}

int Build(const fs::path& root) {
  std::vector<fs::path> pictures;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    const std::string extension = Lower(entry.path().extension().string());
    const fs::path relative = fs::relative(entry.path(), root);
    if (entry.is_regular_file() && *relative.begin() != "out_img_files" &&
        (extension == ".png" || extension == ".jpg" || extension == ".gif"))
      pictures.push_back(relative);
  }
  std::sort(pictures.begin(), pictures.end());
  std::vector<misc::PackedFile> packed;
  std::vector<misc::SurfaceRecord> records;
  for (const fs::path& relative : pictures) {
    const bool isGif = Lower(relative.extension().string()) == ".gif";
    int width = 0, height = 0;
    if (!PictureSize(root / relative, isGif, width, height)) {
      std::fprintf(stderr, "imagepack: cannot read the size of %s, left out\n",
                   relative.string().c_str());
      continue;
    }
    records.push_back({PackName(relative), width, height});
    if (isGif) continue;
    std::ifstream in(root / relative, std::ios::binary);
    packed.push_back({PackName(relative), {std::istreambuf_iterator<char>(in), {}}});
  }
  std::string pack;
  if (!misc::BuildImagePack(packed, pack)) {
    std::fprintf(stderr, "imagepack: the pictures do not fit one pack\n");
    return 1;
  }
  fs::create_directories(root / "out_img_files");
  if (!platform::WriteOsFileSafely((root / "out_img_files" / "images.pak").string(), pack) ||
      !platform::WriteOsFileSafely((root / "surfaces.dat").string(),
                                   misc::BuildSurfaceTable(records))) {
    std::fprintf(stderr, "imagepack: cannot write the pack or the surface table\n");
    return 1;
  }
  std::printf("imagepack: %zu pictures packed, %zu listed\n", packed.size(), records.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 || !fs::is_directory(argv[1])) {
    std::fprintf(stderr, "usage: imagepack <game folder>\n");
    return 2;
  }
  try {
    return Build(argv[1]);
  } catch (const fs::filesystem_error& error) {
    std::fprintf(stderr, "imagepack: %s\n", error.what());
    return 1;
  }
}
