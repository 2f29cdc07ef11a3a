// imagepack: builds "out_img_files/images.pak" and "surfaces.dat" for a game folder from
// the pictures below it. PNG and JPEG files go into the pack; GIF files stay loose (their
// reader reads loose files only) but are listed in the surface table with the others.
#include <cstdio>
#include <filesystem>
#include <string>

#include "misc/ImagePackWriter.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: imagepack <game folder>\n");
    return 2;
  }
  std::error_code error;
  if (!std::filesystem::is_directory(argv[1], error)) {
    std::fprintf(stderr, "imagepack: %s is no folder\n", argv[1]);
    return 2;
  }
  try {
    const tarn::misc::FolderPackResult result = tarn::misc::BuildFolderPack(argv[1]);
    for (const std::string& skipped : result.skipped)
      std::fprintf(stderr, "imagepack: cannot read the size of %s, left out\n", skipped.c_str());
    for (const std::string& unlisted : result.unlisted)
      std::fprintf(stderr,
                   "imagepack: the name of %s holds a line break, which the surface table cannot hold; left out\n",
                   unlisted.c_str());
    if (!result.written) {
      if (result.keptOldPack) {
        std::fprintf(stderr, "imagepack: no pictures below %s, and its pack holds some: the pack and the surface "
                     "table are left as they were\n", argv[1]);
      } else if (result.unwritten.empty()) {
        std::fprintf(stderr, "imagepack: cannot write the pack or the surface table\n");
      } else {
        std::fprintf(stderr, "imagepack: cannot write %s; the pack and the surface table are as they were\n",
                     result.unwritten.c_str());
      }
      return 1;
    }
    std::printf("imagepack: %zu pictures packed, %zu listed\n", result.packed, result.listed);
    return 0;
  } catch (const std::filesystem::filesystem_error& error) {
    std::fprintf(stderr, "imagepack: %s\n", error.what());
    return 1;
  }
}
