#pragma once
// A working folder of its own for tests that read clip definition files, with the clip
// manager's watcher polling on every look, and helpers to write and parse definitions.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "clips/ClipManager.h"
#include "core/Settings.h"
#include "misc/FileWatcher.h"
#include "support/AnimFixture.h"
#include "support/LogCapture.h"

namespace tarn::misc::anim::test {

class ClipFiles : public AnimFixture {
 protected:
  ClipFiles() {
    char pattern[] = "/tmp/tarn-clips-XXXXXX";
    EXPECT_NE(mkdtemp(pattern), nullptr);
    m_Dir = pattern;
    m_OldDir = std::filesystem::current_path();
    std::filesystem::current_path(m_Dir);
    std::filesystem::create_directory("clips");
    Manager().SetWatcher(std::make_unique<CFileWatcher>(false, 0, clock, std::chrono::milliseconds(1000)));
    SetClipsForceVisible(true);
  }
  ~ClipFiles() override {
    SetClipsForceVisible(true);
    std::filesystem::current_path(m_OldDir);
    std::filesystem::remove_all(m_Dir);
    Manager().LoadClips();  // forget this folder's definitions
    // The test's watcher runs on the fixture's clock, which is about to go.
    Manager().SetWatcher(std::make_unique<CFileWatcher>(false, 0));
  }

  static CClipManager& Manager() { return CClipManager::Instance(); }

  // Writes a file; its time stamp moves on, so a watcher sees the change.
  void Write(const std::string& path, const std::string& text) {
    const bool existed = std::filesystem::exists(path);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    if (existed) {
      const auto stamp = std::filesystem::last_write_time(path) + std::chrono::seconds(++m_Touches);
      std::filesystem::last_write_time(path, stamp);
    }
  }

  static std::string Declared(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n" + body;
  }

  // The first element of a document in memory.
  const core::CSettingsGroup& Parse(const std::string& body) {
    m_Parsed = std::make_unique<core::CSettings>();
    const std::string text = Declared(body);
    EXPECT_TRUE(m_Parsed->ParseXml(text.data(), text.size()));
    return m_Parsed->GetFirstChild();
  }

 private:
  std::string m_Dir;
  std::filesystem::path m_OldDir;
  std::unique_ptr<core::CSettings> m_Parsed;
  int m_Touches = 0;
};

}  // namespace tarn::misc::anim::test
