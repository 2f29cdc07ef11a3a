/*
 * Reads loose files whole into a CMappedFile. Open wraps Map with a log line, and Map opens and
 * checks the file, then reads it through ReadWhole.
 */
#include "misc/MappedFileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>

#include "log/SubSystemLogClient.h"
#include "platform/Path.h"
#include "platform/PlainFile.h"

namespace tarn::misc {

bool CMappedFileSystem::Open(const std::wstring& path, CMappedFile& file) {
  const int error = Map(path, file);
  if (error == 0) return true;
  misc::GetLog().LogFormat(core::Error, L"Cannot open file '%s', error: %S", platform::ToLogPath(path),
                           std::strerror(error));
  return false;
}

int CMappedFileSystem::Map(const std::wstring& path, CMappedFile& file) {
  // The file is closed first, so any failure leaves it empty rather than holding an earlier file.
  file.Close();
  const int fd = open(platform::ToOsPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  int error = 0;
  if (fd < 0 || fstat(fd, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    // A directory or any other non-regular file reports EISDIR.
    error = EISDIR;
  } else if (info.st_size > 0) {
    error = ReadWhole(fd, static_cast<std::size_t>(info.st_size), file);
  }
  // The descriptor is closed on both success and failure.
  if (fd >= 0) close(fd);
  if (error != 0) file.Close();
  return error;
}

// A file shortened meanwhile gives what it still holds.
int CMappedFileSystem::ReadWhole(int fd, std::size_t size, CMappedFile& file) {
  file.m_View.reset(new (std::nothrow) unsigned char[size]);
  if (!file.m_View) return ENOMEM;
  std::size_t done = 0;
  if (const int error = platform::ReadUpTo(fd, file.m_View.get(), size, done); error != 0) return error;
  file.m_Size = done;
  // When nothing was read, the buffer is dropped, so GetData returns null as it does for an empty
  // file.
  if (done == 0) file.m_View.reset();
  return 0;
}

}  // namespace tarn::misc
