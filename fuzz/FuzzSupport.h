#pragma once
// What the fuzz targets share: a private working folder, files written from the input,
// and a check that stops the run when a property that must hold does not.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace tarn::fuzz {

// A fresh folder for this process (in /dev/shm, else below TARN_TEST_ROOT or the temporary
// folder), made the current folder on first use and removed at exit, so relative game
// paths resolve inside it.
const std::filesystem::path& WorkFolder();

// Writes the bytes to a path inside the work folder, creating its folders.
void WriteFile(const std::filesystem::path& relative, const std::uint8_t* data, std::size_t size);
void WriteFile(const std::filesystem::path& relative, const std::string& bytes);
std::string ReadFile(const std::filesystem::path& relative);
// Empties the work folder (between inputs, so that one input never sees another's files).
void ClearWorkFolder();

// Whether two documents hold the same lines, in any order: files that write hash
// containers in their iteration order are compared with this.
bool SameLinesAnyOrder(const std::string& a, const std::string& b);

// Reports the broken property and aborts, so the fuzzer keeps the input.
[[noreturn]] void Fail(const char* what, const char* file, int line);

}  // namespace tarn::fuzz

#define TARN_FUZZ_CHECK(condition) \
  ((condition) ? void() : ::tarn::fuzz::Fail(#condition, __FILE__, __LINE__))
