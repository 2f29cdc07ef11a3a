#include "platform/Path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cwctype>
#include <vector>

#include "platform/Text.h"

namespace tarn::platform {
namespace {

bool Exists(const std::string& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

std::wstring Folded(std::string_view name) {
  std::wstring wide = Utf8ToWide(name);
  for (wchar_t& c : wide) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
  return wide;
}

// The entry of folder whose name matches name without regard to case, or name itself.
std::string MatchComponent(const std::string& folder, const std::string& name) {
  const std::string candidate = folder.empty() ? name : folder + "/" + name;
  if (name == "." || name == ".." || Exists(candidate)) return name;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return name;
  const std::wstring wanted = Folded(name);
  std::vector<std::string> matches;
  while (const dirent* entry = readdir(dir)) {
    if (Folded(entry->d_name) == wanted) matches.emplace_back(entry->d_name);
  }
  closedir(dir);
  if (matches.empty()) return name;
  return *std::min_element(matches.begin(), matches.end());
}

std::string Resolve(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || path[0] == '/' || Exists(path)) return path;
  std::string resolved;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    const std::string name = path.substr(start, end - start);
    if (!name.empty()) {
      const std::string match = MatchComponent(resolved, name);
      resolved = resolved.empty() ? match : resolved + "/" + match;
    }
    if (end == path.size()) break;
    start = end + 1;
  }
  if (!path.empty() && path.back() == '/') resolved += '/';
  return resolved;
}

}  // namespace

std::string ToOsPath(std::wstring_view path) { return Resolve(WideToUtf8(path)); }

std::string ToOsPath(std::string_view path) { return Resolve(std::string(path)); }

}  // namespace tarn::platform
