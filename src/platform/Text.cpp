/*
 * Converts between wide strings, read as one code point per wchar_t, and UTF-8 and UTF-16. Each
 * direction puts U+FFFD in place of what is no Unicode scalar (surrogates, values past 0x10FFFF,
 * malformed or overlong UTF-8, unpaired UTF-16 surrogates) rather than failing. The UTF-16LE
 * helpers go through WideToUtf16 and Utf16ToWide.
 */
#include "platform/Text.h"

namespace tarn::platform {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Below the surrogate range, or above it up to 0x10FFFF.
bool IsScalar(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

void AppendUtf8(std::string& out, char32_t c) {
  if (!IsScalar(c)) c = kReplacement;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one UTF-8 sequence at text[i]; advances i past it (one byte on error).
char32_t DecodeUtf8(std::string_view text, std::size_t& i) {
  const auto lead = static_cast<unsigned char>(text[i++]);
  if (lead < 0x80) return lead;
  int length;
  char32_t c;
  char32_t min;
  if ((lead & 0xE0) == 0xC0) {
    length = 1, c = lead & 0x1F, min = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 2, c = lead & 0x0F, min = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 3, c = lead & 0x07, min = 0x10000;
  } else {
    // A stray continuation byte, or a lead byte of 0xF8 or above, becomes U+FFFD and consumes only
    // itself.
    return kReplacement;
  }
  std::size_t j = i;
  for (int k = 0; k < length; ++k, ++j) {
    // On a short or broken sequence i stays just past the lead byte, so the bytes after it are
    // decoded afresh.
    if (j >= text.size()) return kReplacement;
    const auto next = static_cast<unsigned char>(text[j]);
    if ((next & 0xC0) != 0x80) return kReplacement;
    c = (c << 6) | (next & 0x3F);
  }
  // Rejects overlong forms and non-scalars: C0 80 decodes to 0, below the minimum 0x80, and gives
  // U+FFFD.
  if (c < min || !IsScalar(c)) return kReplacement;
  i = j;
  return c;
}

template <class Sink>
void ForEachCodePoint(std::wstring_view text, Sink sink) {
  // A negative wchar_t becomes a large value that IsScalar later rejects.
  for (wchar_t w : text) sink(static_cast<char32_t>(static_cast<std::uint32_t>(w)));
}

}  // namespace

std::wstring Utf8ToWide(std::string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) out += static_cast<wchar_t>(DecodeUtf8(text, i));
  return out;
}

std::string WideToUtf8(std::wstring_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachCodePoint(text, [&](char32_t c) { AppendUtf8(out, c); });
  return out;
}

std::u16string WideToUtf16(std::wstring_view text) {
  std::u16string out;
  out.reserve(text.size());
  ForEachCodePoint(text, [&](char32_t c) {
    if (!IsScalar(c)) c = kReplacement;
    if (c < 0x10000) {
      out += static_cast<char16_t>(c);
    } else {
      // U+1F600: 0xF600 left; high unit 0xD800|0x3D = 0xD83D, low unit 0xDC00|0x200 = 0xDE00.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 | (c >> 10));
      out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
    }
  });
  return out;
}

std::wstring Utf16ToWide(std::u16string_view text) {
  std::wstring out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    // Only a high surrogate directly followed by a low one combines; ++i then consumes the low
    // one.
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = kReplacement;
    }
    out += static_cast<wchar_t>(c);
  }
  return out;
}

void AppendUtf16Le(std::string& out, std::wstring_view text) {
  for (char16_t unit : WideToUtf16(text)) {
    out += static_cast<char>(unit & 0xFF);
    out += static_cast<char>(unit >> 8);
  }
}

// bytes must hold 2 * count bytes, low byte first in each unit.
std::wstring Utf16LeToWide(const unsigned char* bytes, std::size_t count) {
  std::u16string units(count, u'\0');
  for (std::size_t i = 0; i < count; ++i)
    units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
  return Utf16ToWide(units);
}

}  // namespace tarn::platform
