#pragma once
// The statistics of one profile that the achievement scripts keep: clicks, finds and times,
// and the levels played on the easy and the hard setting.
#include <string>
#include <unordered_set>

namespace tarn::core {
class CSettingsGroup;
}
namespace tarn::misc {
class CXmlElement;
}

namespace game {

class CProfileAchievementsStats {
 public:
  int RightClicksInSuccess = 0;
  int HogObjectsFoundInSuccess = 0;
  int GameTime = 0;
  int HogTime = 0;

  void AddEasyLevel(const std::wstring& levelId) { m_EasyLevels.insert(levelId); }
  void AddHardLevel(const std::wstring& levelId) { m_HardLevels.insert(levelId); }
  int EnumEasyLevels() const { return static_cast<int>(m_EasyLevels.size()); }
  int EnumHardLevels() const { return static_cast<int>(m_HardLevels.size()); }

  void Load(const tarn::core::CSettingsGroup& achStats);
  void Save(tarn::misc::CXmlElement& achStats) const;

 private:
  std::unordered_set<std::wstring> m_EasyLevels;
  std::unordered_set<std::wstring> m_HardLevels;
};

}  // namespace game
