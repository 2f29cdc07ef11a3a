#pragma once
// Reads of numbers from widget settings nodes that never let bad text through: a value
// that is not a number, or a float that is not finite, is reported on the "gui" channel
// and leaves the target unchanged.
#include <string_view>

#include "graphics/Color.h"

namespace tarn::core {
class CSettingsGroup;
}

namespace tarn::gui {

void ReadFloatValue(const core::CSettingsGroup& node, std::wstring_view name, float& target);
void ReadIntValue(const core::CSettingsGroup& node, std::wstring_view name, int& target);
void ReadUnsignedValue(const core::CSettingsGroup& node, std::wstring_view name, unsigned& target);
void ReadColorValue(const core::CSettingsGroup& node, std::wstring_view name,
                    graphics::Color& target);

}  // namespace tarn::gui
