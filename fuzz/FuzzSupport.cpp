/*
 * Gives fuzz targets a scratch folder of their own per process, with helpers that read and write
 * files relative to it. The folder is made on the first call to WorkFolder, which every helper
 * goes through. It becomes the current folder and is removed by an exit handler. Two more helpers
 * compare texts line by line in any order and stop the run on a failed check.
 */
#include "FuzzSupport.h"
#include "platform/Switches.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace tarn::fuzz {
namespace fs = std::filesystem;
namespace {

// The process id in the name keeps parallel fuzzing processes apart.
const fs::path* MakeWorkFolder() {
  // Saves are synced to disk; in memory that costs nothing, and the run is many times faster.
  const char* root = tarn::platform::ReadSwitch(tarn::platform::Switch::TestRoot);
  std::error_code ignored;
  const fs::path base = fs::is_directory("/dev/shm", ignored) ? fs::path("/dev/shm")
                        : root && *root                     ? fs::path(root)
                                                            : fs::temp_directory_path();
  const fs::path folder = base / ("fuzz_" + std::to_string(getpid()));
  fs::create_directories(folder);
  // Making it current lets relative paths opened by game code land inside it.
  fs::current_path(folder);
  // The handler moves to the temporary folder before removing, so the folder being removed is no
  // longer the current one.
  std::atexit([] {
    std::error_code ignored;
    fs::current_path(fs::temp_directory_path(), ignored);
    fs::remove_all(WorkFolder(), ignored);
  });
  // The handler sees the path only through WorkFolder.
  return new fs::path(folder);  // never destroyed: the exit handler still needs it
}

}  // namespace

const fs::path& WorkFolder() {
  // A function-local static is initialised once, even when first reached from several threads.
  static const fs::path* const folder = MakeWorkFolder();
  return *folder;
}

void WriteFile(const fs::path& relative, const std::uint8_t* data, std::size_t size) {
  const fs::path path = WorkFolder() / relative;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

void WriteFile(const fs::path& relative, const std::string& bytes) {
  WriteFile(relative, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::string ReadFile(const fs::path& relative) {
  std::ifstream in(WorkFolder() / relative, std::ios::binary);
  // A missing file gives an empty string.
  return {std::istreambuf_iterator<char>(in), {}};
}

void ClearWorkFolder() {
  std::error_code ignored;
  // Only the entries are removed; the folder itself stays, as the current folder.
  for (const auto& entry : fs::directory_iterator(WorkFolder(), ignored)) fs::remove_all(entry.path(), ignored);
}

bool SameLinesAnyOrder(const std::string& a, const std::string& b) {
  const auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // The piece after the last newline is kept even when empty, so "a\nb\n" gives {"a", "b", ""}
    // and differs from "a\nb".
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
      out.push_back(text.substr(start, end - start));
    out.push_back(text.substr(start));
    std::sort(out.begin(), out.end());
    return out;
  };
  return lines(a) == lines(b);
}

void Fail(const char* what, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: fuzz check failed: %s\n", file, line, what);
  // abort skips atexit handlers, so the work folder is left on disk.
  std::abort();
}

}  // namespace tarn::fuzz
