/*
 * Turns program paths into system paths: backslashes become slashes, and a path that does not
 * exist as written is rebuilt one component at a time from folder listings, matching names without
 * regard to case. Relative paths are matched from the working folder; absolute ones only below the
 * working folder or a folder given to AddContentFolder, kept in a list guarded by a mutex.
 * ToLogPath shortens paths below the working folder for display.
 */
#include "platform/Path.h"

#include <dirent.h>
#include <sys/stat.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cwctype>
#include <mutex>
#include <vector>

#include "platform/ProgramFolders.h"
#include "platform/Text.h"

namespace tarn::platform {
namespace {

bool Exists(const std::string& path) {
  struct stat info;
  // lstat does not follow links, so a dangling symbolic link counts as existing and is taken as
  // written.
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
  // "." and ".." are kept as they are, and an exact match skips reading the folder.
  if (name == "." || name == ".." || Exists(candidate)) return name;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return name;
  const std::wstring wanted = Folded(name);
  std::vector<std::string> matches;
  while (const dirent* entry = readdir(dir)) {
    // Both sides are folded to lower-case wide text, so "DATA" and "Data" both match "data".
    if (Folded(entry->d_name) == wanted) matches.emplace_back(entry->d_name);
  }
  closedir(dir);
  if (matches.empty()) return name;
  // Among several variants the smallest in byte order wins, e.g. "DATA" before "Data" before
  // "data", so the choice does not depend on the order of the listing.
  return *std::min_element(matches.begin(), matches.end());
}

// The components of relative, each matched below resolved ("" for the working folder).
std::string ResolveBelow(std::string resolved, const std::string& relative) {
  std::size_t start = 0;
  // The "<=" lets the component after the last slash be handled; empty components from "//" or a
  // leading slash are skipped, and a trailing slash is put back below.
  while (start <= relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string::npos) end = relative.size();
    const std::string name = relative.substr(start, end - start);
    if (!name.empty()) {
      const std::string match = MatchComponent(resolved, name);
      resolved = resolved.empty() ? match : resolved + "/" + match;
    }
    if (end == relative.size()) break;
    start = end + 1;
  }
  if (!relative.empty() && relative.back() == '/') resolved += '/';
  return resolved;
}

std::mutex g_FoldersLock;
std::vector<std::string> g_Folders;

std::string WorkingFolder() {
  char* folder = getcwd(nullptr, 0);
  std::string text = folder ? folder : "";
  std::free(folder);
  return text;
}

// The folder, of the working folder and the registered ones, that holds the absolute path.
std::string ContentFolderOf(const std::string& path) {
  const auto holds = [&](const std::string& folder) {
    // The folder must be followed by a slash and at least one more character: "/g" holds "/g/x"
    // but neither "/gx" nor "/g/", and "/" or "" never hold anything.
    return !folder.empty() && folder != "/" && path.size() > folder.size() + 1 &&
           path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
  };
  const std::string working = WorkingFolder();
  if (holds(working)) return working;
  std::lock_guard<std::mutex> lock(g_FoldersLock);
  for (const std::string& folder : g_Folders) {
    if (holds(folder)) return folder;
  }
  return {};
}

std::string Resolve(std::string path) {
  std::replace(path.begin(), path.end(), '\\', '/');
  if (path.empty() || Exists(path)) return path;
  if (path[0] != '/') return ResolveBelow({}, path);
  // An absolute path is resolved only inside the game's folders, never across the system.
  const std::string folder = ContentFolderOf(path);
  if (folder.empty()) return path;
  // For folder "/home/u/game" and path "/home/u/game/Data/X.png", only "Data/X.png" is matched,
  // below the folder.
  return ResolveBelow(folder, path.substr(folder.size() + 1));
}

}  // namespace

std::string ToOsPath(std::wstring_view path) { return Resolve(WideToUtf8(path)); }

std::string ToOsPath(std::string_view path) { return Resolve(std::string(path)); }

std::wstring ToScriptPath(std::wstring_view path) { return Utf8ToWide(ToOsPath(path)); }

std::wstring ToLogPath(std::wstring_view path) {
  std::wstring shown(path);
  std::replace(shown.begin(), shown.end(), L'\\', L'/');
  // A path the engine made whole from a game-folder path, as the author wrote it.
  const std::wstring folder = Utf8ToWide(CurrentFolder()) + L"/";
  // The size check excludes an unreadable working folder, whose prefix would be just "/".
  if (folder.size() > 1 && shown.size() > folder.size() && shown.compare(0, folder.size(), folder) == 0)
    shown.erase(0, folder.size());
  return shown;
}

void AddContentFolder(std::wstring_view path) {
  std::string folder = Resolve(WideToUtf8(path));
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  // Trailing slashes are dropped (a lone "/" is kept) so that the prefix test in ContentFolderOf
  // matches; a result that is not absolute is not registered.
  if (folder.empty() || folder[0] != '/') return;
  std::lock_guard<std::mutex> lock(g_FoldersLock);
  if (std::find(g_Folders.begin(), g_Folders.end(), folder) == g_Folders.end()) g_Folders.push_back(folder);
}

}  // namespace tarn::platform
