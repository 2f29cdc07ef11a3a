/*
 * Converts attribute texts of definition groups into numbers, flags, vectors, polygons and
 * rectangles. The Read functions change their target only when the attribute is present and
 * parses, so a caller's earlier value survives; the Get functions start from zeros. Numbers in one
 * text are read in order and stop at the first that fails, leaving the rest as they were.
 */
#include "clips/DefinitionValues.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cwchar>
#include <cwctype>

namespace tarn::misc::anim {
namespace {

// The whole text must be one base-10 int, apart from surrounding whitespace. "12 " gives 12, while
// "12x", "" and "3000000000" fail and leave out untouched. The copy supplies the terminating null
// that a view need not have.
bool ParseInt(std::wstring_view text, int& out) {
  const std::wstring copy(text);
  const wchar_t* begin = copy.c_str();
  wchar_t* end = nullptr;
  errno = 0;
  const long long value = std::wcstoll(begin, &end, 10);
  if (end == begin || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
  while (*end && std::iswspace(static_cast<wint_t>(*end))) ++end;
  if (*end) return false;
  out = static_cast<int>(value);
  return true;
}

// Unlike ParseInt, trailing text is accepted ("1.5px" gives 1.5). "inf", "nan" and overflowing
// texts such as "1e99" are refused as not finite.
bool ParseFloat(std::wstring_view text, float& out) {
  const std::wstring copy(text);
  wchar_t* end = nullptr;
  const float value = std::wcstof(copy.c_str(), &end);
  if (end == copy.c_str() || !std::isfinite(value)) return false;
  out = value;
  return true;
}

}  // namespace

// Numbers are separated by whitespace: "3 4" fills two values, while "3,4" stops after 3 because
// wcstof cannot start at the comma.
void ScanFloats(std::wstring_view text, float* values, int count) {
  const std::wstring copy(text);
  const wchar_t* cursor = copy.c_str();
  for (int i = 0; i < count; ++i) {
    wchar_t* end = nullptr;
    const float value = std::wcstof(cursor, &end);
    if (end == cursor || !std::isfinite(value)) return;
    values[i] = value;
    cursor = end;
  }
}

void ReadInt(const core::CSettingsGroup& group, std::wstring_view name, int& target) {
  if (group.IsValue(name)) ParseInt(group.GetValue(name), target);
}

void ReadFloat(const core::CSettingsGroup& group, std::wstring_view name, float& target) {
  if (group.IsValue(name)) ParseFloat(group.GetValue(name), target);
}

void ReadBool(const core::CSettingsGroup& group, std::wstring_view name, bool& target) {
  // Only exactly "true" gives true; any other present text, "True" or "1" included, gives false.
  if (group.IsValue(name)) target = group.GetValue(name) == L"true";
}

void ReadVector(const core::CSettingsGroup& group, std::wstring_view name, FloatVector& target) {
  if (group.IsValue(name)) target = GetVector(group, name);
}

void ReadPoly(const core::CSettingsGroup& group, std::wstring_view name, Poly4& target) {
  if (group.IsValue(name)) target = GetPoly(group, name);
}

void ReadColor(const core::CSettingsGroup& group, std::wstring_view name, graphics::Color& target) {
  graphics::ReadColor(group, name, target);
}

int GetInt(const core::CSettingsGroup& group, std::wstring_view name) {
  int value = 0;
  ReadInt(group, name, value);
  return value;
}

float GetFloat(const core::CSettingsGroup& group, std::wstring_view name) {
  float value = 0.0f;
  ReadFloat(group, name, value);
  return value;
}

FloatVector GetVector(const core::CSettingsGroup& group, std::wstring_view name) {
  float values[2] = {0, 0};
  ScanFloats(group.GetValue(name), values, 2);
  return {values[0], values[1]};
}

Poly4 GetPoly(const core::CSettingsGroup& group, std::wstring_view name) {
  float values[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  ScanFloats(group.GetValue(name), values, 8);
  Poly4 poly;
  // Eight numbers form four points as x, y pairs in order; missing numbers leave those coordinates
  // 0.
  for (int i = 0; i < 4; ++i) poly.Points[static_cast<std::size_t>(i)] = {values[2 * i], values[2 * i + 1]};
  return poly;
}

FloatRect GetRect(const core::CSettingsGroup& group, std::wstring_view name) {
  float values[4] = {0, 0, 0, 0};
  ScanFloats(group.GetValue(name), values, 4);
  // Four numbers are passed to FloatRect in the order they appear, with missing ones left 0.
  return FloatRect(values[0], values[1], values[2], values[3]);
}

}  // namespace tarn::misc::anim
