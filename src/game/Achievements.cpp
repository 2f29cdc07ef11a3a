/*
 * Reads achievement definitions from an XML settings file into a map keyed by id. It also keeps
 * one progress object per profile GUID, which is made and read from "<GUID>.ach" in the saves
 * folder on first request. Each failed assumption is passed to ReportAssertion with its expression
 * and a fixed number, and the work then carries on. GetFilePath turns down any GUID that
 * IsSafeFileGuid rejects, so such a profile keeps its progress in memory only, and saving it
 * counts as a failure.
 */
#include "game/Achievements.h"

#include "core/Settings.h"
#include "game/Persistence.h"
#include "game/Profile.h"
#include "game/ProfileManager.h"
#include "log/SubSystemLogClient.h"
#include "misc/FileUtils.h"
#include "misc/StringTable.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace game {
namespace {

// Scripts may hand over no text at all; it names no achievement.
const char* Key(const char* id) { return id ? id : ""; }

// Only reports a failure and does not stop, so the code after each Check must still cope with the
// failed case, as GetAchievementSettings does.
void Check(bool condition, const char* expression, int line) {
  if (!condition) ReportAssertion(expression, "achievements", line);
}

// A text of the definition, its "$N" replaced; one the strings file lacks is logged naming the
// file, the achievement and the key.
std::wstring ReadText(const std::wstring& path, const tarn::core::CSettingsGroup& ach, const wchar_t* key) {
  // The scope object has to live across FormatByStringsID, because the string table reports a
  // missing key inside that call. As a named local, it is destroyed only on return.
  const tarn::misc::CStringTable::CReferenceScope where(tarn::platform::ToLogPath(path) + L": ach \"" +
                                                        ach.GetValue(L"id") + L"\" " + key);
  return tarn::misc::CStringTable::Instance().FormatByStringsID(ach.GetValue(key));
}

// A missing required key is reported, but a definition is still built. Fields the file does not
// set keep the struct's defaults: MaxProgress 1, ShowProgressStep 0 and Score 0.
CAchievements::AchievementSettings ReadDefinition(const std::wstring& path, const tarn::core::CSettingsGroup& ach) {
  Check(ach.IsValue(L"id"), "ach_settings->IsValue(L\"id\")", 82);
  Check(ach.IsValue(L"score"), "ach_settings->IsValue(L\"score\")", 83);
  Check(ach.IsValue(L"image"), "ach_settings->IsValue(L\"image\")", 84);
  Check(ach.IsValue(L"title"), "ach_settings->IsValue(L\"title\")", 85);
  Check(ach.IsValue(L"description"), "ach_settings->IsValue(L\"description\")", 86);
  CAchievements::AchievementSettings settings;
  ReadIntValue(ach, L"max_progress", settings.MaxProgress);
  ReadIntValue(ach, L"show_progress_step", settings.ShowProgressStep);
  ReadIntValue(ach, L"score", settings.Score);
  settings.Image = ach.GetValue(L"image");
  settings.Title = ReadText(path, ach, L"title");
  settings.Description = ReadText(path, ach, L"description");
  return settings;
}

}  // namespace

void CAchievements::LoadSettings(const std::wstring& path) {
  // A game without achievements has no such file.
  if (!tarn::misc::CheckExistPath(path)) {
    tarn::core::GetLog().LogFormat(tarn::core::Info, L"There is no achievements file \"%s\"", tarn::platform::ToLogPath(path));
    return;
  }
  const ReadingFile reading(path);
  tarn::core::CSettings tree;
  const bool success = tree.LoadXml(path);
  Check(success, "success", 72);
  const tarn::core::CSettingsGroup& root = tree.GetFirstChild();
  Check(root.GetId() == L"Achievements", "root.GetId() == L\"Achievements\"", 75);
  // Each child of the root must be an <ach> element. For a repeated id, emplace keeps the first
  // definition, and the later one is reported and dropped.
  for (auto* ach = root.GetFirstChildRef(); ach; ach = ach->GetNextSiblingRef()) {
    Check(ach->GetId() == L"ach", "ach_settings->GetId() == L\"ach\"", 81);
    const bool inserted =
        m_AchievementsSettings.emplace(ach->GetNarrowString(L"id"), ReadDefinition(path, *ach)).second;
    Check(inserted, "is_inserted.second", 103);
  }
}

// A null id is looked up as the empty string. The static default object gives callers a reference
// that stays valid for an unknown id, with MaxProgress 1 and empty texts.
const CAchievements::AchievementSettings& CAchievements::GetAchievementSettings(const char* id) const {
  id = Key(id);
  static const AchievementSettings kUndefined;
  auto setting = m_AchievementsSettings.find(id);
  Check(setting != m_AchievementsSettings.end(), "setting != m_AchievementsSettings.end()", 159);
  return setting == m_AchievementsSettings.end() ? kUndefined : setting->second;
}

std::wstring CAchievements::GetFilePath(const std::wstring& guid) {
  if (!IsSafeFileGuid(guid)) {
    tarn::core::GetLog().LogFormat(tarn::core::Error, L"GUID \"%s\" cannot name an achievements file; progress is not stored",
                                   guid);
    return std::wstring();
  }
  return tarn::misc::AppendPath(g_ProfileManager::Instance().GetSavesFolder(), guid) + L".ach";
}

// A new profile's object is read from its file only when that file exists, so a first-time profile
// starts with no progress. References returned here stay valid as more profiles are added, because
// unordered_map keeps element references across rehashing.
CProfileAchievements& CAchievements::GetProfileAchievements(const CProfile& profile) {
  auto found = m_ProfilesAchievements.find(profile.GetGUID());
  if (found != m_ProfilesAchievements.end()) return found->second;
  auto result = m_ProfilesAchievements.emplace(profile.GetGUID(), CProfileAchievements(*this));
  Check(result.second, "result.second", 144);
  const std::wstring path = GetFilePath(profile.GetGUID());
  if (!path.empty() && tarn::misc::CheckExistPath(path)) result.first->second.Load(path);
  return result.first->second;
}

// Every profile is attempted even after a failure: Save is called before the earlier result is
// folded in. If the first save fails, the second is still written, and the function returns false.
// An unsafe GUID counts as a failure without any Save call.
bool CAchievements::SaveProfilesAchievements() const {
  bool saved = true;
  for (const auto& [guid, achievements] : m_ProfilesAchievements) {
    const std::wstring path = GetFilePath(guid);
    saved = !path.empty() && achievements.Save(path) && saved;
  }
  return saved;
}

}  // namespace game
