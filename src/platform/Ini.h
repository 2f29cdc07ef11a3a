#pragma once
// A small reader of INI files with the semantics of the private-profile functions:
// sections and keys match case-insensitively, the first match wins, blanks around keys
// and values are dropped and a value enclosed in matching quotes loses them. The file is
// UTF-8 (optionally with a byte-order mark) or UTF-16LE with its mark.
#include <cstddef>
#include <string>
#include <string_view>

namespace tarn::platform {

// The value of key in section of the file, else defaultValue (without trailing blanks);
// at most maxLength - 1 characters, as a buffer of maxLength characters would hold.
std::wstring GetPrivateProfileString(std::wstring_view section, std::wstring_view key,
                                     std::wstring_view defaultValue, std::size_t maxLength,
                                     std::wstring_view fileName);

// The same over the text of a file already in memory.
std::wstring GetProfileStringFromText(std::wstring_view text, std::wstring_view section,
                                      std::wstring_view key, std::wstring_view defaultValue,
                                      std::size_t maxLength);

}  // namespace tarn::platform
