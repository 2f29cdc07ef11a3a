#pragma once
// Builds the bytes of an image pack and of a surface table (see FilePak.h and
// SurfaceTable.h for the layouts). Used by the pack tool and by tests.
#include <cstddef>
#include <string>
#include <vector>

namespace tarn::misc {

struct PackedFile {
  std::wstring name;  // relative to the game folder, "\" as separator
  std::string bytes;
};

struct SurfaceRecord {
  std::wstring name;  // the same form as the pack's names
  int width = 0;
  int height = 0;
};

// Files are stored back to back in the given order; false when the pack would not fit
// its 32-bit fields.
bool BuildImagePack(const std::vector<PackedFile>& files, std::string& pack);
std::string BuildSurfaceTable(const std::vector<SurfaceRecord>& records);

struct FolderPackResult {
  bool written = false;
  std::string unwritten;              // the file that could not be written, when one could not
  std::size_t packed = 0;             // PNG and JPEG files in the pack
  std::size_t listed = 0;             // records of the surface table (GIF files too)
  std::vector<std::string> skipped;   // pictures whose size could not be read
  std::vector<std::string> unlisted;  // pictures with a line feed in their path, which the table cannot hold
  // No picture was found while the folder's pack holds some: neither file was replaced, as
  // that would lose every picture that is only in the pack.
  bool keptOldPack = false;
};

// Writes "out_img_files/images.pak" and "surfaces.dat" for the game folder at osRoot (an
// operating-system path) from every ".png", ".jpg" and ".gif" file below it, in sorted
// order, leaving out the folder "out_img_files". GIF files are listed but not packed,
// since their reader reads loose files only. A folder without pictures keeps a pack that
// holds some.
FolderPackResult BuildFolderPack(const std::string& osRoot);

}  // namespace tarn::misc
