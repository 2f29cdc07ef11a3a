#pragma once
// The game's quest description: the settings tree of "properties/quest.xml" and its levels,
// each built from the file on first request.
#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "qe/Level.h"

namespace tarn::core {
class CSettings;
}

namespace game {

class CGameQuest {
 public:
  CGameQuest();
  ~CGameQuest();
  CGameQuest(const CGameQuest&) = delete;
  CGameQuest& operator=(const CGameQuest&) = delete;

  // Frees everything, reads the file and makes one empty level slot per "level" element.
  void Load(const std::wstring& path = L"properties/quest.xml");
  // The level of that id, loaded from the file on first request; null when the file has no
  // such level or every slot is taken.
  qe::CLevel* GetLevelById(const std::wstring& id);

  int GetLevelCount() const { return m_LevelCount; }
  const std::wstring& GetPath() const { return m_Path; }
  const tarn::core::CSettings* GetSettings() const { return m_Settings.get(); }

 private:
  void WarnOfStrayLevels() const;

  std::unique_ptr<tarn::core::CSettings> m_Settings;
  std::wstring m_Path;  // the file m_Settings was read from, for the loaders' log lines
  std::vector<boost::intrusive_ptr<qe::CLevel>> m_Levels;
  std::size_t m_LoadedCount = 0;  // the levels built so far, at the front of m_Levels
  int m_LevelCount = 0;
};

}  // namespace game
