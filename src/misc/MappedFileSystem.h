#pragma once
// Opens loose files as CMappedFile views.
#include <cstddef>
#include <string>

#include "misc/MappedFile.h"

namespace tarn::misc {

class CMappedFileSystem {
 public:
  // Reads the file at path (a program path); a failure is logged on the "misc" channel.
  static bool Open(const std::wstring& path, CMappedFile& file);
  // The same without a log line, for callers that report a failure themselves: 0, or the
  // errno value that stopped it (ENOENT or ENOTDIR when there is no such file).
  static int Map(const std::wstring& path, CMappedFile& file);

 private:
  static int ReadWhole(int fd, std::size_t size, CMappedFile& file);
};

}  // namespace tarn::misc
