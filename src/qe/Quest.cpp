/*
 * Keeps the quest's levels as a list of shared pointers. Load rebuilds the list from each "level"
 * element of the description, Save writes it under a "Quest" root, and lookups and edits work on
 * the same list.
 */
#include "qe/Quest.h"

#include "core/Settings.h"
#include "misc/XmlElement.h"
#include "misc/XmlWriter.h"
#include "qe/QuestXml.h"

namespace qe {

void CQuest::RemoveLevel(CLevel& level) { RemoveAll(m_Levels, level); }

void CQuest::InsertLevel(boost::intrusive_ptr<CLevel> level, CLevel* after) {
  if (level) InsertAfter(m_Levels, std::move(level), after);
}

bool CQuest::Load(const std::wstring& path) {
  tarn::core::CSettings tree;
  if (!tree.LoadXml(path)) return false;
  const CQuestFileScope file(path);
  m_Levels.clear();
  for (const tarn::core::CSettingsGroup* element = tree.GetChildRef(L"level", true); element;
       element = element->GetNextSiblingRef()) {
    boost::intrusive_ptr<CLevel> level(new CLevel());
    level->Load(element, false);
    m_Levels.push_back(std::move(level));
  }
  return true;
}

bool CQuest::Save(const std::wstring& path) const {
  tarn::misc::CXmlWriter writer(true);
  {
    // root goes out of scope at the end of this block, before SaveToFile runs.
    tarn::misc::CXmlElement root(writer, "Quest");
    for (const auto& level : m_Levels) level->Save(root, false);
  }
  return writer.SaveToFile(path);
}

CLevel* CQuest::GetLevelById(const std::wstring& id) const {
  for (const auto& level : m_Levels)
    if (level->GetId() == id) return level.get();
  return nullptr;
}

void CQuest::UpdateLinks() {
  for (const auto& level : m_Levels) level->UpdateLinks();
}

}  // namespace qe
