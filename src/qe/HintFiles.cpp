/*
 * Decides which files hold a level's hints: a copy in the player's data folder and one under the
 * game's hints folder. Writes go to the player copy when a player folder exists. Reads list
 * whichever copies exist, newest first.
 */
#include "qe/HintFiles.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "app/Application.h"
#include "misc/FileUtils.h"
#include "platform/Path.h"

namespace qe {

namespace {

// When set, replaces the folder derived from the application's data folder.
std::wstring& FolderForTests() {
  static std::wstring folder;
  return folder;
}

std::wstring GameHintFile(const std::wstring& levelId) { return L"hints\\" + levelId; }

std::wstring PlayerHintFile(const std::wstring& levelId) {
  const std::wstring folder = PlayerHintsFolder();
  return folder.empty() ? std::wstring() : tarn::misc::AppendPath(folder, levelId);
}

// When the file was last written; none when it does not exist.
std::optional<std::filesystem::file_time_type> Written(const std::wstring& path) {
  // The error_code form turns a missing file into no time rather than an exception.
  std::error_code error;
  const auto time = std::filesystem::last_write_time(tarn::platform::ToOsPath(path), error);
  if (error) return std::nullopt;
  return time;
}

}  // namespace

std::wstring PlayerHintsFolder() {
  if (!FolderForTests().empty()) return FolderForTests();
  const tarn::core::CApplication* app = tarn::core::g_Application;
  if (!app || app->GetAppDataFolder().empty()) return std::wstring();
  return tarn::misc::AppendPath(app->GetAppDataFolder(), L"hints");
}

void SetPlayerHintsFolder(const std::wstring& folder) { FolderForTests() = folder; }

std::wstring HintFileToWrite(const std::wstring& levelId) {
  const std::wstring folder = PlayerHintsFolder();
  if (folder.empty()) return GameHintFile(levelId);
  std::error_code error;
  // A failure to create the folder is not reported.
  std::filesystem::create_directories(tarn::platform::ToOsPath(folder), error);
  return PlayerHintFile(levelId);
}

std::wstring HintLogToWrite() { return HintFileToWrite(L"hints.log"); }

std::vector<std::wstring> HintFilesToRead(const std::wstring& levelId) {
  const std::wstring player = PlayerHintFile(levelId);
  const std::wstring game = GameHintFile(levelId);
  const auto playerTime = player.empty() ? std::nullopt : Written(player);
  const auto gameTime = Written(game);
  std::vector<std::wstring> files;
  if (playerTime) files.push_back(player);
  // Equal times put the player copy first; if only the game copy is newer it goes to the front.
  // When just one copy exists the list holds only that one, and when none does it is empty.
  if (gameTime) files.insert(playerTime && *playerTime >= *gameTime ? files.end() : files.begin(), game);
  return files;
}

}  // namespace qe
