#include "platform/Folders.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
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
  return Utf8ToWide(runtime ? runtime : "/tmp");
}

}  // namespace tarn::platform
