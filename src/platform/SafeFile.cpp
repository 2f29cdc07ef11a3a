#include "platform/SafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <limits>
#include <mutex>
#include <set>

#include "platform/Path.h"

namespace tarn::platform {

namespace {

std::string FolderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// A fresh name beside the target that no other writer in this or another process uses.
std::string TempNameFor(const std::string& path, unsigned attempt) {
  static std::atomic<unsigned> counter{0};
  const auto slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  return folder + "." + name + ".tmp" + std::to_string(getpid()) + "-" +
         std::to_string(counter.fetch_add(1)) + "-" + std::to_string(attempt);
}

// A decimal number made of digits only, or -1.
long long DigitsValue(std::string_view text) {
  long long value = -1;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || text[0] == '-' || error != std::errc() || end != text.data() + text.size()) return -1;
  return value;
}

// The process that made a temporary name of ours ("." name ".tmp" pid "-" n "-" attempt),
// or 0 when the name is none of ours.
pid_t WriterOfTempName(std::string_view name) {
  const auto tmp = name.rfind(".tmp");
  if (name.empty() || name[0] != '.' || tmp == std::string_view::npos || tmp < 2) return 0;
  const std::string_view tail = name.substr(tmp + 4);
  const auto first = tail.find('-');
  const auto second = first == std::string_view::npos ? first : tail.find('-', first + 1);
  if (second == std::string_view::npos) return 0;
  const long long pid = DigitsValue(tail.substr(0, first));
  if (DigitsValue(tail.substr(first + 1, second - first - 1)) < 0 || DigitsValue(tail.substr(second + 1)) < 0 ||
      pid <= 0 || pid > std::numeric_limits<pid_t>::max()) {
    return 0;
  }
  return static_cast<pid_t>(pid);
}

bool IsRunning(pid_t pid) { return pid == getpid() || kill(pid, 0) == 0 || errno != ESRCH; }

// A process killed between writing its temporary file and renaming it leaves the file
// behind; the first save into a folder removes those of writers that no longer run.
void RemoveStaleTemporaries(const std::string& folder) {
  static std::mutex mutex;
  static std::set<std::string> swept;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (swept.count(folder) != 0) return;
  }
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;  // tried again by the next save, once the folder exists
  {
    std::lock_guard<std::mutex> lock(mutex);
    swept.insert(folder);
  }
  while (const dirent* entry = readdir(dir)) {
    const pid_t writer = WriterOfTempName(entry->d_name);
    if (writer > 0 && !IsRunning(writer)) unlinkat(dirfd(dir), entry->d_name, 0);
  }
  closedir(dir);
}

void SyncFolder(const std::string& path) {
  const int fd = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// Writes all of bytes to fd, going on after interruptions; false when a write fails.
bool WriteWhole(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    const ssize_t written = write(fd, bytes, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

}  // namespace

SafeFile::SafeFile(std::string osPath) : m_Path(std::move(osPath)) {
  RemoveStaleTemporaries(FolderOf(m_Path));
  struct stat target {};
  const bool exists = stat(m_Path.c_str(), &target) == 0;
  // A file that may not be written is not replaced either: renaming over it would bypass
  // its permission, where opening it for writing is refused.
  if (exists && S_ISREG(target.st_mode) && faccessat(AT_FDCWD, m_Path.c_str(), W_OK, AT_EACCESS) != 0) return;
  for (unsigned attempt = 0; attempt < 100 && m_Fd < 0; ++attempt) {
    m_TempPath = TempNameFor(m_Path, attempt);
    m_Fd = open(m_TempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (m_Fd < 0 && errno != EEXIST) break;
  }
  if (m_Fd >= 0 && exists) fchmod(m_Fd, target.st_mode & 07777);
}

SafeFile::~SafeFile() { Discard(); }

bool SafeFile::Write(const void* data, std::size_t size) {
  if (m_Fd < 0) return false;
  if (WriteWhole(m_Fd, static_cast<const char*>(data), size)) return true;
  Discard();
  return false;
}

bool SafeFile::Commit() {
  if (m_Fd < 0) return false;
  const bool synced = fsync(m_Fd) == 0;
  const bool closed = close(m_Fd) == 0;
  m_Fd = -1;
  if (!synced || !closed || rename(m_TempPath.c_str(), m_Path.c_str()) != 0) {
    unlink(m_TempPath.c_str());
    return false;
  }
  SyncFolder(m_Path);
  return true;
}

void SafeFile::Discard() {
  if (m_Fd < 0) return;
  close(m_Fd);
  unlink(m_TempPath.c_str());
  m_Fd = -1;
}

LiveFile::LiveFile(const std::string& osPath) {
  // Removed first, so that a link standing there is replaced, not followed; O_EXCL refuses
  // whatever appears there meanwhile.
  unlink(osPath.c_str());
  m_Fd = open(osPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

LiveFile::~LiveFile() {
  if (m_Fd >= 0) close(m_Fd);
}

bool LiveFile::Write(std::string_view bytes) {
  if (m_Fd < 0) return false;
  if (WriteWhole(m_Fd, bytes.data(), bytes.size())) return true;
  close(m_Fd);
  m_Fd = -1;
  return false;
}

bool WriteOsFileSafely(const std::string& osPath, std::string_view bytes) {
  SafeFile file(osPath);
  return file.Write(bytes) && file.Commit();
}

bool WriteFileSafely(std::wstring_view path, std::string_view bytes) {
  return WriteOsFileSafely(ToOsPath(path), bytes);
}

}  // namespace tarn::platform
