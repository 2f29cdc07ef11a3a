#pragma once
// The one place where a program path becomes an operating-system path.
#include <string>
#include <string_view>

namespace tarn::platform {

// Backslashes become slashes and the text becomes UTF-8. A path inside the game's folders
// (relative, or absolute below the working folder or a content folder) that does not exist
// as written is resolved one component at a time, case-insensitively, as on the file systems
// the content was authored on: the exact name wins, among several case variants the first in
// sorted order; missing components stay as written. Other absolute paths stay as written.
std::string ToOsPath(std::wstring_view path);
std::string ToOsPath(std::string_view path);
// A program path as scripts receive it: the operating-system path as wide text, which
// Lua's own io functions open as it is.
std::wstring ToScriptPath(std::wstring_view path);

// The path as log lines show it: with slashes, as on this system, whichever separators the
// game's files or code wrote it with, and relative to the game folder (the working folder)
// when it lies in it, as the author wrote it.
std::wstring ToLogPath(std::wstring_view path);

// A folder (absolute; the saves folder, for one) whose paths are resolved as the working
// folder's are.
void AddContentFolder(std::wstring_view path);

}  // namespace tarn::platform
