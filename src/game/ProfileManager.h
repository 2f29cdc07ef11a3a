#pragma once
// The player profiles in creation order, the current one, and their file "saves.xml".
#include <list>
#include <memory>
#include <string>

#include <loki/Singleton.h>

#include "core/Settings.h"
#include "game/Profile.h"

namespace game {

class CProfileManager {
 public:
  CProfileManager() = default;
  CProfileManager(const CProfileManager&) = delete;
  CProfileManager& operator=(const CProfileManager&) = delete;

  // Keeps the folder and creates it (with its parents) when it does not exist.
  void SetSavesFolder(const std::wstring& folder);
  const std::wstring& GetSavesFolder() const { return m_SavesFolder; }

  // Reads "saves.xml" and makes its current profile current (which selects its options).
  void Load();
  // Writes "saves.xml", then every loaded achievement progress file; false when any of
  // them could not be written (the old file then stays as it was).
  bool Save() const;

  CProfile* CreateProfile(const std::wstring& name, bool makeCurrent);
  void DeleteProfile(const std::wstring& name);
  void Rename(const std::wstring& oldName, const std::wstring& newName);
  // Both select the profile's options; a name or index that matches nothing changes nothing.
  void SetCurrentProfile(const std::wstring& name);
  void SetCurrentProfile(unsigned index);
  CProfile* GetCurrentProfile() { return m_CurrentProfile; }
  unsigned EnumProfiles() const { return static_cast<unsigned>(m_Profiles.size()); }
  const CProfile* GetProfile(unsigned index) const;
  const CProfile* GetProfile(const std::wstring& name) const;

 private:
  std::list<CProfile>::iterator Find(const std::wstring& name);
  void MakeCurrent(CProfile& profile);
  std::wstring GetFilePath() const;

  std::unique_ptr<tarn::core::CSettings> m_Settings;  // the tree "saves.xml" was read into
  std::list<CProfile> m_Profiles;  // a list: pointers to profiles stay valid
  CProfile* m_CurrentProfile = nullptr;
  std::wstring m_SavesFolder;
  mutable bool m_FileUnreadable = false;
};

using g_ProfileManager = Loki::SingletonHolder<CProfileManager>;

}  // namespace game
