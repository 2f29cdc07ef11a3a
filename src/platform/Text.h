#pragma once
// Text conversions between the program's wide strings and the encodings of files.
// The "ANSI code page" of this platform is UTF-8.
#include <cstdint>
#include <string>
#include <string_view>

namespace tarn::platform {

// UTF-8 to wide; invalid bytes decode leniently to U+FFFD.
std::wstring Utf8ToWide(std::string_view text);
// Wide to UTF-8; values that are no Unicode scalar become U+FFFD.
std::string WideToUtf8(std::wstring_view text);

// UTF-16 little-endian code units at file and wire boundaries.
std::u16string WideToUtf16(std::wstring_view text);
std::wstring Utf16ToWide(std::u16string_view text);
// Appends the UTF-16LE bytes of text (no terminator).
void AppendUtf16Le(std::string& out, std::wstring_view text);
// Decodes count UTF-16LE code units starting at bytes.
std::wstring Utf16LeToWide(const unsigned char* bytes, std::size_t count);

}  // namespace tarn::platform
