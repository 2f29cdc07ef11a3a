#include "misc/MappedFileSystem.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "log/SubSystemLogClient.h"
#include "platform/Path.h"

namespace tarn::misc {

bool CMappedFileSystem::Open(const std::wstring& path, CMappedFile& file) {
  const int error = Map(path, file);
  if (error == 0) return true;
  misc::GetLog().LogFormat(core::Error, L"Cannot open file '%s', error: %S", platform::ToLogPath(path),
                           std::strerror(error));
  return false;
}

int CMappedFileSystem::Map(const std::wstring& path, CMappedFile& file) {
  file.Close();
  int error = 0;
  file.m_File = open(platform::ToOsPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  if (file.m_File < 0 || fstat(file.m_File, &info) != 0) {
    error = errno;
  } else if (!S_ISREG(info.st_mode)) {
    error = EISDIR;
  } else if (info.st_size > 0) {
    file.m_Size = static_cast<std::size_t>(info.st_size);
    void* view = mmap(nullptr, file.m_Size, PROT_READ, MAP_PRIVATE, file.m_File, 0);
    if (view == MAP_FAILED) {
      error = errno;
      file.m_Size = 0;
    } else {
      file.m_View = static_cast<unsigned char*>(view);
    }
  }
  if (error != 0) file.Close();
  return error;
}

}  // namespace tarn::misc
