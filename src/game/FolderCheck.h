#pragma once
// The check of a whole game folder (game DIR --check): after the game's own start-up it loads
// what the game would load only while it is played (every resource list, every level of the
// quest file with its scripts and hints, every window of the GUI file, every clip, the sounds
// that load on demand), plays nothing, and lists each warning and error that was logged, once.
#include <cstdio>
#include <string>
#include <vector>

#include "log/LogClient.h"

struct lua_State;

namespace tarn::core {
class CSettingsGroup;
}
namespace tarn::sound {
class CAudioManager;
}
namespace qe {
class CBaseSceneObject;
class CLevel;
}  // namespace qe

namespace game {

class CApp;

class CFolderCheck {
 public:
  // Collects every log line of level Warning and above from now on.
  CFolderCheck();
  ~CFolderCheck();
  CFolderCheck(const CFolderCheck&) = delete;
  CFolderCheck& operator=(const CFolderCheck&) = delete;

  // Loads everything after the application's Init: the loading window, the resource lists,
  // the levels, the windows and the clips.
  void LoadEverything(CApp& application);

  // The first line of each warning and error, in the order first logged.
  const std::vector<std::string>& GetMistakes() const { return m_Mistakes; }
  // Writes the mistakes, one a line, to out, or what was checked when there are none; true
  // when there are none.
  bool Report(std::FILE* out, const std::string& folder) const;

 private:
  void Collect(const std::wstring& channel, std::int32_t level, const std::wstring& text);
  void LoadLevels(CApp& application);
  void CheckLevelTexts(const std::string& file, const qe::CLevel& level);
  void CheckObjectTexts(const std::string& file, const qe::CBaseSceneObject& object);
  void LoadWindows(CApp& application);
  void LoadClips();
  void ReadOnDemandSounds(const tarn::core::CSettingsGroup& group, tarn::sound::CAudioManager& audio);

  std::vector<std::string> m_Mistakes;
  lua_State* m_Compiler;  // compiles the quest file's scripts; runs nothing
  int m_Levels = 0;
  int m_Scenes = 0;
  int m_Objects = 0;
  int m_Scripts = 0;
  int m_Windows = 0;
  int m_Clips = 0;
  int m_Resources = 0;
};

}  // namespace game
