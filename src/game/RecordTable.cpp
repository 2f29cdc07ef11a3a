#include "game/RecordTable.h"

#include <algorithm>

#include "app/SystemUtils.h"
#include "core/Settings.h"
#include "game/GameFunctions.h"
#include "game/Persistence.h"
#include "game/Profile.h"
#include "misc/FileUtils.h"
#include "misc/StringTable.h"
#include "misc/XmlElement.h"
#include "misc/XmlWriter.h"

namespace game {
namespace {

bool HigherScore(const RecordInfo& a, const RecordInfo& b) { return a.Score > b.Score; }

// The first record with a lower score, after every record of an equal score, found by
// bisection; a list read unsorted from a file gets whatever place the bisection finds.
std::size_t FindPlace(const CRecordTable::RecordsT& records, int score) {
  std::size_t low = 0;
  std::size_t high = records.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (score > records[middle].Score) {
      high = middle;
    } else {
      low = middle + 1;
    }
  }
  return low;
}

}  // namespace

CRecordTable::CRecordTable(const tarn::core::CSettingsGroup* constants) {
  const tarn::core::CSettingsGroup& group = constants ? *constants : GetConstantsGroup();
  if (auto* window = group.GetChildRef(L"records_window")) {
    const std::wstring& name = window->GetValue(L"def_player_name");
    const tarn::misc::CStringTable::CReferenceScope where(L"properties/constants.xml: records_window def_player_name");
    m_DefaultPlayerName = name.empty() ? L"Player" : tarn::misc::CStringTable::Instance().FormatByStringsID(name);
  }
}

void CRecordTable::SetSavesFolder(const std::wstring& folder) {
  m_SavesFolder = folder;
  EnsureFolder(folder);
}

std::wstring CRecordTable::GetFilePath() const { return tarn::misc::AppendPath(m_SavesFolder, L"records.xml"); }

void CRecordTable::Load() {
  const ReadingFile reading(GetFilePath());
  tarn::core::CSettings tree;
  m_FileUnreadable = LoadSettingsFile(tree, GetFilePath(), L"Records") == LoadResult::Unreadable;
  EndRowLives();
  m_Records.clear();
  const tarn::core::CSettingsGroup* root = tree.GetChildRef(L"Records");
  if (!root) {
    Clear();
    return;
  }
  ReadIntValue(*root, L"last_record_num", m_LastRecordPos);
  for (auto* child = root->GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
    if (child->GetId() != L"record") continue;
    RecordInfo& record = m_Records.emplace_back();
    child->ReadString(L"name", record.Name);
    ReadIntValue(*child, L"score", record.Score);
    child->ReadString(L"game_guid", record.GameGUID);
  }
  // Without a single record (other children are skipped) the table is as cleared: an
  // empty list would be saved as a file that loads as the cleared table next time.
  if (m_Records.empty()) Clear();
}

bool CRecordTable::Save() const {
  tarn::misc::CXmlWriter writer(true);
  {
    tarn::misc::CXmlElement root(writer, "Records");
    root.Attr("last_record_num", m_LastRecordPos);
    for (const RecordInfo& record : m_Records) {
      tarn::misc::CXmlElement element(root, "record");
      element.Attr("name", record.Name);
      element.Attr("score", record.Score);
      element.Attr("game_guid", record.GameGUID);
    }
  }
  const std::wstring path = GetFilePath();
  const bool saved = SaveDocument(writer, path, m_FileUnreadable);
  if (saved) tarn::core::SetNamedFullAccess(path, false);
  return saved;
}

int CRecordTable::AddRecord(const CProfile& profile, int score) {
  const std::wstring& game = profile.GetGameGUID();
  auto own = std::find_if(m_Records.begin(), m_Records.end(), [&](const RecordInfo& record) {
    return record.GameGUID == game && record.Score <= score;
  });
  if (own != m_Records.end()) {
    EndRowLives();
    own->Score = score;
    own->Name = profile.GetName();
    std::stable_sort(m_Records.begin(), m_Records.end(), HigherScore);
    auto first = std::find_if(m_Records.begin(), m_Records.end(),
                              [&](const RecordInfo& record) { return record.GameGUID == game; });
    m_LastRecordPos = static_cast<int>(first - m_Records.begin()) + 1;
    return m_LastRecordPos;
  }
  const std::size_t index = FindPlace(m_Records, score);
  // A place beyond the capacity (in an over-long table read from a file) would be cut
  // off again at once: nothing is entered.
  if (index == m_Records.size() || index >= kCapacity) return -1;
  EndRowLives();
  m_Records.insert(m_Records.begin() + static_cast<std::ptrdiff_t>(index), RecordInfo{profile.GetName(), score, game});
  m_Records.resize(kCapacity);
  m_LastRecordPos = static_cast<int>(index) + 1;
  return m_LastRecordPos;
}

void CRecordTable::EndRowLives() {
  for (RecordInfo& record : m_Records) record.EndScriptLife();
}

void CRecordTable::Clear() {
  EndRowLives();
  m_Records.assign(kCapacity, RecordInfo{m_DefaultPlayerName, 0, std::wstring()});
  m_LastRecordPos = -1;
}

}  // namespace game
