#pragma once
// The game's quest description: the settings tree of "properties/quest.xml" and its levels,
// each built from the file on first request. The level type comes from the quest engine
// through a factory, so that this class does not depend on it.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tarn::core {
class CSettings;
class CSettingsGroup;
}

namespace game {

// What the game quest needs of a level.
class IQuestLevel {
 public:
  virtual ~IQuestLevel() = default;
  // Empty for a slot that holds no level yet.
  virtual const std::wstring& GetId() const = 0;
  virtual void Load(const tarn::core::CSettingsGroup& group, bool lite) = 0;
};

class CGameQuest {
 public:
  using LevelFactoryT = std::function<std::unique_ptr<IQuestLevel>()>;

  CGameQuest();
  ~CGameQuest();
  CGameQuest(const CGameQuest&) = delete;
  CGameQuest& operator=(const CGameQuest&) = delete;

  // The maker of default-constructed levels for every game quest (null: none can be made).
  static void SetLevelFactory(LevelFactoryT factory);

  // Frees everything, reads the file and makes one empty level slot per "level" element.
  void Load(const std::wstring& path = L"properties/quest.xml");
  // The level of that id, loaded from the file on first request; null when the file has no
  // such level or every slot is taken.
  IQuestLevel* GetLevelById(const std::wstring& id);

  int GetLevelCount() const { return m_LevelCount; }
  const tarn::core::CSettings* GetSettings() const { return m_Settings.get(); }

 private:
  std::unique_ptr<tarn::core::CSettings> m_Settings;
  std::vector<std::unique_ptr<IQuestLevel>> m_Levels;
  int m_LevelCount = 0;
};

}  // namespace game
