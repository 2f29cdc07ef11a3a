/*
 * Wraps std::filesystem with its error_code overloads, so a failure gives an empty string or false
 * instead of an exception.
 */
#include "platform/ProgramFolders.h"

#include <filesystem>
#include <system_error>

namespace tarn::platform {

std::string CurrentFolder() {
  std::error_code error;
  return std::filesystem::current_path(error).string();
}

std::string ProgramFolder() {
  std::error_code error;
  // The /proc/self/exe link names the running program's own file.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string() : program.parent_path().string();
}

bool EnterFolder(const std::string& folder) {
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error)) return false;
  std::filesystem::current_path(folder, error);
  return !error;
}

}  // namespace tarn::platform
