#pragma once
// The achievement definitions and, per profile GUID, the progress of each achievement,
// the order of completion and the score earned (kept in "<GUID>.ach").
#include <string>
#include <unordered_map>

#include <loki/Singleton.h>

#include "game/ProfileAchievements.h"
#include "misc/GenericIterator.h"

namespace game {

class CProfile;

class CAchievements {
 public:
  struct AchievementSettings {
    int MaxProgress = 1;
    int ShowProgressStep = 0;
    int Score = 0;
    std::wstring Image;
    std::wstring Title;
    std::wstring Description;
  };
  using SettingsMapT = std::unordered_map<std::string, AchievementSettings>;
  using ConstSettingsIteratorT = tarn::misc::CConstGenericIterator<SettingsMapT>;

  CAchievements() = default;
  CAchievements(const CAchievements&) = delete;
  CAchievements& operator=(const CAchievements&) = delete;

  void LoadSettings(const std::wstring& path = L"properties\\achievements.xml");
  // An id that is not defined is reported and gives an empty definition.
  const AchievementSettings& GetAchievementSettings(const char* id) const;
  ConstSettingsIteratorT GetAchievementSettingsIterator() const { return ConstSettingsIteratorT(&m_AchievementsSettings); }
  const SettingsMapT& GetSettings() const { return m_AchievementsSettings; }

  // The progress object of the profile's GUID, made (and read from its file) on first request.
  CProfileAchievements& GetProfileAchievements(const CProfile& profile);
  // False when any progress file could not be written.
  bool SaveProfilesAchievements() const;

 private:
  // The file of a GUID in the saves folder; empty when the GUID cannot name a file.
  static std::wstring GetFilePath(const std::wstring& guid);

  SettingsMapT m_AchievementsSettings;
  std::unordered_map<std::wstring, CProfileAchievements> m_ProfilesAchievements;
};

using g_Achievements = Loki::SingletonHolder<CAchievements>;

}  // namespace game
