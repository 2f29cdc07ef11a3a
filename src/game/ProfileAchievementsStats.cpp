/*
 * Moves the achievement statistics between their object and an "ach_stats" element. The four
 * counters map to attributes. The two level sets map to child elements "easy" and "hard", each
 * holding "level" children with an id. LoadLevelSet takes a member-function pointer, so one loop
 * fills either set.
 */
#include "game/ProfileAchievementsStats.h"

#include "core/SettingsGroup.h"
#include "game/Persistence.h"
#include "misc/XmlElement.h"

namespace game {
namespace {

void LoadLevelSet(const tarn::core::CSettingsGroup& set, void (CProfileAchievementsStats::*add)(const std::wstring&),
                  CProfileAchievementsStats& stats) {
  // Every child's id is added whatever the child's tag; repeated ids collapse into one entry.
  for (auto* child = set.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
    (stats.*add)(child->GetValue(L"id"));
  }
}

void SaveLevelSet(tarn::misc::CXmlElement& parent, const char* tag, const std::unordered_set<std::wstring>& set) {
  tarn::misc::CXmlElement element(parent, tag);
  for (const std::wstring& id : set) {
    tarn::misc::CXmlElement level(element, "level");
    level.Attr("id", id);
  }
}

}  // namespace

void CProfileAchievementsStats::Load(const tarn::core::CSettingsGroup& achStats) {
  // Only the level sets are cleared; a counter whose attribute is absent keeps its current value.
  m_EasyLevels.clear();
  m_HardLevels.clear();
  ReadIntValue(achStats, L"right_clicks", RightClicksInSuccess);
  ReadIntValue(achStats, L"hog_objects", HogObjectsFoundInSuccess);
  ReadIntValue(achStats, L"game_time", GameTime);
  ReadIntValue(achStats, L"hog_time", HogTime);
  if (auto* easy = achStats.GetChildRef(L"easy")) LoadLevelSet(*easy, &CProfileAchievementsStats::AddEasyLevel, *this);
  if (auto* hard = achStats.GetChildRef(L"hard")) LoadLevelSet(*hard, &CProfileAchievementsStats::AddHardLevel, *this);
}

void CProfileAchievementsStats::Save(tarn::misc::CXmlElement& achStats) const {
  achStats.Attr("right_clicks", RightClicksInSuccess);
  achStats.Attr("hog_objects", HogObjectsFoundInSuccess);
  achStats.Attr("game_time", GameTime);
  achStats.Attr("hog_time", HogTime);
  // Both elements are always written, even when empty, so a later Load finds both.
  SaveLevelSet(achStats, "easy", m_EasyLevels);
  SaveLevelSet(achStats, "hard", m_HardLevels);
}

}  // namespace game
