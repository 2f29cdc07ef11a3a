/*
 * Shared helpers for the quest-engine tests. TempFolder creates a unique folder under the system
 * temp directory and deletes it with its contents when the object goes. WriteFile and ReadFile
 * move whole files in binary mode. QuietHost reports a fixed 1024 x 768 client area and does
 * nothing else, so a renderer can be built without a window.
 */
#pragma once
// Temporary folders and log capture for the quest-engine tests.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "graphics/GraphicsHost.h"
#include "support/LogCapture.h"

namespace qe::test {

using tarn::graphics::test::CaptureLog;

// A fresh folder removed with the object.
class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "qe_test_XXXXXX").string();
    // mkdtemp fills in the trailing XXXXXX inside the writable buffer and creates the folder under
    // that unique name.
    m_Path = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    // Any error goes into the error_code, so the destructor never throws, even if the folder is
    // already gone.
    std::error_code ignored;
    std::filesystem::remove_all(m_Path, ignored);
  }
  std::filesystem::path operator/(const std::string& name) const { return m_Path / name; }

 private:
  std::filesystem::path m_Path;
};

inline void WriteFile(const std::filesystem::path& path, const std::string& text) {
  // The temporary stream is flushed and closed at the end of this statement. Binary mode keeps
  // line endings exactly as given.
  std::ofstream(path, std::ios::binary) << text;
}

inline std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // Streaming rdbuf copies every byte of the file into the string.
  text << in.rdbuf();
  return text.str();
}

// A graphics host for renderers that only keep state.
class QuietHost : public tarn::graphics::IGraphicsHost {
 public:
  tarn::graphics::HWND GetMainWindow() const override { return nullptr; }
  // A fixed size keeps layout results in the tests predictable.
  bool GetClientSize(int& w, int& h) const override {
    w = 1024;
    h = 768;
    return true;
  }
  void GetClientOrigin(int& x, int& y) const override { x = y = 0; }
  int GetDebugLevel() const override { return 0; }
  bool IsShuttingDown() const override { return false; }
  void ShowMessageBox(const std::wstring&, const std::wstring&) override {}
  void InvalidateSurfaces() override {}
  void RestoreLostSurfaces() override {}
  void RestoreSurface(tarn::graphics::CSurface&) override {}
};

}  // namespace qe::test
