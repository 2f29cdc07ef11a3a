// The list of environment switches is the whole of them: the README shows each, and no code
// reads one past ReadSwitch.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "platform/Switches.h"

namespace tarn::platform {
namespace {

namespace fs = std::filesystem;

fs::path SourceRoot() { return fs::path(TARN_TEST_DATA).parent_path().parent_path().parent_path(); }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Switches, TheReadmeShowsEveryOne) {
  // An empty read means the README was not found; without this check the loop below would fail for
  // every switch instead of pointing at the missing file.
  const std::string readme = ReadFile(SourceRoot() / "README.md");
  ASSERT_FALSE(readme.empty());
  for (const SwitchInfo& info : kSwitches)
    EXPECT_NE(readme.find("| `" + std::string(info.name) + "` |"), std::string::npos) << info.name;
}

TEST(Switches, NoCodeReadsOnePastTheList) {
  // This matches getenv( "TARN_ with any blanks after the bracket. A name built at run time is not
  // caught.
  const std::regex direct(R"(getenv\(\s*"TARN_)");
  for (const char* folder : {"src", "tests", "fuzz", "bench", "tools"}) {
    for (const auto& entry : fs::recursive_directory_iterator(SourceRoot() / folder)) {
      const std::string extension = entry.path().extension().string();
      // Only .cpp and .h files are scanned.
      if (extension != ".cpp" && extension != ".h") continue;
      EXPECT_FALSE(std::regex_search(ReadFile(entry.path()), direct)) << entry.path();
    }
  }
}

}  // namespace
}  // namespace tarn::platform
