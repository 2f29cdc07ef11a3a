#pragma once
// Fresh random (version 4) GUIDs from the kernel's random source.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace tarn::platform {

struct Guid {
  std::array<std::uint8_t, 16> bytes{};
};

// A new random GUID; nothing when the random source cannot be read.
std::optional<Guid> CreateGuid();

// The usual text form: 36 lower-case characters, "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx".
std::string GuidToString(const Guid& guid);

// CreateGuid in its text form; nothing on failure.
std::optional<std::string> CreateGuidString();

}  // namespace tarn::platform
