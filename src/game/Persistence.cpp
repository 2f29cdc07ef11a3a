/*
 * Reads and writes the values of the game's XML save files. ParseInt and ParseFloat convert text
 * to numbers; ReadIntValue and ReadFloatValue wrap them and log a bad value through LogBadNumber,
 * which names the file of the innermost live ReadingFile on this thread. LoadSettingsFile reports
 * a damaged file as Unreadable. Callers keep that flag and pass it to SaveDocument, which first
 * keeps the damaged file under a free ".bad" name and clears the flag once the new document is
 * written.
 */
#include "game/Persistence.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <system_error>

#include "core/Settings.h"
#include "log/SubSystemLogClient.h"
#include "misc/XmlWriter.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace game {
namespace fs = std::filesystem;
namespace {

// Numbers are plain ASCII; anything else makes the text no number.
bool ToAscii(std::wstring_view text, std::string& out) {
  // Cleared first so a rejected text leaves no partial copy; a NUL or any character above 0x7F
  // rejects the whole text.
  out.clear();
  for (wchar_t c : text) {
    if (c <= 0 || c > 0x7F) return false;
    out += static_cast<char>(c);
  }
  return true;
}

// The innermost live ReadingFile on this thread, or null. Each constructor pushes itself and each
// destructor restores the one it replaced, so instances must end in reverse order, as scoped
// locals do.
thread_local const ReadingFile* g_ReadingFile = nullptr;

// "FILE: <ELEMENT id="ID">: the value NAME="TEXT" is not a number; ignored" (the element's name
// when it has no id), without the parts that are unknown.
void LogBadNumber(const tarn::core::CSettingsGroup& group, std::wstring_view name, std::wstring_view text) {
  std::wstring where;
  if (g_ReadingFile) where = tarn::platform::ToLogPath(g_ReadingFile->Path()) + L": ";
  where += L"<" + group.GetId();
  // The id is preferred to the name, but a key that is itself the bad value is skipped. For a bad
  // id="x1" the element is shown by its name instead, or by its tag alone.
  for (const wchar_t* key : {L"id", L"name"}) {
    if (group.IsValue(key) && name != key) {
      where += L" " + std::wstring(key) + L"=\"" + group.GetValue(key) + L"\"";
      break;
    }
  }
  where += L">";
  tarn::core::GetLog().LogFormat(tarn::core::Warning, L"%s: the value %s=\"%s\" is not a number; ignored", where,
                                 std::wstring(name), std::wstring(text));
}

}  // namespace

ReadingFile::ReadingFile(std::wstring path) : m_Path(std::move(path)), m_Outer(g_ReadingFile) { g_ReadingFile = this; }

ReadingFile::~ReadingFile() { g_ReadingFile = m_Outer; }

bool ParseInt(std::wstring_view text, int& out) {
  std::string ascii;
  if (!ToAscii(text, ascii) || ascii.empty()) return false;
  const char* first = ascii.data();
  const char* last = first + ascii.size();
  // from_chars takes no leading '+', so one is stepped over; "+-5" and a lone "+" keep it and then
  // fail the parse.
  if (*first == '+' && last - first > 1 && first[1] != '-') ++first;
  long long value = 0;
  // Parsed as long long so values just past int are caught by the limit check. For longer digit
  // runs from_chars reports out_of_range but still consumes them, so end reaches last.
  const auto [end, error] = std::from_chars(first, last, value);
  if (end != last) return false;
  if (error == std::errc::result_out_of_range || value > std::numeric_limits<int>::max() ||
      value < std::numeric_limits<int>::min()) {
    // Saturates by sign: "3000000000" gives INT_MAX and "-3000000000" gives INT_MIN. A
    // stepped-over '+' leaves a digit at first, so it also gives INT_MAX.
    out = *first == '-' ? std::numeric_limits<int>::min() : std::numeric_limits<int>::max();
    return true;
  }
  if (error != std::errc()) return false;
  out = static_cast<int>(value);
  return true;
}

bool ParseFloat(std::wstring_view text, float& out) {
  std::string ascii;
  if (!ToAscii(text, ascii) || ascii.empty()) return false;
  const char* first = ascii.data();
  const char* last = first + ascii.size();
  if (*first == '+' && last - first > 1 && first[1] != '-') ++first;
  float value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // Out of range, NaN and infinities are no usable value for a volume or a brightness.
  if (end != last || error != std::errc() || !std::isfinite(value)) return false;
  out = value;
  return true;
}

void ReadIntValue(const tarn::core::CSettingsGroup& group, std::wstring_view name, int& target) {
  if (!group.IsValue(name)) return;
  const std::wstring& text = group.GetValue(name);
  // Unlike a bad text, an empty one overwrites the target, so an attribute written as "" resets a
  // field to 0 instead of keeping its default.
  if (text.empty()) {
    target = 0;
  } else if (!ParseInt(text, target)) {
    LogBadNumber(group, name, text);
  }
}

void ReadFloatValue(const tarn::core::CSettingsGroup& group, std::wstring_view name, float& target) {
  if (!group.IsValue(name)) return;
  const std::wstring& text = group.GetValue(name);
  if (text.empty()) {
    target = 0;
  } else if (!ParseFloat(text, target)) {
    LogBadNumber(group, name, text);
  }
}

int GetIntValue(const tarn::core::CSettingsGroup& group, std::wstring_view name) {
  int value = 0;
  ReadIntValue(group, name, value);
  return value;
}

bool IsSafeFileGuid(std::wstring_view guid) {
  if (guid.empty() || guid.size() > 64) return false;
  for (wchar_t c : guid) {
    const bool ok = (c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
                    c == L'-' || c == L'_' || c == L'{' || c == L'}';
    if (!ok) return false;
  }
  return true;
}

void EnsureFolder(const std::wstring& folder) {
  if (folder.empty()) return;
  const std::string path = tarn::platform::ToOsPath(folder);
  std::error_code error;
  // The error_code overloads keep filesystem failures from throwing; only a failed creation is
  // logged, with the system's narrow message through %S.
  if (fs::exists(path, error)) return;
  fs::create_directories(path, error);
  if (error) {
    tarn::core::GetLog().LogFormat(tarn::core::Error, L"Cannot create the folder \"%s\": %S", tarn::platform::ToLogPath(folder), error.message());
  }
}

LoadResult LoadSettingsFile(tarn::core::CSettings& tree, const std::wstring& path, std::wstring_view rootId) {
  std::error_code error;
  // exists reports false when the path's status cannot be read, so that case counts as Missing,
  // like an absent file.
  if (!fs::exists(tarn::platform::ToOsPath(path), error)) return LoadResult::Missing;
  bool readAround = false;
  // A parseable file whose root element is of another kind is also Unreadable, so it is set aside
  // rather than overwritten.
  if (tree.LoadXml(path, readAround) && tree.GetFirstChild().GetId() == rootId) {
    // A file the game wrote never makes the reader read around markup: one that does was
    // damaged, and what the reader could not place (players after a lost end tag) is only there.
    if (!readAround) return LoadResult::Loaded;
    tarn::core::GetLog().LogFormat(tarn::core::Error,
                                   L"\"%s\" is damaged: what could be read of it is used, and it is kept and set "
                                   L"aside before it is replaced",
                                   tarn::platform::ToLogPath(path));
    return LoadResult::Unreadable;
  }
  tarn::core::GetLog().LogFormat(tarn::core::Error, L"\"%s\" cannot be read; it is kept and set aside before it is replaced",
                                 tarn::platform::ToLogPath(path));
  return LoadResult::Unreadable;
}

bool SaveDocument(const tarn::misc::CXmlWriter& writer, const std::wstring& path, bool& unreadable) {
  if (!unreadable) return writer.SaveToFile(path);
  // The unreadable file gets a second name first and keeps its own until the new one is
  // written over it: a write that fails leaves it where the next start reads it.
  const std::string target = tarn::platform::ToOsPath(path);
  std::error_code error;
  std::string aside;
  // Picks the first free name: with "saves.xml.bad" already present, the file is kept as
  // "saves.xml.bad2".
  for (int n = 1; n < 1000; ++n) {
    aside = target + (n == 1 ? ".bad" : ".bad" + std::to_string(n));
    if (!fs::exists(aside, error)) break;
  }
  bool kept = false;
  if (fs::exists(target, error)) {
    // A hard link keeps the same data under the second name without copying it; where linking
    // fails, a copy is tried.
    fs::create_hard_link(target, aside, error);
    if (error) fs::copy_file(target, aside, error);
    if (error) {
      tarn::core::GetLog().LogFormat(tarn::core::Error, L"Cannot keep the unreadable \"%s\" (%S); not replaced",
                                     tarn::platform::ToLogPath(path), error.message());
      return false;
    }
    kept = true;
  }
  // On a failed write the second name is removed again: the damaged file still sits at path, and
  // unreadable stays set for the next save.
  if (!writer.SaveToFile(path)) {
    std::error_code ignored;
    if (kept) fs::remove(aside, ignored);
    return false;
  }
  if (kept) {
    tarn::core::GetLog().LogFormat(tarn::core::Warning, L"The unreadable \"%s\" was kept as \"%s\"",
                                   tarn::platform::ToLogPath(path), tarn::platform::Utf8ToWide(aside));
  }
  unreadable = false;
  return true;
}

}  // namespace game
