#include "platform/Folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Text.h"

namespace tarn::platform {
namespace {

// An absolute path from the environment, or nothing.
const char* AbsoluteEnv(const char* name) {
  const char* value = std::getenv(name);
  return value && value[0] == '/' ? value : nullptr;
}

std::string HomeFolder() {
  if (const char* home = AbsoluteEnv("HOME")) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir) {
    return found->pw_dir;
  }
  return {};
}

// "tarn-<uid>" in the temporary folder, created 0700; empty unless it is a real folder that
// belongs to the user and that no one else may enter. A name another user took first is
// refused, never used.
std::string PrivateTemporaryFolder() {
  const char* base = AbsoluteEnv("TMPDIR");
  std::string folder = base ? base : "/tmp";
  if (folder.back() != '/') folder += '/';
  folder += "tarn-" + std::to_string(getuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat info {};
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid()) return {};
  if ((info.st_mode & 077) != 0) return {};
  return folder;
}

// A folder that another user owns, or that every user may write to (XDG_RUNTIME_DIR=/tmp), would let
// them take the game's lock first or plant its sockets.
bool IsUsersOwnFolder(const char* folder) {
  struct stat info {};
  if (stat(folder, &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == getuid() && (info.st_mode & S_IWOTH) == 0;
}

// Makes the folder and its missing parents, 0700. A session folder that is not there (the session
// ended, as under a terminal multiplexer kept from it) would hold no lock, and a second start would
// run; the sound server's client makes it too, so a later start would find it there.
void MakeMissingFolders(const std::string& folder) {
  for (std::size_t end = folder.find('/', 1); ; end = folder.find('/', end + 1)) {
    const std::string part = folder.substr(0, end);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return;
    if (end == std::string::npos) return;
  }
}

}  // namespace

std::wstring GetAppDataFolder() {
  if (const char* data = AbsoluteEnv("XDG_DATA_HOME")) return Utf8ToWide(data);
  const std::string home = HomeFolder();
  if (home.empty()) return {};
  return Utf8ToWide(home + (home.back() == '/' ? "" : "/") + ".local/share");
}

std::wstring GetCommonAppDataFolder() { return GetAppDataFolder(); }

std::wstring GetRuntimeFolder() {
  const char* runtime = AbsoluteEnv("XDG_RUNTIME_DIR");
  if (runtime) MakeMissingFolders(runtime);
  if (runtime && IsUsersOwnFolder(runtime)) return Utf8ToWide(runtime);
  return Utf8ToWide(PrivateTemporaryFolder());
}

}  // namespace tarn::platform
