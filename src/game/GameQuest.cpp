#include "game/GameQuest.h"

#include "core/Assertion.h"
#include "core/Settings.h"
#include "misc/FileUtils.h"
#include "qe/QuestXml.h"

namespace game {

CGameQuest::CGameQuest() = default;
CGameQuest::~CGameQuest() = default;

void CGameQuest::Load(const std::wstring& path) {
  m_Path = path;
  m_Levels.clear();
  m_LevelCount = 0;
  m_Settings = std::make_unique<tarn::core::CSettings>();
  // A missing quest file is logged by the loader; only a broken one is a fault of the game.
  if (!m_Settings->LoadXml(path)) {
    if (tarn::misc::CheckExistPath(path)) tarn::core::ReportAssertion("loaded", "GameQuest", __LINE__);
    m_Settings = std::make_unique<tarn::core::CSettings>();  // nothing of a broken file is used
  }
  m_LevelCount = static_cast<int>(m_Settings->GetFirstChild().EnumChildren(L"level"));
  for (int i = 0; i < m_LevelCount; ++i) m_Levels.emplace_back(new qe::CLevel());
}

qe::CLevel* CGameQuest::GetLevelById(const std::wstring& id) {
  if (!m_Settings) Load();
  qe::CLevel* freeSlot = nullptr;
  for (const auto& level : m_Levels) {
    if (level->GetId().empty()) {
      freeSlot = level.get();
      break;
    }
    if (level->GetId() == id) return level.get();
  }
  const tarn::core::CSettingsGroup* group = m_Settings->GetFirstChild().GetChildByAttributeRef(L"level", L"id", id);
  if (!group) return nullptr;
  if (!freeSlot) {
    tarn::core::ReportAssertion("false", "GameQuest", __LINE__);
    return nullptr;
  }
  const qe::CQuestFileScope file(m_Path);
  freeSlot->Load(group, false);
  return freeSlot;
}

}  // namespace game
