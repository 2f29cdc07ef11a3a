#include "misc/StringUtils.h"

#include <array>

#include "platform/Text.h"

namespace tarn::misc {

namespace {

bool IsUtf8CodePage(unsigned codePage) {
  return codePage == CP_ACP || codePage == CP_OEMCP || codePage == CP_THREAD_ACP ||
         codePage == CP_UTF8;
}

constexpr std::size_t kRotatingBuffers = 8;

template <class String>
String& NextBuffer() {
  thread_local std::array<String, kRotatingBuffers> buffers;
  thread_local std::size_t next = 0;
  String& buffer = buffers[next];
  next = (next + 1) % kRotatingBuffers;
  return buffer;
}

// Cuts UTF-8 text to at most limit bytes without splitting a character.
void CutUtf8(std::string& text, std::size_t limit) {
  if (text.size() <= limit) return;
  std::size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
}

}  // namespace

std::wstring ToWideString(std::string_view text, unsigned codePage) {
  return IsUtf8CodePage(codePage) ? platform::Utf8ToWide(text) : std::wstring();
}

std::wstring ToWideStringAnsi(std::string_view text) { return ToWideString(text, CP_ACP); }

std::string ToNarrowString(std::wstring_view text, unsigned codePage) {
  return IsUtf8CodePage(codePage) ? platform::WideToUtf8(text) : std::string();
}

std::wstring Utf8ToWideString(std::string_view text) { return platform::Utf8ToWide(text); }

std::string WideToUtf8String(std::wstring_view text) { return platform::WideToUtf8(text); }

std::string AnsiToUtf8String(std::string_view text, unsigned codePage) {
  return WideToUtf8String(ToWideString(text, codePage));
}

const wchar_t* ToWideBuffer(const char* text) {
  std::wstring& buffer = NextBuffer<std::wstring>();
  buffer = text ? ToWideStringAnsi(text) : std::wstring();
  if (buffer.size() >= kConversionBufferSize) buffer.resize(kConversionBufferSize - 1);
  return buffer.c_str();
}

const char* ToNarrowBuffer(const wchar_t* text) {
  std::string& buffer = NextBuffer<std::string>();
  buffer = text ? ToNarrowString(text) : std::string();
  CutUtf8(buffer, kConversionBufferSize - 1);
  return buffer.c_str();
}

}  // namespace tarn::misc
