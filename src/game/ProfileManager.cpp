/*
 * Keeps the player profiles in a std::list in creation order, plus a pointer to the current one.
 * Load parses "saves.xml" into m_Settings and builds a profile from each "profile" element. Save
 * rebuilds the whole file from the profiles and then saves every profile's achievements.
 * m_FileUnreadable carries a damaged-file result from Load to the next Save, which sets the old
 * file aside once.
 */
#include "game/ProfileManager.h"

#include <iterator>

#include "app/SystemUtils.h"
#include "game/Achievements.h"
#include "game/GameFunctions.h"
#include "game/GameOptions.h"
#include "game/Persistence.h"
#include "misc/FileUtils.h"
#include "misc/XmlElement.h"
#include "misc/XmlWriter.h"

namespace game {

void CProfileManager::SetSavesFolder(const std::wstring& folder) {
  m_SavesFolder = folder;
  EnsureFolder(folder);
}

std::wstring CProfileManager::GetFilePath() const { return tarn::misc::AppendPath(m_SavesFolder, L"saves.xml"); }

void CProfileManager::Load() {
  // While this lives, bad-number log lines name "saves.xml".
  const ReadingFile reading(GetFilePath());
  m_Settings = std::make_unique<tarn::core::CSettings>();
  m_FileUnreadable = LoadSettingsFile(*m_Settings, GetFilePath(), L"Profiles") == LoadResult::Unreadable;
  const tarn::core::CSettingsGroup& root = m_Settings->GetChild(L"Profiles");
  for (auto* child = root.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
    if (child->GetId() != L"profile") continue;
    // CreateProfile appends the profile with a fresh GUID; Load then replaces it when the file's
    // GUID is safe.
    CreateProfile(child->GetValue(L"name"), false)->Load(*child);
  }
  // A name that matches no profile leaves the current profile unchanged.
  SetCurrentProfile(root.GetValue(L"current_profile_name"));
}

bool CProfileManager::Save() const {
  tarn::misc::CXmlWriter writer(true);
  {
    tarn::misc::CXmlElement root(writer, "Profiles");
    root.Attr("current_profile_name", m_CurrentProfile ? m_CurrentProfile->GetName() : std::wstring());
    for (const CProfile& profile : m_Profiles) {
      tarn::misc::CXmlElement element(root, "profile");
      profile.Save(element);
    }
  }
  const std::wstring path = GetFilePath();
  const bool saved = SaveDocument(writer, path, m_FileUnreadable);
  if (saved) tarn::core::SetNamedFullAccess(path, false);
  // The achievements are saved first, so they are written even when "saves.xml" was not.
  return g_Achievements::Instance().SaveProfilesAchievements() && saved;
}

CProfile* CProfileManager::CreateProfile(const std::wstring& name, bool makeCurrent) {
  m_Profiles.emplace_back(name, CreateGUIDString());
  if (makeCurrent) SetCurrentProfile(EnumProfiles() - 1);
  return &m_Profiles.back();
}

std::list<CProfile>::iterator CProfileManager::Find(const std::wstring& name) {
  for (auto it = m_Profiles.begin(); it != m_Profiles.end(); ++it) {
    // With duplicate names, the first in creation order wins for Rename, DeleteProfile and
    // SetCurrentProfile.
    if (it->GetName() == name) return it;
  }
  return m_Profiles.end();
}

void CProfileManager::DeleteProfile(const std::wstring& name) {
  auto it = Find(name);
  if (it == m_Profiles.end()) return;
  // The current pointer is cleared before the erase so it never points at a freed profile.
  if (m_CurrentProfile && m_CurrentProfile->GetName() == name) m_CurrentProfile = nullptr;
  m_Profiles.erase(it);
}

void CProfileManager::Rename(const std::wstring& oldName, const std::wstring& newName) {
  auto it = Find(oldName);
  if (it != m_Profiles.end()) it->SetName(newName);
}

void CProfileManager::MakeCurrent(CProfile& profile) {
  m_CurrentProfile = &profile;
  // Options are selected by GUID, so a renamed profile keeps its options.
  g_GameOptions::Instance().SelectProfile(profile.GetGUID());
}

void CProfileManager::SetCurrentProfile(const std::wstring& name) {
  auto it = Find(name);
  if (it != m_Profiles.end()) MakeCurrent(*it);
}

void CProfileManager::SetCurrentProfile(unsigned index) {
  if (index >= m_Profiles.size()) return;
  MakeCurrent(*std::next(m_Profiles.begin(), index));
}

const CProfile* CProfileManager::GetProfile(unsigned index) const {
  if (index >= m_Profiles.size()) return nullptr;
  return &*std::next(m_Profiles.begin(), index);
}

const CProfile* CProfileManager::GetProfile(const std::wstring& name) const {
  for (const CProfile& profile : m_Profiles) {
    if (profile.GetName() == name) return &profile;
  }
  return nullptr;
}

}  // namespace game
