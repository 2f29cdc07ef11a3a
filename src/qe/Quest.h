#pragma once
// The root of the quest model: the levels of the quest description file.
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "misc/GenericIterator.h"
#include "qe/Level.h"
#include "qe/TreeNode.h"

namespace qe {

class CQuest : public CTreeNode {
 public:
  using LevelsT = std::vector<boost::intrusive_ptr<CLevel>>;
  static constexpr const wchar_t* kQuestFile = L"properties/quest.xml";

  CQuest() = default;
  // Shares the levels.
  CQuest(const CQuest&) = default;
  CQuest& operator=(const CQuest&) = delete;

  virtual void RemoveLevel(CLevel& level);
  virtual void InsertLevel(boost::intrusive_ptr<CLevel> level, CLevel* after);

  // Replaces the levels with those of the quest description file. A file that cannot be
  // read is logged by the settings loader and leaves the levels as they were.
  bool Load() { return Load(kQuestFile); }
  bool Load(const std::wstring& path);
  // Writes every level, lite mode off; false (logged by the writer) when the file
  // cannot be written.
  bool Save(const std::wstring& path) const;

  CLevel* GetLevelById(const std::wstring& id) const;
  unsigned EnumLevels() const { return static_cast<unsigned>(m_Levels.size()); }
  tarn::misc::CGenericIterator<LevelsT> GetLevels() { return tarn::misc::CGenericIterator<LevelsT>(&m_Levels); }
  tarn::misc::CConstGenericIterator<LevelsT> GetLevels() const {
    return tarn::misc::CConstGenericIterator<LevelsT>(&m_Levels);
  }
  const LevelsT& GetLevelList() const { return m_Levels; }
  void UpdateLinks();

 private:
  LevelsT m_Levels;
};

}  // namespace qe
