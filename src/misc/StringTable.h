#pragma once
// The numbered, localised texts of the program, read from one XML strings file. Other
// texts refer to an entry with "$" and its decimal id; "$$" stands for one "$".
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "misc/FileWatcher.h"
#include "platform/Clock.h"

namespace tarn::misc {

class CLocalString;

class CStringTable {
 public:
  // The clock drives the polling of the strings file.
  explicit CStringTable(const platform::IClock& clock = platform::SteadyClock());
  CStringTable(const CStringTable&) = delete;
  CStringTable& operator=(const CStringTable&) = delete;

  // The process-wide table, made on first use; local strings follow its reloads.
  static CStringTable& Instance();

  // Loads the file, watches it, and resolves every live local string again. A file that
  // cannot be read keeps the entries of the one read before, and a warning says so.
  void SetFileName(const std::wstring& path);
  // Reloads the file when the watcher saw it change.
  void CheckChanges();
  // Reads the file; on failure the table keeps its entries.
  bool Load(const std::wstring& path);

  // The entry, or a "has not found" text naming the id.
  std::wstring GetString(int id) const;
  // The text with every reference replaced by its entry; references to missing
  // entries vanish, and once the strings file is set each missing id is logged once.
  std::wstring FormatByStringsID(const std::wstring& text) const;
  // The text that FormatByStringsID turns into text itself, each "$" doubled: for handing a
  // text that is resolved already to what resolves the texts it gets.
  static std::wstring Literal(const std::wstring& text);

  // While one lives on a thread, a missing entry that a text of that thread refers to is
  // logged after `where` (`properties/quest.xml: object "ball" hint`), so that the line
  // names what refers to it; each such line is logged once.
  class CReferenceScope {
   public:
    explicit CReferenceScope(std::wstring where);
    ~CReferenceScope();
    CReferenceScope(const CReferenceScope&) = delete;
    CReferenceScope& operator=(const CReferenceScope&) = delete;

   private:
    std::wstring m_Outer;
  };

 private:
  friend class CLocalString;
  void Register(CLocalString* text) { m_LocalStrings.insert(text); }
  void Unregister(CLocalString* text) { m_LocalStrings.erase(text); }
  void ResolveLocalStrings();
  void AppendEntry(std::wstring& out, int id) const;
  void ReportMissing(int id) const;

  std::unordered_map<int, std::wstring> m_Table;
  std::wstring m_FileName;
  std::wstring m_LoadedFileName;  // the file whose entries the table holds
  std::unordered_set<CLocalString*> m_LocalStrings;
  CFileWatcher m_Watcher;
  mutable std::mutex m_ReportedLock;
  mutable std::unordered_set<std::wstring> m_Reported;
  bool m_ReportMissing = true;  // false while texts are resolved again against unchanged entries
};

}  // namespace tarn::misc
