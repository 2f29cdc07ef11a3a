#pragma once
// The high-score table: records in descending order of score, ten when records are
// added, the position of the last record entered, kept in "records.xml".
#include <string>
#include <vector>

#include <loki/Singleton.h>

#include "corvane/LifeMark.h"

#include "misc/GenericIterator.h"

namespace tarn::core {
class CSettingsGroup;
}

namespace game {

class CProfile;

// A row of the table. Rows are rewritten and moved by every change of the table, so a
// script's handle to a row reads as gone once the table changes (life-marked).
struct RecordInfo : corvane::CLifeMarked {
  RecordInfo() = default;
  RecordInfo(std::wstring name, int score, std::wstring gameGuid)
      : Name(std::move(name)), Score(score), GameGUID(std::move(gameGuid)) {}
  // Script handles of this row read it as gone from now on.
  void EndScriptLife() { EndLife(); }

  std::wstring Name;
  int Score = 0;
  std::wstring GameGUID;
};

class CRecordTable {
 public:
  using RecordsT = std::vector<RecordInfo>;
  using RecordsIteratorT = tarn::misc::CGenericIterator<RecordsT>;
  static constexpr std::size_t kCapacity = 10;

  // constants: the group the default player name comes from; null means GetConstantsGroup().
  explicit CRecordTable(const tarn::core::CSettingsGroup* constants = nullptr);
  CRecordTable(const CRecordTable&) = delete;
  CRecordTable& operator=(const CRecordTable&) = delete;

  void SetSavesFolder(const std::wstring& folder);
  const std::wstring& GetSavesFolder() const { return m_SavesFolder; }
  void Load();
  // False when "records.xml" could not be written.
  bool Save() const;

  // The 1-based position of the profile's record, or -1 when nothing was entered.
  int AddRecord(const CProfile& profile, int score);
  int GetLastRecordPos() const { return m_LastRecordPos; }
  void Clear();
  RecordsIteratorT GetRecords() { return RecordsIteratorT(&m_Records); }
  const RecordsT& GetRecordList() const { return m_Records; }
  const std::wstring& GetDefaultPlayerName() const { return m_DefaultPlayerName; }

 private:
  std::wstring GetFilePath() const;
  // Before the rows change: the handles scripts keep of them go.
  void EndRowLives();

  int m_LastRecordPos = -1;
  RecordsT m_Records;
  std::wstring m_SavesFolder;
  std::wstring m_DefaultPlayerName;
  mutable bool m_FileUnreadable = false;
};

using g_RecordTable = Loki::SingletonHolder<CRecordTable>;

}  // namespace game
