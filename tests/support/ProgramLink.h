#pragma once
// Puts the built game program into a test's game folder. The program takes the folder it is
// started from as its game folder, so it must lie there; a hard link costs no disk, where a copy
// of a sanitizer build costs a quarter of a gigabyte for every test that runs at once.
#include <filesystem>
#include <system_error>

namespace tarn::test {

inline void PlaceProgram(const std::filesystem::path& built, const std::filesystem::path& place) {
  std::error_code error;
  std::filesystem::create_hard_link(built, place, error);
  if (error) std::filesystem::copy_file(built, place);
}

}  // namespace tarn::test
