#pragma once
// The one white-space test of the engine's text code, the same whatever the locale.
namespace tarn::misc {

// Space, tab, line feed, carriage return, form feed, vertical tab, the no-break space
// U+00A0 and the Unicode space separators (U+1680, U+2000..U+200A, U+202F, U+205F, U+3000).
constexpr bool IsWhiteSpace(wchar_t c) {
  switch (c) {
    case L' ': case L'\t': case L'\n': case L'\r': case L'\f': case L'\v':
    case 0x00A0: case 0x1680: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

}  // namespace tarn::misc
