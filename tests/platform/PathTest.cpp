#include "platform/Path.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace tarn::platform {
namespace fs = std::filesystem;

class PathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Old = fs::current_path();
    m_Root = fs::temp_directory_path() / ("tarn_path_" + std::to_string(getpid()));
    fs::create_directories(m_Root / "saves");
    fs::create_directories(m_Root / "Data" / "Images");
    fs::create_directories(m_Root / "data");
    std::ofstream(m_Root / "Data" / "Images" / "Logo.PNG") << "x";
    fs::current_path(m_Root);
  }
  void TearDown() override {
    fs::current_path(m_Old);
    fs::remove_all(m_Root);
  }
  fs::path m_Old, m_Root;
};

TEST_F(PathTest, ResolvesLikeTheAuthoringFileSystem) {
  struct Case {
    const wchar_t* in;
    const char* out;
  };
  const Case cases[] = {
      {L"saves\\x.xml", "saves/x.xml"},                 // backslashes, missing leaf kept
      {L"Saves\\x", "saves/x"},                         // case-insensitive folder
      {L"DATA\\images\\logo.png", "Data/Images/Logo.PNG"},  // two case variants: first sorted
      {L"data", "data"},                                // exact name wins
      {L"missing\\Saves", "missing/Saves"},             // nothing below a missing folder
      {L"/abs\\path", "/abs/path"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToOsPath(std::wstring(c.in)), c.out);
}

// Resource lists and the saves give absolute paths: inside the game's folders they resolve too.
TEST_F(PathTest, ResolvesAbsolutePathsInsideTheGameAndContentFolders) {
  const std::string root = m_Root.string();
  const fs::path saves = fs::temp_directory_path() / ("tarn_saves_" + std::to_string(getpid()));
  fs::create_directories(saves / "Profiles");
  std::ofstream(saves / "Profiles" / "Ann.sav") << "x";
  const std::string other = saves.string();
  EXPECT_EQ(ToOsPath(root + "\\DATA\\images\\logo.png"), root + "/Data/Images/Logo.PNG");
  EXPECT_EQ(ToOsPath(root + "/data/Images/new.png"), root + "/data/Images/new.png");  // exact folder wins
  // Outside every content folder a path stays as written.
  EXPECT_EQ(ToOsPath(other + "\\profiles\\ann.sav"), other + "/profiles/ann.sav");
  AddContentFolder(std::wstring(saves.wstring()) + L"\\");
  EXPECT_EQ(ToOsPath(other + "\\profiles\\ann.sav"), other + "/Profiles/Ann.sav");
  EXPECT_EQ(ToOsPath(other + "\\PROFILES\\new.sav"), other + "/Profiles/new.sav");
  // A name that only starts like the folder is not inside it.
  EXPECT_EQ(ToOsPath(other + "x\\profiles"), other + "x/profiles");
  fs::remove_all(saves);
}

}  // namespace tarn::platform
