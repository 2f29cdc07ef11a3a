#pragma once
// One player profile: name, GUID, position in the game, script variables, unlocked
// steps and the statistics that the achievement scripts keep.
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "corvane/LifeMark.h"
#include "game/ProfileAchievementsStats.h"

namespace tarn::core {
class CSettingsGroup;
}
namespace tarn::misc {
class CXmlElement;
}

namespace game {

// Profiles are freed by DeleteProfile and Load: script handles are life-marked.
class CProfile : public corvane::CLifeMarked {
 public:
  // The meanings the game scripts give to the step type and the level state.
  enum GameStepType : int { GameStepTypeLevel = 0, GameStepTypeComics = 1 };
  enum LevelStateType : int { LevelStateTypeNew = 0, LevelStateTypeInGame = 1, LevelStateTypeFinished = 2 };

  // Empty name and GUIDs, as scripts construct it.
  CProfile() = default;
  CProfile(const std::wstring& name, const std::wstring& guid);

  const std::wstring& GetName() const { return m_Name; }
  void SetName(const std::wstring& name) { m_Name = name; }
  const std::wstring& GetGUID() const { return m_GUID; }
  const std::wstring& GetGameGUID() const { return m_GameGUID; }
  void SetGameGUID(const std::wstring& guid) { m_GameGUID = guid; }
  const std::wstring& GetStep() const { return m_Step; }
  void SetStep(const std::wstring& step) { m_Step = step; }
  int GetStepType() const { return m_StepType; }
  void SetStepType(int value) { m_StepType = value; }
  int GetPointsCount() const { return m_PointsCount; }
  void SetPointsCount(int value) { m_PointsCount = value; }
  int GetHintsCount() const { return m_HintsCount; }
  void SetHintsCount(int value) { m_HintsCount = value; }
  int GetThermometerPoints() const { return m_ThermometerPoints; }
  void SetThermometerPoints(int value) { m_ThermometerPoints = value; }
  int GetAlphaThermometerPoints() const { return m_AlphaThermometerPoints; }
  void SetAlphaThermometerPoints(int value) { m_AlphaThermometerPoints = value; }
  int GetLevelState() const { return m_LevelState; }
  void SetLevelState(int value) { m_LevelState = value; }
  int GetHintsUseCount() const { return m_HintsUseCount; }
  void SetHintsUseCount(int value) { m_HintsUseCount = value; }
  int GetHintsUseFlag() const { return m_HintsUseFlag; }
  void SetHintsUseFlag(int value) { m_HintsUseFlag = value; }

  void SetVariableValue(const std::string& name, int value) { m_Variables[name] = value; }
  int GetVariableValue(const std::string& name) const;

  void SetComicsStepAvailable(const std::string& id) { m_ComicsSteps.insert(id); }
  void SetLevelStepAvailable(const std::string& id) { m_LevelSteps.insert(id); }
  bool IsComicsStepAvailable(const std::string& id) const { return m_ComicsSteps.count(id) != 0; }
  bool IsLevelStepAvailable(const std::string& id) const { return m_LevelSteps.count(id) != 0; }

  // The saves folder joined with GUID + ".sav"; empty (with a log line) when the GUID
  // cannot name a file there.
  std::wstring GetSaveFileName() const;
  CProfileAchievementsStats& GetAchievementsStats() { return m_AchievementsStats; }
  const CProfileAchievementsStats& GetAchievementsStats() const { return m_AchievementsStats; }

  void Load(const tarn::core::CSettingsGroup& profileElement);
  void Save(tarn::misc::CXmlElement& profileElement) const;

 private:
  std::wstring m_Name;
  std::wstring m_GUID;
  std::wstring m_GameGUID;
  std::wstring m_Step;
  int m_StepType = -1;
  int m_PointsCount = 0;
  int m_HintsCount = 0;
  int m_ThermometerPoints = 0;
  int m_AlphaThermometerPoints = 0;
  int m_LevelState = 0;
  int m_HintsUseCount = 0;
  int m_HintsUseFlag = 0;
  std::unordered_map<std::string, int> m_Variables;
  std::unordered_set<std::string> m_ComicsSteps;
  std::unordered_set<std::string> m_LevelSteps;
  CProfileAchievementsStats m_AchievementsStats;
};

}  // namespace game
