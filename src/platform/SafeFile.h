#pragma once
// Writes a whole file so that a failure never leaves it half written: the data goes to
// a temporary file in the same folder, every write and the close are checked, the data
// is synced, and only then is the temporary file renamed over the target. On failure the
// old file stays as it was and the temporary file is removed. The temporary file is
// close-on-exec and takes the target's permission bits when the target exists; a target
// that may not be written (a read-only file) is refused as opening it would be. A
// symbolic link standing at the target is replaced by the new file. The first save into a
// folder removes the temporary files writers that no longer run left there.
// Beside it, a file written as it goes, for a log that must show how far a task came.
#include <cstddef>
#include <string>
#include <string_view>

namespace tarn::platform {

class SafeFile {
 public:
  // Opens the temporary file beside osPath (an operating-system path).
  explicit SafeFile(std::string osPath);
  ~SafeFile();
  SafeFile(const SafeFile&) = delete;
  SafeFile& operator=(const SafeFile&) = delete;

  // False when the temporary file could not be created or an earlier write failed.
  bool IsOk() const { return m_Fd >= 0; }
  // Appends bytes; false (and the file is lost) when the write fails.
  bool Write(const void* data, std::size_t size);
  bool Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
  // Syncs, closes and renames over the target; false when any step fails.
  bool Commit();

 private:
  void Discard();

  std::string m_Path;
  std::string m_TempPath;
  int m_Fd = -1;
};

// A file written as it goes, for a log that must show how far a long task came even when the
// program never ends it: whatever stands at osPath (a symbolic link too, never followed) is
// replaced by a new plain file, and each Write reaches that file at once.
class LiveFile {
 public:
  explicit LiveFile(const std::string& osPath);
  ~LiveFile();
  LiveFile(const LiveFile&) = delete;
  LiveFile& operator=(const LiveFile&) = delete;

  // False when the file could not be made or an earlier write failed.
  bool IsOk() const { return m_Fd >= 0; }
  bool Write(std::string_view bytes);

 private:
  int m_Fd = -1;
};

// The whole file at a program path (see ToOsPath) replaced by bytes, safely.
bool WriteFileSafely(std::wstring_view path, std::string_view bytes);
// The same for an operating-system path.
bool WriteOsFileSafely(const std::string& osPath, std::string_view bytes);

}  // namespace tarn::platform
