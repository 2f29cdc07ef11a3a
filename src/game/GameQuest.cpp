#include "game/GameQuest.h"

#include <set>

#include "core/Settings.h"
#include "log/Assertion.h"
#include "log/LogLevel.h"
#include "log/SubSystemLogClient.h"
#include "misc/FileUtils.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "qe/QuestXml.h"

namespace game {

CGameQuest::CGameQuest() = default;
CGameQuest::~CGameQuest() = default;

void CGameQuest::Load(const std::wstring& path) {
  m_Path = path;
  m_Levels.clear();
  m_LoadedCount = 0;
  m_LevelCount = 0;
  m_Settings = std::make_unique<tarn::core::CSettings>();
  // A missing quest file is logged by the loader; only a broken one is a fault of the game.
  if (!m_Settings->LoadXml(path)) {
    if (tarn::misc::CheckExistPath(path)) tarn::core::ReportAssertion("loaded", "GameQuest", __LINE__);
    m_Settings = std::make_unique<tarn::core::CSettings>();  // nothing of a broken file is used
  }
  m_LevelCount = static_cast<int>(m_Settings->GetFirstChild().EnumChildren(L"level"));
  for (int i = 0; i < m_LevelCount; ++i) m_Levels.emplace_back(new qe::CLevel());
  WarnOfStrayLevels();
}

// Levels are looked up by id among the root's level elements: any other element, and a second
// level with an id, is never found.
void CGameQuest::WarnOfStrayLevels() const {
  const std::string file = tarn::platform::WideToUtf8(tarn::platform::ToLogPath(m_Path));
  std::set<std::wstring> seen;
  for (const tarn::core::CSettingsGroup* child = m_Settings->GetFirstChild().GetFirstChildRef(); child;
       child = child->GetNextSiblingRef()) {
    const std::wstring& id = child->GetValue(L"id");
    if (child->GetId() != L"level")
      tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning, L"%S: <%s id=\"%s\"> is no level; it is left out",
                                     file, child->GetId(), id);
    else if (!seen.insert(id).second)
      tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning,
                                     L"%S: more than one <level> has the id \"%s\"; GetLevelById finds only the first",
                                     file, id);
  }
}

qe::CLevel* CGameQuest::GetLevelById(const std::wstring& id) {
  if (!m_Settings) Load();
  // The loaded levels are counted rather than told by their ids: a level of the file may have an
  // empty id, and its slot must not be taken for a free one and loaded into again.
  for (std::size_t i = 0; i < m_LoadedCount; ++i)
    if (m_Levels[i]->GetId() == id) return m_Levels[i].get();
  const tarn::core::CSettingsGroup* group = m_Settings->GetFirstChild().GetChildByAttributeRef(L"level", L"id", id);
  if (!group) return nullptr;
  if (m_LoadedCount == m_Levels.size()) {
    tarn::core::ReportAssertion("false", "GameQuest", __LINE__);
    return nullptr;
  }
  qe::CLevel* slot = m_Levels[m_LoadedCount++].get();
  const qe::CQuestFileScope file(m_Path);
  slot->Load(group, false);
  return slot;
}

}  // namespace game
