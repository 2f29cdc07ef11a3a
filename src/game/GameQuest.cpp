#include "game/GameQuest.h"

#include "core/Assertion.h"
#include "core/Settings.h"
#include "core/SubSystemLogClient.h"

namespace game {
namespace {

CGameQuest::LevelFactoryT& Factory() {
  static CGameQuest::LevelFactoryT factory;
  return factory;
}

}  // namespace

CGameQuest::CGameQuest() = default;
CGameQuest::~CGameQuest() = default;

void CGameQuest::SetLevelFactory(LevelFactoryT factory) { Factory() = std::move(factory); }

void CGameQuest::Load(const std::wstring& path) {
  m_Levels.clear();
  m_LevelCount = 0;
  m_Settings = std::make_unique<tarn::core::CSettings>();
  if (!m_Settings->LoadXml(path)) {
    tarn::core::ReportAssertion("loaded", "GameQuest", __LINE__);
    m_Settings = std::make_unique<tarn::core::CSettings>();  // nothing of a broken file is used
  }
  m_LevelCount = static_cast<int>(m_Settings->GetFirstChild().EnumChildren(L"level"));
  for (int i = 0; i < m_LevelCount; ++i) {
    std::unique_ptr<IQuestLevel> level = Factory() ? Factory()() : nullptr;
    if (!level) {
      tarn::core::GetLog().LogString(40, "CGameQuest::Load: no level type is known; the quest has no levels");
      m_Levels.clear();
      m_LevelCount = 0;
      return;
    }
    m_Levels.push_back(std::move(level));
  }
}

IQuestLevel* CGameQuest::GetLevelById(const std::wstring& id) {
  if (!m_Settings) Load();
  IQuestLevel* freeSlot = nullptr;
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
  freeSlot->Load(*group, false);
  return freeSlot;
}

}  // namespace game
