#pragma once
// The folders of the running program: where it was started, where its file lies, and moving
// its working folder. Paths here are the operating system's (UTF-8 bytes, slashes).
#include <string>

namespace tarn::platform {

// The working folder as an absolute path; empty when it cannot be read.
std::string CurrentFolder();
// The folder of the program's own file, links followed; empty when it cannot be read.
std::string ProgramFolder();
// Makes the folder the working folder; false when it is not a folder or cannot be entered.
bool EnterFolder(const std::string& folder);

}  // namespace tarn::platform
