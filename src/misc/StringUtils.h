#pragma once
// Text conversions between wide strings, the ANSI code page (UTF-8 on this platform)
// and UTF-8. Every function is safe on any thread: results are returned by value, and
// the two C-string forms write into buffers of the calling thread.
#include <string>
#include <string_view>

namespace tarn::misc {

// Code page numbers as callers pass them. The ANSI, OEM and thread code pages are all
// UTF-8 here. Other code pages are not known: converting with one gives an empty text.
inline constexpr unsigned CP_ACP = 0;
inline constexpr unsigned CP_OEMCP = 1;
inline constexpr unsigned CP_THREAD_ACP = 3;
inline constexpr unsigned CP_UTF8 = 65001;

std::wstring ToWideString(std::string_view text, unsigned codePage);
std::wstring ToWideStringAnsi(std::string_view text);
std::string ToNarrowString(std::wstring_view text, unsigned codePage = CP_ACP);
std::wstring Utf8ToWideString(std::string_view text);
std::string WideToUtf8String(std::wstring_view text);
// Narrow text in a code page to UTF-8, through wide text.
std::string AnsiToUtf8String(std::string_view text, unsigned codePage = CP_ACP);

// The size of each C-string buffer, terminator included; longer text is cut (the
// narrow form never inside a character) and stays terminated.
inline constexpr std::size_t kConversionBufferSize = 0x4000;
// A narrow ANSI C string as a wide C string. The result lives in one of eight rotating
// buffers of the calling thread, so up to eight results can be used at once (say as
// arguments of one call); the ninth call reuses the first buffer. Null gives "".
const wchar_t* ToWideBuffer(const char* text);
// A wide C string as a narrow ANSI C string, in the same kind of buffers.
const char* ToNarrowBuffer(const wchar_t* text);

}  // namespace tarn::misc
