/*
 * Looks up one key of an INI file. The whole file is read into memory, decoded to wide text
 * according to its byte-order mark, then scanned line by line for the first matching section and
 * key. Values and defaults are cut to fit a buffer of maxLength characters.
 */
#include "platform/Ini.h"

#include <cstdio>
#include <cwctype>
#include <optional>

#include "platform/Path.h"
#include "platform/Text.h"

namespace tarn::platform {
namespace {

constexpr std::wstring_view kBlanks = L" \t\r";

std::wstring_view Trim(std::wstring_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::wstring_view::npos) return {};
  // All-blank text gives an empty view. Otherwise both ends lose spaces, tabs and the carriage
  // returns that CRLF files leave.
  return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

bool SameName(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (std::towlower(static_cast<wint_t>(a[i])) != std::towlower(static_cast<wint_t>(b[i]))) {
      return false;
    }
  }
  return true;
}

std::wstring_view Unquote(std::wstring_view value) {
  // Both ends must carry the same quote: "abc" gives abc, while 'abc" stays as it is.
  if (value.size() >= 2 && (value.front() == L'"' || value.front() == L'\'') &&
      value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

std::optional<std::wstring_view> FindValue(std::wstring_view text, std::wstring_view section,
                                           std::wstring_view key) {
  // The state is Before until the wanted section's header is seen and Inside after it. It becomes
  // After at the next header, which ends the scan, so keys of a later section with the same name
  // are never read.
  enum class Where { Before, Inside, After } where = Where::Before;
  while (!text.empty() && where != Where::After) {
    const auto end = text.find(L'\n');
    const std::wstring_view line = Trim(text.substr(0, end));
    text = end == std::wstring_view::npos ? std::wstring_view{} : text.substr(end + 1);
    // Blank lines and lines opening with ';' are skipped; lines without '=' are passed over below.
    if (line.empty() || line.front() == L';') continue;
    if (line.front() == L'[') {
      const auto close = line.find(L']');
      // Without a closing bracket, the rest of the line after '[' is the name.
      const auto name = Trim(line.substr(1, close == std::wstring_view::npos ? close : close - 1));
      if (where == Where::Inside) where = Where::After;
      else if (SameName(name, section)) where = Where::Inside;
      continue;
    }
    const auto equals = line.find(L'=');
    if (where == Where::Inside && equals != std::wstring_view::npos &&
        SameName(Trim(line.substr(0, equals)), key)) {
      return Unquote(Trim(line.substr(equals + 1)));
    }
  }
  return std::nullopt;
}

std::wstring DecodeFile(const std::string& bytes) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  if (bytes.size() >= 2 && data[0] == 0xFF && data[1] == 0xFE) {
    // UTF-16LE is recognised only by its mark; an odd last byte is dropped by the halving.
    return Utf16LeToWide(data + 2, (bytes.size() - 2) / 2);
  }
  if (bytes.size() >= 3 && bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) {
    return Utf8ToWide(std::string_view(bytes).substr(3));
  }
  return Utf8ToWide(bytes);
}

std::optional<std::string> ReadWholeFile(std::wstring_view fileName) {
  std::FILE* file = std::fopen(ToOsPath(fileName).c_str(), "rbe");
  if (!file) return std::nullopt;
  std::string bytes;
  char chunk[4096];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) bytes.append(chunk, got);
  std::fclose(file);
  return bytes;
}

std::wstring Limit(std::wstring_view value, std::size_t maxLength) {
  if (maxLength == 0) return {};
  // Keeps at most maxLength - 1 characters: with maxLength 5, "abcdefg" gives "abcd", and
  // maxLength 1 gives empty text.
  return std::wstring(value.substr(0, maxLength - 1));
}

}  // namespace

std::wstring GetProfileStringFromText(std::wstring_view text, std::wstring_view section,
                                      std::wstring_view key, std::wstring_view defaultValue,
                                      std::size_t maxLength) {
  if (const auto value = FindValue(text, section, key)) return Limit(*value, maxLength);
  // Only the trailing blanks of the default are dropped; its leading ones stay.
  const auto end = defaultValue.find_last_not_of(kBlanks);
  return Limit(defaultValue.substr(0, end == std::wstring_view::npos ? 0 : end + 1), maxLength);
}

std::wstring GetPrivateProfileString(std::wstring_view section, std::wstring_view key,
                                     std::wstring_view defaultValue, std::size_t maxLength,
                                     std::wstring_view fileName) {
  const auto bytes = ReadWholeFile(fileName);
  // A file that cannot be opened reads as empty text, so the default is returned.
  return GetProfileStringFromText(bytes ? DecodeFile(*bytes) : std::wstring(), section, key,
                                  defaultValue, maxLength);
}

}  // namespace tarn::platform
