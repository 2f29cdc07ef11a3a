#pragma once
// Reading the values of clip definitions. Numbers that do not scan, or that are not finite,
// count as absent: a definition file can never put NaN or infinity into a clip.
#include <string>
#include <string_view>

#include "core/SettingsGroup.h"
#include "graphics/Color.h"
#include "misc/Poly.h"
#include "misc/Rect.h"
#include "misc/Vector.h"

namespace tarn::misc::anim {

// Up to count floats separated by white space; fields that do not scan stay as they are.
void ScanFloats(std::wstring_view text, float* values, int count);

// The Read forms change their target only when the value exists and scans.
void ReadInt(const core::CSettingsGroup& group, std::wstring_view name, int& target);
void ReadFloat(const core::CSettingsGroup& group, std::wstring_view name, float& target);
void ReadBool(const core::CSettingsGroup& group, std::wstring_view name, bool& target);
void ReadVector(const core::CSettingsGroup& group, std::wstring_view name, FloatVector& target);
void ReadPoly(const core::CSettingsGroup& group, std::wstring_view name, Poly4& target);
void ReadColor(const core::CSettingsGroup& group, std::wstring_view name, graphics::Color& target);

int GetInt(const core::CSettingsGroup& group, std::wstring_view name);
float GetFloat(const core::CSettingsGroup& group, std::wstring_view name);
// Absent or not scanning: (0, 0), four zero corners, an all-zero rectangle.
FloatVector GetVector(const core::CSettingsGroup& group, std::wstring_view name);
Poly4 GetPoly(const core::CSettingsGroup& group, std::wstring_view name);
FloatRect GetRect(const core::CSettingsGroup& group, std::wstring_view name);

}  // namespace tarn::misc::anim
