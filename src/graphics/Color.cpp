#include "graphics/Color.h"

#include <cmath>
#include <cwchar>
#include <cwctype>
#include <string>

#include "core/SettingsGroup.h"
#include "log/Format.h"
#include "log/SubSystemLogClient.h"
#include "misc/NumberCast.h"
#include "misc/NumberFormat.h"
#include "misc/XmlElement.h"

namespace tarn::graphics {

namespace {

int ClampChannel(std::int64_t v) { return v < 0 ? 0 : (v > 255 ? 255 : static_cast<int>(v)); }

template <class F>
void ForEachChannel(Color& c, const Color& o, F combine) {
  c.Red = ClampChannel(combine(c.Red, o.Red));
  c.Green = ClampChannel(combine(c.Green, o.Green));
  c.Blue = ClampChannel(combine(c.Blue, o.Blue));
  c.Alpha = ClampChannel(combine(c.Alpha, o.Alpha));
}

// One integer as "%i" reads it (sign, then 0x hex, 0 octal or decimal), kept to its low
// 32 bits. Advances pos past it; false when no number starts there.
bool ScanInt(const std::wstring& text, std::size_t& pos, int& out) {
  const wchar_t* start = text.c_str() + pos;
  wchar_t* end = nullptr;
  const long long value = std::wcstoll(start, &end, 0);
  if (end == start) return false;
  out = static_cast<int>(static_cast<std::uint32_t>(value));
  pos += static_cast<std::size_t>(end - start);
  return true;
}

}  // namespace

void Color::Clamp() { ForEachChannel(*this, *this, [](std::int64_t v, std::int64_t) { return v; }); }

Color& Color::operator*=(const Color& o) {
  // Integer division truncates toward zero as dividing by 255.0 does: a product small enough
  // to give a result inside 0..255 is exact as a double, and a larger one clamps either way.
  // Every vertex colour of a frame is made this way.
  ForEachChannel(*this, o, [](std::int64_t a, std::int64_t b) { return a * b / 255; });
  return *this;
}

Color& Color::operator*=(float factor) {
  ForEachChannel(*this, *this, [factor](std::int64_t a, std::int64_t) {
    return misc::NumberCast<std::int64_t>(static_cast<float>(a) * factor);
  });
  return *this;
}

Color& Color::operator+=(const Color& o) {
  ForEachChannel(*this, o, [](std::int64_t a, std::int64_t b) { return a + b; });
  return *this;
}

Color& Color::operator-=(const Color& o) {
  ForEachChannel(*this, o, [](std::int64_t a, std::int64_t b) { return a - b; });
  return *this;
}

namespace {

int BlendChannel(int from, int to, float f) {
  const std::int64_t difference = std::int64_t{to} - from;
  return misc::NumberCast<int>(static_cast<float>(from) + static_cast<float>(difference) * f);
}

}  // namespace

Color BlendColors(const Color& from, const Color& to, float f) {
  Color color(BlendChannel(from.Alpha, to.Alpha, f), BlendChannel(from.Red, to.Red, f),
              BlendChannel(from.Green, to.Green, f), BlendChannel(from.Blue, to.Blue, f));
  color.Clamp();
  return color;
}

namespace {

bool OnlyBlanksFrom(const std::wstring& text, std::size_t pos) {
  for (; pos < text.size(); ++pos)
    if (!std::iswspace(text[pos])) return false;
  return true;
}

// The colour the text gives, and whether the whole text was read as one: "#A R G B" (missing
// channels are 255) or one integer.
bool ScanColor(const std::wstring& text, Color& out) {
  if (text[0] == L'#') {
    int channels[4] = {255, 255, 255, 255};
    std::size_t pos = 1;
    for (int& channel : channels)
      if (!ScanInt(text, pos, channel)) break;
    out = Color(channels[0], channels[1], channels[2], channels[3]);
    return OnlyBlanksFrom(text, pos);
  }
  wchar_t* end = nullptr;
  const long long packed = std::wcstoll(text.c_str(), &end, 10);
  out = Color(static_cast<std::uint32_t>(packed));
  return end != text.c_str() && OnlyBlanksFrom(text, static_cast<std::size_t>(end - text.c_str()));
}

}  // namespace

Color ParseColor(std::wstring_view text) {
  if (text.empty()) return Color(0, 0, 0, 0);
  const std::wstring terminated(text);
  Color color;
  if (!ScanColor(terminated, color))
    GetLog().LogFormat(core::Warning, L"ParseColor: \"%s\" is not a colour", terminated);
  return color;
}

Color GetColor(const core::CSettingsGroup& group, std::wstring_view name) {
  const std::wstring& text = group.GetValue(name);
  if (text.empty()) return Color(0, 0, 0, 0);
  Color color;
  if (!ScanColor(text, color)) {
    // A window is loaded anew for every showing: the same mistake is said once.
    GetLog().LogStringOnce(core::Warning, misc::FormatW(L"<%s id=\"%s\">: %s=\"%s\" is no colour (\"#A R G B\" or one number)",
                                                        group.GetId(), group.GetValue(L"id"), name, text));
  }
  return color;
}

void ReadColor(const core::CSettingsGroup& group, std::wstring_view name, Color& target) {
  if (group.IsValue(name)) target = GetColor(group, name);
}

}  // namespace tarn::graphics

namespace tarn::misc {

// The colour forms of the saved-number formats and of the XML writer, which sit in the layer
// below the colour.
std::string FormatColor(const graphics::Color& c) { return FormatInt(static_cast<std::int32_t>(c.ToARGB())); }

void CXmlElement::WriteAttribute(const char* name, const graphics::Color& value) {
  WriteAttr(name, FormatColor(value));
}

}  // namespace tarn::misc
