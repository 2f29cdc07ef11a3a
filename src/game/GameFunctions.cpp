/*
 * Shared game helpers: the "Constants" settings group (or the shared empty group when there is no
 * application), GUID text, and a profile-name check. CreateGUIDString takes the platform's random
 * GUID, or a seeded 64-bit Mersenne Twister's when that fails, and hands it to FormatGUIDString,
 * which prints the first three fields big-endian and then the last eight bytes one by one.
 */
#include "game/GameFunctions.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <random>

#include "app/Application.h"
#include "core/SettingsGroup.h"
#include "log/Format.h"
#include "log/SubSystemLogClient.h"
#include "platform/Guid.h"

namespace game {
namespace {

// Used only when the system's random source cannot be read: a GUID must still be new.
tarn::platform::Guid FallbackGuid() {
  // Seeded once from both clocks and kept across calls, so each fallback GUID continues one
  // sequence.
  static std::mt19937_64 generator(
      static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
  tarn::platform::Guid guid;
  // Each 64-bit draw fills eight bytes, lowest byte first.
  for (std::size_t i = 0; i < guid.bytes.size(); i += 8) {
    const std::uint64_t bits = generator();
    for (std::size_t j = 0; j < 8; ++j) guid.bytes[i + j] = static_cast<std::uint8_t>(bits >> (8 * j));
  }
  return guid;
}

unsigned BigEndian(const tarn::platform::Guid& guid, std::size_t first, std::size_t count) {
  unsigned value = 0;
  // Example: bytes 0x12, 0x34 with first=4, count=2 give 0x1234.
  for (std::size_t i = first; i < first + count; ++i) value = (value << 8) | guid.bytes[i];
  return value;
}

}  // namespace

const tarn::core::CSettingsGroup& GetConstantsGroup() {
  if (!tarn::core::g_Application) return tarn::core::CSettingsGroup::GetEmptyGroup();
  return tarn::core::g_Application->GetSettings().GetChild(L"Constants");
}

std::wstring CreateGUIDString() {
  auto guid = tarn::platform::CreateGuid();
  if (!guid) {
    tarn::core::GetLog().LogString(tarn::core::Error, "CreateGUIDString: the random source failed; using a fallback generator");
    guid = FallbackGuid();
  }
  return FormatGUIDString(*guid);
}

std::wstring FormatGUIDString(const tarn::platform::Guid& guid) {
  // Byte order of the usual text form: Data1, Data2, Data3 big-endian, then Data4.
  std::wstring text = tarn::misc::FormatW(L"%x%x%x", BigEndian(guid, 0, 4), BigEndian(guid, 4, 2),
                                           BigEndian(guid, 6, 2));
  for (std::size_t i = 8; i < 16; ++i) text += tarn::misc::FormatW(L"%x", unsigned{guid.bytes[i]});
  return text;
}

// An empty name finds nothing, so it is invalid like one of blanks only.
bool IsValidProfileName(const std::wstring& name) { return name.find_first_not_of(L' ') != std::wstring::npos; }

}  // namespace game
