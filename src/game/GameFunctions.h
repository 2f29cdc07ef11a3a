#pragma once
// Free functions of the game that its persistence classes and scripts share.
#include <string>
#include <string_view>

namespace tarn::core {
class CSettingsGroup;
}
namespace tarn::platform {
struct Guid;
}

namespace game {

// The settings group "Constants" of the application's settings root; the shared empty
// group when there is no application or the constants define none.
const tarn::core::CSettingsGroup& GetConstantsGroup();

// A new GUID as Data1, Data2, Data3 and the eight bytes of Data4, each in lower-case
// hexadecimal without leading zeros or separators (11 to 32 characters).
std::wstring CreateGUIDString();
// That text of a given GUID (bytes in the order of its usual text form).
std::wstring FormatGUIDString(const tarn::platform::Guid& guid);

// True when the name holds at least one character other than the blank.
bool IsValidProfileName(const std::wstring& name);

}  // namespace game
