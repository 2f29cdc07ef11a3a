/*
 * Moves one player profile between its object and a "profile" element of the saves tree. Load
 * resets the variables and step sets, takes the GUID only when it can name a file, and reads
 * attributes that keep the current value when absent. Save writes the same attribute and child
 * names, so a Save followed by a Load restores the profile. GetSaveFileName joins the profile
 * manager's saves folder with the GUID.
 */
#include "game/Profile.h"

#include "core/SettingsGroup.h"
#include "game/Persistence.h"
#include "game/ProfileManager.h"
#include "log/SubSystemLogClient.h"
#include "misc/FileUtils.h"
#include "misc/XmlElement.h"
#include "misc/XmlWriter.h"

namespace game {
namespace {

// Names and ids are the scripts' identifiers and come out unchanged; escaping only
// matters for a text that would otherwise break the file.
std::string Identifier(const std::string& text) { return tarn::misc::XmlEscapeAnsi(text); }

}  // namespace

CProfile::CProfile(const std::wstring& name, const std::wstring& guid) : m_Name(name), m_GUID(guid) {}

// A variable that was never set reads as 0, the same as one stored as 0.
int CProfile::GetVariableValue(const std::string& name) const {
  auto it = m_Variables.find(name);
  return it == m_Variables.end() ? 0 : it->second;
}

std::wstring CProfile::GetSaveFileName() const {
  // A default-constructed profile has an empty GUID, so it also ends up here and gets an empty
  // file name.
  if (!IsSafeFileGuid(m_GUID)) {
    tarn::core::GetLog().LogFormat(tarn::core::Error, L"Profile \"%s\" has no GUID that can name a saved game", m_Name);
    return std::wstring();
  }
  return tarn::misc::AppendPath(g_ProfileManager::Instance().GetSavesFolder(), m_GUID + L".sav");
}

void CProfile::Load(const tarn::core::CSettingsGroup& element) {
  // Cleared so a second Load replaces these collections instead of merging into them; the scalar
  // fields are not reset.
  m_Variables.clear();
  m_ComicsSteps.clear();
  m_LevelSteps.clear();
  const std::wstring& guid = element.GetValue(L"guid");
  // An unsafe GUID is logged and an empty one is ignored silently; in both cases the GUID given at
  // construction stays.
  if (IsSafeFileGuid(guid)) {
    m_GUID = guid;
  } else if (!guid.empty()) {
    tarn::core::GetLog().LogFormat(tarn::core::Error, L"Profile \"%s\": GUID \"%s\" cannot name a file; a new one is used",
                                   m_Name, guid);
  }
  // An empty or missing step keeps the current one.
  if (!element.GetValue(L"step").empty()) m_Step = element.GetValue(L"step");
  element.ReadString(L"game_guid", m_GameGUID);
  ReadIntValue(element, L"points_count", m_PointsCount);
  ReadIntValue(element, L"hints_count", m_HintsCount);
  ReadIntValue(element, L"thermometer_points", m_ThermometerPoints);
  ReadIntValue(element, L"alpha_thermometer_points", m_AlphaThermometerPoints);
  ReadIntValue(element, L"step_type", m_StepType);
  ReadIntValue(element, L"level_state", m_LevelState);
  ReadIntValue(element, L"hints_use_count", m_HintsUseCount);
  ReadIntValue(element, L"hints_use_flag", m_HintsUseFlag);
  for (auto* child = element.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
    if (child->GetId() == L"var") {
      if (!child->IsValue(L"name")) ReportAssertion("child->IsValue(L\"name\")", "ProfileManager", 301);
      if (!child->IsValue(L"value")) ReportAssertion("child->IsValue(L\"value\")", "ProfileManager", 302);
      // A duplicate variable name keeps the last value read; a missing value reads as 0 through
      // GetIntValue.
      m_Variables[child->GetNarrowString(L"name")] = GetIntValue(*child, L"value");
    } else if (child->GetId() == L"step") {
      if (!child->IsValue(L"type")) ReportAssertion("child->IsValue(L\"type\")", "ProfileManager", 310);
      if (!child->IsValue(L"id")) ReportAssertion("child->IsValue(L\"id\")", "ProfileManager", 311);
      const std::wstring& type = child->GetValue(L"type");
      if (type != L"comics" && type != L"level") {
        ReportAssertion("type == L\"comics\" || type == L\"level\"", "ProfileManager", 314);
      }
      (type == L"comics" ? m_ComicsSteps : m_LevelSteps).insert(child->GetNarrowString(L"id"));
    }
  }
  m_AchievementsStats.Load(element.GetChild(L"ach_stats"));
}

void CProfile::Save(tarn::misc::CXmlElement& element) const {
  element.Attr("name", m_Name);
  element.Attr("guid", m_GUID);
  element.Attr("game_guid", m_GameGUID);
  element.Attr("step", m_Step);
  element.Attr("points_count", m_PointsCount);
  element.Attr("hints_count", m_HintsCount);
  element.Attr("thermometer_points", m_ThermometerPoints);
  element.Attr("alpha_thermometer_points", m_AlphaThermometerPoints);
  element.Attr("step_type", m_StepType);
  element.Attr("level_state", m_LevelState);
  element.Attr("hints_use_count", m_HintsUseCount);
  element.Attr("hints_use_flag", m_HintsUseFlag);
  for (const auto& [name, value] : m_Variables) {
    tarn::misc::CXmlElement var(element, "var");
    var.Attr("name", Identifier(name));
    var.Attr("value", value);
  }
  // Both sets are written as "step" elements, and the type is chosen by which set the id came
  // from. The sets are unordered, so their order in the file can vary between saves.
  for (const auto* set : {&m_ComicsSteps, &m_LevelSteps}) {
    for (const std::string& id : *set) {
      tarn::misc::CXmlElement step(element, "step");
      step.Attr("id", Identifier(id));
      step.Attr("type", set == &m_ComicsSteps ? "comics" : "level");
    }
  }
  tarn::misc::CXmlElement stats(element, "ach_stats");
  m_AchievementsStats.Save(stats);
}

}  // namespace game
