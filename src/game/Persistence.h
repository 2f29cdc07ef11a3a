#pragma once
// What the game's save files share: reading their values safely, naming files after
// profile GUIDs, and loading and replacing whole files without losing unreadable ones.
#include <string>
#include <string_view>

#include "log/Assertion.h"

namespace tarn::core {
class CSettings;
class CSettingsGroup;
}
namespace tarn::misc {
class CXmlWriter;
}

namespace game {

using tarn::core::ReportAssertion;

// A decimal integer with an optional sign; values beyond int saturate. False, with out
// unchanged, for an empty text or one that is not a number.
bool ParseInt(std::wstring_view text, int& out);
// A decimal floating-point number; false, with out unchanged, for anything else.
bool ParseFloat(std::wstring_view text, float& out);
// While one lives, the log lines of ReadIntValue and ReadFloatValue name this file; they
// nest, the innermost naming the file.
class ReadingFile {
 public:
  explicit ReadingFile(std::wstring path);
  ~ReadingFile();
  ReadingFile(const ReadingFile&) = delete;
  ReadingFile& operator=(const ReadingFile&) = delete;
  const std::wstring& Path() const { return m_Path; }

 private:
  std::wstring m_Path;
  const ReadingFile* m_Outer;
};

// The named value converted; the target stays as it was when the value is missing, and
// also (with a log line naming the file, the element and its id) when it is not a number.
// An empty text reads as 0.
void ReadIntValue(const tarn::core::CSettingsGroup& group, std::wstring_view name, int& target);
void ReadFloatValue(const tarn::core::CSettingsGroup& group, std::wstring_view name, float& target);
int GetIntValue(const tarn::core::CSettingsGroup& group, std::wstring_view name);

// Whether a GUID may name a file in the saves folder: 1 to 64 characters, letters,
// digits, '-', '_', '{' and '}' only, so it can never reach outside the folder.
bool IsSafeFileGuid(std::wstring_view guid);

// Creates the folder with all missing parents when it does not exist.
void EnsureFolder(const std::wstring& folder);

enum class LoadResult { Missing, Loaded, Unreadable };
// Reads the file into tree. A file that exists but cannot be parsed, whose root element
// is not rootId, or that is read only in part (the reader read around damaged markup), is
// unreadable and logged; what was read stays in tree.
LoadResult LoadSettingsFile(tarn::core::CSettings& tree, const std::wstring& path, std::wstring_view rootId);

// Writes the document over path. When the file there could not be read
// (unreadable is set), it is also kept as a free "<name>.bad", "<name>.bad2", ... once
// the new file is written; unreadable is then cleared. False when either fails, and a
// failed write leaves the unreadable file where it was.
bool SaveDocument(const tarn::misc::CXmlWriter& writer, const std::wstring& path, bool& unreadable);

}  // namespace game#include "log/Assertion.h"

