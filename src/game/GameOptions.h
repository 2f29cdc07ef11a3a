#pragma once
// The player's options: one set per profile GUID and the common full-screen flag, kept
// in "options.xml"; a working copy that the option screens change, apply, keep or drop.
#include <map>
#include <memory>
#include <string>

#include <loki/Singleton.h>

#include "game/OptionsTarget.h"

namespace tarn::core {
class CSettings;
class CSettingsGroup;
}

namespace game {

struct ProfileOptions {
  int DificultyLevel = 0;
  std::wstring GUID;
  float SoundVolume = 0;
  float MusicVolume = 0;
  float VoiceVolume = 0;
  float Brightness = 0;
  bool CustomCursors = true;
};

struct ScreenModeInfo {
  int Width = 1024;
  int Height = 768;
  bool Bpp32 = false;
  bool FullScreen = false;
};

// Orders GUIDs by their UTF-16 code units, as the option files were always ordered.
struct Utf16Less {
  bool operator()(const std::wstring& a, const std::wstring& b) const;
};

class CGameOptions {
 public:
  using OptionsMapT = std::map<std::wstring, ProfileOptions, Utf16Less>;
  // The difficulty levels as the scripts name them.
  enum DificultyLevel : int { DificultyLevelNoirmal = 0, DificultyLevelHard = 1 };

  // constants: the group the defaults come from; null means GetConstantsGroup() at each use.
  explicit CGameOptions(const tarn::core::CSettingsGroup* constants = nullptr);
  ~CGameOptions();
  CGameOptions(const CGameOptions&) = delete;
  CGameOptions& operator=(const CGameOptions&) = delete;

  void SetTarget(std::unique_ptr<IOptionsTarget> target);

  void SetSavesFolder(const std::wstring& folder);
  const std::wstring& GetSavesFolder() const { return m_SavesFolder; }
  void Load();
  // False when "options.xml" could not be written.
  bool Save();
  void SelectProfile(const std::wstring& guid);
  void UpdateLocalSettings();
  void RestoreOptions();
  void RestoreResolution();
  bool ApplyOptionsChanges();
  void ApplyMusicChanges();

  int GetDificultyLevel() const { return m_Options.DificultyLevel; }
  void SetDificultyLevel(int value) { m_Options.DificultyLevel = value; }
  float GetSoundVolume() const { return m_Options.SoundVolume; }
  void SetSoundVolume(float value) { m_Options.SoundVolume = value; }
  float GetMusicVolume() const { return m_Options.MusicVolume; }
  void SetMusicVolume(float value) { m_Options.MusicVolume = value; }
  float GetVoiceVolume() const { return m_Options.VoiceVolume; }
  void SetVoiceVolume(float value) { m_Options.VoiceVolume = value; }
  float GetBrightness() const { return m_Options.Brightness; }
  void SetBrightness(float value) { m_Options.Brightness = value; }
  bool IsCustomCursors() const { return m_Options.CustomCursors; }
  void SetCustomCursors(bool value) { m_Options.CustomCursors = value; }

  ScreenModeInfo GetScreenMode() const { return m_ScreenMode; }
  bool SetScreenMode(const ScreenModeInfo& mode);
  bool GetFullScreenMode() const { return m_ScreenMode.FullScreen; }
  void SetFullScreenMode(bool value) { m_ScreenMode.FullScreen = value; }

  // The entry of the GUID, made with the defaults when the map has none.
  ProfileOptions& GetProfileOptions(const std::wstring& guid);
  const OptionsMapT& GetOptionsMap() const { return m_OptionsMap; }

 private:
  const tarn::core::CSettingsGroup& Constants() const;
  ProfileOptions DefaultOptions() const;
  ScreenModeInfo DefaultScreenMode() const;
  std::wstring GetFilePath() const;

  const tarn::core::CSettingsGroup* m_Constants;
  std::unique_ptr<IOptionsTarget> m_Target;
  OptionsMapT m_OptionsMap;
  std::unique_ptr<tarn::core::CSettings> m_Settings;  // the tree "options.xml" was read into
  ProfileOptions m_Options;
  ScreenModeInfo m_ScreenMode;
  ProfileOptions m_RestoreOptions;
  ScreenModeInfo m_RestoreScreenMode;
  std::wstring m_SavesFolder;
  bool m_FileUnreadable = false;
};

using g_GameOptions = Loki::SingletonHolder<CGameOptions>;

}  // namespace game
