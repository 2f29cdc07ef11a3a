#pragma once
// A private saves folder per test (also the data home), file helpers, and an options
// target that records what applying options asks of the engine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Settings.h"
#include "game/GameOptions.h"
#include "platform/Switches.h"
#include "platform/Text.h"
#include "support/LogCapture.h"

namespace game::test {

namespace fs = std::filesystem;

class SavesFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* root = tarn::platform::ReadSwitch(tarn::platform::Switch::TestRoot);
    const fs::path base = root ? fs::path(root) : fs::temp_directory_path();
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    m_Dir = base / ("game-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" +
                    std::to_string(getpid()));
    fs::remove_all(m_Dir);
    fs::create_directories(m_Dir);
    setenv("XDG_DATA_HOME", m_Dir.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", m_Dir.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(m_Dir); }

  // The saves folder, given in the program's own form (backslash separators).
  std::wstring Saves() const { return tarn::platform::Utf8ToWide(m_Dir.string()) + L"\\saves"; }
  fs::path SavesPath(const std::string& name) const { return m_Dir / "saves" / name; }
  std::string Read(const std::string& name) const {
    std::ifstream in(SavesPath(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  void Write(const std::string& name, const std::string& bytes) const {
    fs::create_directories(SavesPath(name).parent_path());
    std::ofstream(SavesPath(name), std::ios::binary) << bytes;
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(m_Dir / "saves")) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path m_Dir;
};

inline const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";

// A constants tree parsed from text (after the XML declaration).
inline std::unique_ptr<tarn::core::CSettings> ParseSettings(std::string xml) {
  xml = kDeclaration + xml;
  auto tree = std::make_unique<tarn::core::CSettings>();
  EXPECT_TRUE(tree->ParseXml(xml.data(), xml.size()));
  return tree;
}

struct FakeOptionsTarget : IOptionsTarget {
  struct Log {
    std::vector<std::string> modes;
    std::vector<bool> cursors;
    std::vector<std::pair<std::wstring, float>> volumes;
  };
  explicit FakeOptionsTarget(Log& log, bool refuseFullscreen = false) : log(log), refuse(refuseFullscreen) {}
  bool ChangeScreenMode(bool full, bool bpp32, unsigned width, unsigned height) override {
    log.modes.push_back(std::to_string(full) + std::to_string(bpp32) + " " + std::to_string(width) + "x" +
                        std::to_string(height));
    fullscreen = full && !refuse;
    return fullscreen == full;
  }
  bool IsFullscreen() const override { return fullscreen; }
  void EnableCustomCursors(bool enable) override { log.cursors.push_back(enable); }
  void SetGroupVolume(const std::wstring& group, float volume) override { log.volumes.emplace_back(group, volume); }

  Log& log;
  bool refuse;
  bool fullscreen = false;
};

// The process's options outlive a test that gave them a fake target logging into the test's
// own log: at its end the test hands them one whose log lasts, so that a later test run in the
// same process never writes into a freed one.
inline void DetachOptionsTarget() {
  static FakeOptionsTarget::Log lasting;
  g_GameOptions::Instance().SetTarget(std::make_unique<FakeOptionsTarget>(lasting));
}

}  // namespace game::test
