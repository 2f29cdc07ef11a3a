#include "misc/StringTable.h"

#include <tinyxml.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <fstream>
#include <iterator>

#include "log/Format.h"
#include "log/SubSystemLogClient.h"
#include "misc/FileUtils.h"
#include "misc/LocalString.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace tarn::misc {
namespace {

constexpr unsigned kPollInterval = 10000;

// What the texts being resolved on this thread belong to (see CReferenceScope).
thread_local std::wstring t_ReferenceWhere;
constexpr std::size_t kUtf8MaxSequence = 4;

// Adds a decimal digit to a number unless that would overflow an int.
bool AppendDecimalDigit(int& number, int digit) {
  if (number > (INT_MAX - digit) / 10) return false;
  number = number * 10 + digit;
  return true;
}

// atoi, except that a digit that would overflow ends the number.
int ParseInt(const char* text) {
  while (std::isspace(static_cast<unsigned char>(*text))) ++text;
  const bool negative = *text == '-';
  if (*text == '-' || *text == '+') ++text;
  int magnitude = 0;
  for (; *text >= '0' && *text <= '9'; ++text) {
    if (!AppendDecimalDigit(magnitude, *text - '0')) break;
  }
  return negative ? -magnitude : magnitude;
}

// Line ends become "\n", as when the XML library reads a file itself.
std::string NormalizeLineEnds(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r') {
      out += bytes[i];
      continue;
    }
    out += '\n';
    if (i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
  }
  return out;
}

// The line of the first byte that is no UTF-8 (where the conversion put U+FFFD in its place),
// 0 when every byte is.
int LineOfFirstNonUtf8Byte(const std::string& bytes, const std::string& converted) {
  const auto [at, convertedAt] = std::mismatch(bytes.begin(), bytes.end(), converted.begin(), converted.end());
  if (at == bytes.end() && convertedAt == converted.end()) return 0;
  const std::string before = NormalizeLineEnds(std::string(bytes.begin(), at));
  return 1 + static_cast<int>(std::count(before.begin(), before.end(), '\n'));
}

bool ReadFile(const std::wstring& path, std::string& bytes) {
  std::ifstream in(platform::ToOsPath(path), std::ios::binary);
  if (!in) return false;
  // The stream throws when the read itself fails, as it does on a folder.
  try {
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  } catch (const std::ios_base::failure&) {
    return false;
  }
  return !in.bad();
}

// An entry holds one plain text under an id. Text the table cannot take is said: an entry
// without an id, and what follows the first markup or comment in an entry (an entry that
// begins with one is left out whole).
void ReportLostText(const std::wstring& path, const TiXmlElement& entry, const TiXmlText* text) {
  const char* id = entry.Attribute("id");
  const TiXmlNode* cut = text ? text->NextSibling() : entry.FirstChild();
  if (!id) {
    if (entry.FirstChild())
      GetLog().LogFormat(core::Warning, L"%s: line %i: <string> has no id: it is left out", platform::ToLogPath(path),
                         entry.Row());
  } else if (text && cut) {
    GetLog().LogFormat(core::Warning,
                       L"%s: line %i: <string id=\"%S\"> holds markup or a comment: only the text before it is used",
                       platform::ToLogPath(path), cut->Row(), id);
  } else if (cut) {
    GetLog().LogFormat(core::Warning,
                       L"%s: line %i: <string id=\"%S\"> begins with markup or a comment, not its text: it is left out",
                       platform::ToLogPath(path), entry.Row(), id);
  }
}

}  // namespace

CStringTable::CStringTable(const platform::IClock& clock)
    : m_Watcher(false, kPollInterval, clock, CFileWatcher::kThreadPeriod) {
  // Texts keep their blanks and line breaks exactly as written.
  TiXmlBase::SetCondenseWhiteSpace(false);
}

CStringTable& CStringTable::Instance() {
  static CStringTable table;
  return table;
}

bool CStringTable::Load(const std::wstring& path) {
  std::string bytes;
  if (!ReadFile(path, bytes)) {
    // A game may have no string table of its own; one that is there and cannot be read is an error.
    if (CheckExistPath(path)) {
      GetLog().LogFormat(core::Error, L"Cannot read strings file \"%s\"", platform::ToLogPath(path));
    } else {
      GetLog().LogFormat(core::Info, L"There is no strings file \"%s\"", platform::ToLogPath(path));
    }
    return false;
  }
  // The XML library steps over a whole UTF-8 sequence at once, even past the terminating
  // NUL when the text ends in a lead byte; enough NULs for the longest sequence keep it
  // inside the buffer.
  // A byte that is no UTF-8 (a file saved in another code page) reads as U+FFFD: left as it
  // is, the XML library would take it for the start of a sequence, swallow the bytes after it
  // and refuse the whole file.
  const std::string converted = platform::WideToUtf8(platform::Utf8ToWide(bytes));
  if (const int line = LineOfFirstNonUtf8Byte(bytes, converted))
    GetLog().LogFormat(core::Warning,
                       L"%s: line %i: a byte here is no UTF-8 and shows as a replacement character: the file is "
                       L"probably saved in another code page; save it as UTF-8",
                       platform::ToLogPath(path), line);
  const std::string text = NormalizeLineEnds(converted) + std::string(kUtf8MaxSequence, '\0');
  TiXmlDocument document;
  // UTF-8 also without a declaration that says so: a character reference such as "&#233;"
  // then gives that character, as the text written in the file does.
  document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
  const TiXmlElement* root = document.RootElement();
  if (document.Error() || !root) {
    GetLog().LogFormat(core::Error, L"Cannot parse strings file \"%s\": %S", platform::ToLogPath(path),
                       document.Error() ? document.ErrorDesc() : "no root element");
    return false;
  }
  std::unordered_map<int, std::wstring> table;
  std::unordered_map<int, int> rows;  // the line of each id, for a second string with it
  for (const TiXmlElement* entry = root->FirstChildElement("string"); entry;
       entry = entry->NextSiblingElement("string")) {
    const char* id = entry->Attribute("id");
    const TiXmlNode* first = entry->FirstChild();
    const TiXmlText* text = first ? first->ToText() : nullptr;
    ReportLostText(path, *entry, text);
    if (!id || !text) continue;
    const int number = ParseInt(id);
    const auto [row, added] = rows.emplace(number, entry->Row());
    if (!added)
      GetLog().LogFormat(core::Warning, L"%s: line %i: <string id=\"%S\"> repeats the id of line %i; the later text is used",
                         platform::ToLogPath(path), entry->Row(), id, row->second);
    table[number] = platform::Utf8ToWide(text->Value());
  }
  m_Table = std::move(table);
  m_LoadedFileName = path;
  return true;
}

void CStringTable::SetFileName(const std::wstring& path) {
  m_Watcher.ClearWatches(true);
  m_FileName = path;
  if (Load(path)) {
    m_Watcher.WatchFile(path, 0);
  } else if (!m_LoadedFileName.empty() && m_LoadedFileName != path) {
    GetLog().LogFormat(core::Warning, L"The strings file \"%s\" was not read: the texts stay those of \"%s\"",
                       platform::ToLogPath(path), platform::ToLogPath(m_LoadedFileName));
    // The entries are those the texts were resolved against, whose missing ones were said then.
    m_ReportMissing = false;
  }
  ResolveLocalStrings();
  m_ReportMissing = true;
}

void CStringTable::CheckChanges() {
  if (!m_Watcher.IsFilesChanged()) return;
  m_Watcher.ResetChanges();
  if (Load(m_FileName)) m_Watcher.WatchFile(m_FileName, 0);
  ResolveLocalStrings();
}

void CStringTable::ResolveLocalStrings() {
  for (CLocalString* text : m_LocalStrings) text->Resolve();
}

std::wstring CStringTable::GetString(int id) const {
  const auto found = m_Table.find(id);
  if (found != m_Table.end()) return found->second;
  return FormatW(L"String \"$%i\" has not found!", id);
}

void CStringTable::AppendEntry(std::wstring& out, int id) const {
  const auto found = m_Table.find(id);
  if (found != m_Table.end()) {
    out += found->second;
    return;
  }
  ReportMissing(id);
}

// Texts made before the strings file is set are resolved again when it is, so only a
// reference that the file itself lacks is a mistake. The line names the file whose texts the
// table holds, which is not the one last set when that one could not be read.
void CStringTable::ReportMissing(int id) const {
  if (m_FileName.empty() || !m_ReportMissing) return;
  const std::wstring& file = m_LoadedFileName.empty() ? m_FileName : m_LoadedFileName;
  const std::wstring& where = t_ReferenceWhere;
  const std::wstring line =
      FormatW(L"%s%s\"$%i\" names no string of \"%s\": it shows nothing (\"$$\" writes a \"$\")", where,
              where.empty() ? L"" : L": ", id, platform::ToLogPath(file));
  std::lock_guard<std::mutex> lock(m_ReportedLock);
  if (m_Reported.insert(line).second) GetLog().LogString(core::Warning, line);
}

CStringTable::CReferenceScope::CReferenceScope(std::wstring where) : m_Outer(std::move(t_ReferenceWhere)) {
  t_ReferenceWhere = std::move(where);
}

CStringTable::CReferenceScope::~CReferenceScope() { t_ReferenceWhere = std::move(m_Outer); }

std::wstring CStringTable::Literal(const std::wstring& text) {
  std::wstring literal;
  literal.reserve(text.size());
  for (const wchar_t c : text) {
    literal += c;
    if (c == L'$') literal += L'$';
  }
  return literal;
}

std::wstring CStringTable::FormatByStringsID(const std::wstring& text) const {
  std::wstring out;
  out.reserve(text.size());
  bool inReference = false;
  int id = 0;
  for (std::size_t i = 0; i < text.size();) {
    const wchar_t c = text[i];
    if (inReference) {
      if (c >= L'0' && c <= L'9' && AppendDecimalDigit(id, c - L'0')) {
        ++i;
        continue;
      }
      // The character after the digits is processed again outside the reference.
      AppendEntry(out, id);
      inReference = false;
      continue;
    }
    if (c == L'$' && i + 1 < text.size() && text[i + 1] == L'$') {
      out += L'$';
      i += 2;
      continue;
    }
    if (c == L'$') {
      inReference = true;
      id = 0;
    } else {
      out += c;
    }
    ++i;
  }
  if (inReference) AppendEntry(out, id);
  return out;
}

}  // namespace tarn::misc
