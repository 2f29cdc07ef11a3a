#pragma once
// printf-style formatting with the semantics the engine's format strings were written
// for: in a narrow format "%s" takes a narrow string and "%S" a wide one, in a wide
// format the reverse; "%hs" is always narrow and "%ls" always wide. Arguments are
// type-checked at run time: a conversion that does not match its argument still
// prints the argument as text, a missing argument leaves the conversion as written,
// and "%n" is refused (printed as written).
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace tarn::misc {

struct FormatArg {
  // Int: a signed integer of at most 32 bits, which "%u", "%x", "%X" and "%o" print as the
  // unsigned int of its bits, as printf does ("%X" of -1 is FFFFFFFF); Signed: a wider one.
  enum class Kind { Signed, Unsigned, Float, Narrow, Wide, Pointer, Int };
  Kind kind;
  union {
    std::int64_t i;
    std::uint64_t u;
    double f;
    const void* p;
  };
  std::string_view narrow;
  std::wstring_view wide;

  FormatArg(const char* s) : kind(Kind::Narrow), p(s), narrow(s ? s : "(null)") {}
  FormatArg(char* s) : FormatArg(static_cast<const char*>(s)) {}
  FormatArg(const std::string& s) : kind(Kind::Narrow), p(s.c_str()), narrow(s) {}
  FormatArg(std::string_view s) : kind(Kind::Narrow), p(s.data()), narrow(s) {}
  FormatArg(const wchar_t* s) : kind(Kind::Wide), p(s), wide(s ? s : L"(null)") {}
  FormatArg(wchar_t* s) : FormatArg(static_cast<const wchar_t*>(s)) {}
  FormatArg(const std::wstring& s) : kind(Kind::Wide), p(s.c_str()), wide(s) {}
  FormatArg(std::wstring_view s) : kind(Kind::Wide), p(s.data()), wide(s) {}
  FormatArg(const void* v) : kind(Kind::Pointer), p(v) {}
  FormatArg(bool v) : kind(Kind::Int), i(v) {}
  FormatArg(char v) : kind(Kind::Int), i(v) {}
  FormatArg(wchar_t v) : kind(Kind::Signed), i(v) {}
  FormatArg(float v) : kind(Kind::Float), f(v) {}
  FormatArg(double v) : kind(Kind::Float), f(v) {}
  FormatArg(long double v) : kind(Kind::Float), f(static_cast<double>(v)) {}
  template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_signed_v<T>, int> = 0>
  FormatArg(T v) : kind(sizeof(T) <= 4 ? Kind::Int : Kind::Signed), i(v) {}
  template <class T, std::enable_if_t<std::is_integral_v<T> && std::is_unsigned_v<T>, int> = 0>
  FormatArg(T v) : kind(Kind::Unsigned), u(v) {}
  template <class T, std::enable_if_t<std::is_enum_v<T>, int> = 0>
  FormatArg(T v) : FormatArg(static_cast<std::underlying_type_t<T>>(v)) {}
};

std::string FormatArgs(std::string_view format, const std::vector<FormatArg>& args);
std::wstring FormatArgsW(std::wstring_view format, const std::vector<FormatArg>& args);

template <class... Args>
std::string Format(std::string_view format, const Args&... args) {
  return FormatArgs(format, {FormatArg(args)...});
}

template <class... Args>
std::wstring FormatW(std::wstring_view format, const Args&... args) {
  return FormatArgsW(format, {FormatArg(args)...});
}

}  // namespace tarn::misc
