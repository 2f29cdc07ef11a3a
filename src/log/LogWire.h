#pragma once
// The messages of the logging-service protocol, built byte for byte. All integers are
// little-endian; wide text travels as UTF-16LE.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarn::core::logwire {

// The shared block: a u32 length word, then at most kMaxPayload payload bytes.
constexpr std::size_t kBlockSize = 0x10000;
constexpr std::size_t kMaxPayload = 0xFFFC;
// The registration message never grows beyond this.
constexpr std::size_t kRegistrationCapacity = 4096;

// Local time as the record carries it; dayOfWeek counts from Sunday = 0.
struct LogTime {
  std::uint16_t year, month, dayOfWeek, day, hour, minute, second, milliseconds;
};

LogTime LocalTimeNow();

// u32 process id, the three object names and every recipient, each NUL-terminated, then
// one more NUL ending the list. Recipients that would not fit the capacity are left out.
std::string BuildRegistration(std::uint32_t processId, std::string_view blockName,
                              std::string_view readEventName, std::string_view writeEventName,
                              const std::vector<std::string>& recipients);

// "tarnlog1", the computer name and the project name, each NUL-terminated, then one more NUL.
std::string BuildHello(std::wstring_view computerName, std::wstring_view projectName);

// u32 length R (itself included), the time, the NUL-terminated channel name, the u32 level
// and the NUL-terminated text. Text (and, when absurdly long, the channel name) is cut at a
// character boundary so that R stays at most kMaxPayload and the whole record fits the block.
std::string BuildRecord(const LogTime& time, std::wstring_view channel, std::int32_t level,
                        std::wstring_view text);

// Leaves a payload in the block as the service reads it: the length word as asked, then
// the payload bytes, of which at most kMaxPayload are copied.
void PlacePayload(unsigned char* block, const void* data, std::size_t length);

// Splits the configured recipient list at commas. A comma at the start of a name (first
// position, or right after another comma) belongs to that name, so no name is ever empty.
std::vector<std::string> SplitRecipients(std::string_view value);

}  // namespace tarn::core::logwire
