#pragma once
// Builds the bytes of an image pack and of a surface table (see FilePak.h and
// SurfaceTable.h for the layouts). Used by the pack tool and by tests.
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

}  // namespace tarn::misc
