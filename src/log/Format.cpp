/*
 * Implements printf-style formatting over a vector of typed FormatArg values, with narrow (UTF-8)
 * or wide output. FormatImpl walks the format, ReadDirective parses each directive, and Convert
 * turns the next argument into text. Numbers go through snprintf with a rebuilt format, while
 * strings and characters are converted between UTF-8 and wide text and padded by hand. Arguments
 * are used in order, and a '*' width or precision also takes one. An unknown conversion, or one
 * whose argument is missing, is copied literally.
 */
#include "log/Format.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/Text.h"

namespace tarn::misc {
namespace {

using Kind = FormatArg::Kind;

// One parsed conversion: flags, width, precision and the conversion letter.
struct Directive {
  // Only characters from "-+ #0", plus a '-' that a negative '*' width adds.
  std::string flags;
  // -1 means none was given, both here and for precision.
  int width = -1;
  int precision = -1;
  char lengthHint = 0;  // 'h' or 'l' before s, S, c, C
  char conversion = 0;
};

// Converts narrow (UTF-8) and wide text into the output character type.
template <class CharT>
struct Text;

template <>
struct Text<char> {
  static std::string FromNarrow(std::string_view s) { return std::string(s); }
  static std::string FromWide(std::wstring_view s) { return platform::WideToUtf8(s); }
};

template <>
struct Text<wchar_t> {
  static std::wstring FromNarrow(std::string_view s) { return platform::Utf8ToWide(s); }
  static std::wstring FromWide(std::wstring_view s) { return std::wstring(s); }
};

// Copies byte by byte, which is only right for ASCII such as snprintf output.
template <class CharT>
std::basic_string<CharT> Widen(const std::string& ascii) {
  return std::basic_string<CharT>(ascii.begin(), ascii.end());
}

// NaN gives 0, floats at or beyond 2^63 in magnitude saturate, and others truncate toward zero.
// Any other kind gives the pointer's address.
std::int64_t AsSigned(const FormatArg& a) {
  switch (a.kind) {
    case Kind::Signed:
    case Kind::Int: return a.i;
    case Kind::Unsigned: return static_cast<std::int64_t>(a.u);
    case Kind::Float: {
      if (std::isnan(a.f)) return 0;
      if (a.f >= 9.2233720368547758e18) return std::numeric_limits<std::int64_t>::max();
      if (a.f <= -9.2233720368547758e18) return std::numeric_limits<std::int64_t>::min();
      return static_cast<std::int64_t>(a.f);
    }
    default: return static_cast<std::int64_t>(reinterpret_cast<std::uintptr_t>(a.p));
  }
}

// Unsigned values go straight to double so that they keep their magnitude.
double AsDouble(const FormatArg& a) {
  switch (a.kind) {
    case Kind::Float: return a.f;
    case Kind::Unsigned: return static_cast<double>(a.u);
    default: return static_cast<double>(AsSigned(a));
  }
}

// One value printed with a printf format, whole: a width or a precision (up to 999999) or
// %f of a huge value can need more room than the buffer that serves the usual numbers.
template <class T>
std::string PrintfWhole(const std::string& format, T value) {
  char buffer[512];
  const int needed = std::snprintf(buffer, sizeof buffer, format.c_str(), value);
  // A negative result from snprintf becomes empty text.
  if (needed < 0) return {};
  if (static_cast<std::size_t>(needed) < sizeof buffer) return std::string(buffer, static_cast<std::size_t>(needed));
  // The second pass gets the exact length plus room for the terminator, which is then dropped.
  std::string out(static_cast<std::size_t>(needed) + 1, '\0');
  std::snprintf(out.data(), out.size(), format.c_str(), value);
  out.pop_back();
  return out;
}

// Rebuilds the directive with an ll prefix, so 64-bit values reach snprintf whatever the argument
// kind. For example, flags "0", width 8 and 'x' give "%08llx".
std::string PrintfNumber(const Directive& directive, const FormatArg& arg) {
  std::string format = "%" + directive.flags;
  if (directive.width >= 0) format += std::to_string(directive.width);
  if (directive.precision >= 0) format += "." + std::to_string(directive.precision);
  const char c = directive.conversion;
  if (c == 'd' || c == 'i') return PrintfWhole(format + "lld", static_cast<long long>(AsSigned(arg)));
  if (c == 'u' || c == 'x' || c == 'X' || c == 'o') {
    auto value = arg.kind == Kind::Unsigned ? arg.u : static_cast<std::uint64_t>(AsSigned(arg));
    // An Int kind is cut to 32 bits, so Int -1 under %x gives ffffffff, not 16 f's.
    if (arg.kind == Kind::Int) value = static_cast<std::uint32_t>(value);
    return PrintfWhole(format + "ll" + c, static_cast<unsigned long long>(value));
  }
  // A non-pointer argument prints as a null pointer under %p.
  if (c == 'p') return PrintfWhole(format + "p", arg.kind == Kind::Pointer ? arg.p : nullptr);
  // This covers e, E, f, F, g, G, a and A, and each gets a double.
  return PrintfWhole(format + c, AsDouble(arg));
}

// Pads with spaces only: on the left by default, on the right with '-'. Text already at or above
// the width is left as it is.
template <class CharT>
std::basic_string<CharT> Pad(std::basic_string<CharT> text, const Directive& directive) {
  if (directive.width > static_cast<int>(text.size())) {
    const std::size_t fill = static_cast<std::size_t>(directive.width) - text.size();
    if (directive.flags.find('-') != std::string::npos)
      text.append(fill, CharT(' '));
    else
      text.insert(0, fill, CharT(' '));
  }
  return text;
}

// The default text of an argument under %s: numbers in plain form, and floats as %g.
template <class CharT>
std::basic_string<CharT> ArgumentText(const FormatArg& arg) {
  switch (arg.kind) {
    case Kind::Narrow: return Text<CharT>::FromNarrow(arg.narrow);
    case Kind::Wide: return Text<CharT>::FromWide(arg.wide);
    case Kind::Float: return Widen<CharT>(PrintfNumber(Directive{"", -1, -1, 0, 'g'}, arg));
    case Kind::Unsigned: return Widen<CharT>(std::to_string(arg.u));
    case Kind::Pointer: return Widen<CharT>(PrintfNumber(Directive{"", -1, -1, 0, 'p'}, arg));
    default: return Widen<CharT>(std::to_string(arg.i));
  }
}

template <class CharT>
std::basic_string<CharT> Convert(const Directive& directive, const FormatArg& arg) {
  const char c = directive.conversion;
  std::basic_string<CharT> text;
  if (c == 's' || c == 'S') {
    text = ArgumentText<CharT>(arg);
    // The precision truncates in code units. For example, "%.3s" of "abcdef" gives "abc".
    if (directive.precision >= 0 && static_cast<int>(text.size()) > directive.precision) text.resize(directive.precision);
    return Pad(std::move(text), directive);
  }
  if (c == 'c' || c == 'C') {
    if (arg.kind == Kind::Narrow || arg.kind == Kind::Wide) return Pad(ArgumentText<CharT>(arg), directive);
    // A narrow output encodes the code through wide text into UTF-8.
    const auto code = static_cast<std::uint32_t>(AsSigned(arg));
    text = sizeof(CharT) == 1 ? Text<CharT>::FromWide(std::wstring(1, static_cast<wchar_t>(code)))
                              : std::basic_string<CharT>(1, static_cast<CharT>(code));
    return Pad(std::move(text), directive);
  }
  // A string under a numeric conversion is printed as padded text.
  if (arg.kind == Kind::Narrow || arg.kind == Kind::Wide) return Pad(ArgumentText<CharT>(arg), directive);
  // Width and flags are applied by snprintf here, not by Pad.
  return Widen<CharT>(PrintfNumber(directive, arg));
}

// Digits are all consumed, but the value stops growing once it reaches 100000. For example,
// "1234567" gives 123456.
template <class CharT>
int ReadNumber(std::basic_string_view<CharT> format, std::size_t& i) {
  int value = 0;
  while (i < format.size() && format[i] >= CharT('0') && format[i] <= CharT('9')) {
    if (value < 100000) value = value * 10 + (format[i] - CharT('0'));
    ++i;
  }
  return value;
}

// Reads a directive's flags, width, precision and length hints from format at i (just past
// its '%'), taking the values of '*' from args at next (missing: there were none left).
// False when the format ends before the conversion.
template <class CharT>
bool ReadDirective(std::basic_string_view<CharT> format, std::size_t& i, const std::vector<FormatArg>& args,
                   std::size_t& next, Directive& directive, bool& missing) {
  // Clamps to plus or minus 100000. When args run out it sets missing and returns 0.
  auto takeInt = [&]() -> int {
    if (next >= args.size()) return missing = true, 0;
    const std::int64_t v = AsSigned(args[next++]);
    return static_cast<int>(v < -100000 ? -100000 : v > 100000 ? 100000 : v);
  };
  // The < 0x80 test stops wide characters whose low byte matches a flag from being taken as flags.
  while (i < format.size() && std::string_view("-+ #0").find(static_cast<char>(format[i])) != std::string_view::npos &&
         format[i] < 0x80)
    directive.flags += static_cast<char>(format[i++]);
  if (i < format.size() && format[i] == CharT('*')) {
    ++i;
    directive.width = takeInt();
    // A negative '*' width means left-justify, as in printf.
    if (directive.width < 0) directive.flags += '-', directive.width = -directive.width;
  } else if (i < format.size() && format[i] >= CharT('0') && format[i] <= CharT('9')) {
    directive.width = ReadNumber(format, i);
  }
  if (i < format.size() && format[i] == CharT('.')) {
    ++i;
    if (i < format.size() && format[i] == CharT('*')) {
      ++i;
      // A negative precision from '*' stays negative, and every precision >= 0 test then treats it
      // as none.
      directive.precision = takeInt();
    } else {
      directive.precision = ReadNumber(format, i);
    }
  }
  // Length modifiers and digits (such as "ll" or "I64") are skipped. Only h, l and w are kept,
  // with w kept as l.
  while (i < format.size() && std::string_view("hlLqjztwI0123456789").find(static_cast<char>(format[i])) !=
                                  std::string_view::npos && format[i] < 0x80) {
    if (format[i] == CharT('h') || format[i] == CharT('l') || format[i] == CharT('w'))
      directive.lengthHint = format[i] == CharT('h') ? 'h' : 'l';
    ++i;
  }
  return i < format.size();
}

template <class CharT>
std::basic_string<CharT> FormatImpl(std::basic_string_view<CharT> format, const std::vector<FormatArg>& args) {
  std::basic_string<CharT> out;
  std::size_t next = 0;
  for (std::size_t i = 0; i < format.size();) {
    if (format[i] != CharT('%')) {
      out += format[i++];
      continue;
    }
    const std::size_t start = i++;
    if (i < format.size() && format[i] == CharT('%')) {
      out += CharT('%');
      ++i;
      continue;
    }
    Directive directive;
    bool missing = false;
    if (!ReadDirective(format, i, args, next, directive, missing)) {
      // A directive cut off by the end of the format is copied as written. For example, "50%"
      // stays "50%".
      out.append(format.substr(start));
      break;
    }
    const CharT conversion = format[i++];
    const std::string_view known = "diuoxXeEfFgGaAcCsSp";
    // "%d" with no arguments stays "%d". Arguments already taken by '*' stay consumed.
    if (conversion >= 0x80 || known.find(static_cast<char>(conversion)) == std::string_view::npos || missing ||
        next >= args.size()) {
      out.append(format.substr(start, i - start));  // unknown, %n, or no argument left
      continue;
    }
    directive.conversion = static_cast<char>(conversion);
    out += Convert<CharT>(directive, args[next++]);
  }
  return out;
}

}  // namespace

std::string FormatArgs(std::string_view format, const std::vector<FormatArg>& args) {
  return FormatImpl<char>(format, args);
}

std::wstring FormatArgsW(std::wstring_view format, const std::vector<FormatArg>& args) {
  return FormatImpl<wchar_t>(format, args);
}

}  // namespace tarn::misc
