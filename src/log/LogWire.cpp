/*
 * Builds the logging protocol's messages byte by byte into std::string buffers. Integers are
 * appended low byte first through AppendU16 and AppendU32. Wide text is cut at its first NUL,
 * converted to UTF-16 and appended unit by unit with a zero unit after it. BuildRecord sizes the
 * channel and text so the record fits the block; PlacePayload writes a payload behind its length
 * word; SplitRecipients parses the ini recipient list.
 */
#include "log/LogWire.h"

#include <time.h>

#include <algorithm>
#include <cstring>

#include "platform/Text.h"

namespace tarn::core::logwire {
namespace {

// The 16 time bytes are eight u16 fields, which gives 28 fixed bytes in all.
constexpr std::size_t kRecordFixedBytes = 4 + 16 + 2 + 4 + 2;  // length, time, level, two NULs

void AppendU16(std::string& out, std::uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void AppendU32(std::string& out, std::uint32_t value) {
  // For example, 0x01020304 is appended as 04 03 02 01.
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

void AppendUnits(std::string& out, std::u16string_view units) {
  for (char16_t unit : units) AppendU16(out, unit);
  AppendU16(out, 0);
}

// At most maxUnits code units, never ending inside a surrogate pair.
std::u16string_view CutUnits(std::u16string_view units, std::size_t maxUnits) {
  if (units.size() <= maxUnits) return units;
  units = units.substr(0, maxUnits);
  // With maxUnits 3, "ab" followed by a surrogate pair is cut to "ab" plus a high surrogate, which
  // is then dropped, leaving "ab".
  if (!units.empty() && units.back() >= 0xD800 && units.back() <= 0xDBFF) units.remove_suffix(1);
  return units;
}

// The text up to its first NUL, as a receiver of terminated strings would read it.
std::u16string ToUnits(std::wstring_view text) {
  // find returns npos when there is no NUL, and substr then keeps the whole text.
  return platform::WideToUtf16(text.substr(0, text.find(L'\0')));
}

}  // namespace

LogTime LocalTimeNow() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  auto u16 = [](long value) { return static_cast<std::uint16_t>(value); };
  return LogTime{u16(local.tm_year + 1900L), u16(local.tm_mon + 1L), u16(local.tm_wday),
                 u16(local.tm_mday),         u16(local.tm_hour),     u16(local.tm_min),
                 u16(std::min(local.tm_sec, 59)), u16(now.tv_nsec / 1000000)};
}

std::string BuildRegistration(std::uint32_t processId, std::string_view blockName,
                              std::string_view readEventName, std::string_view writeEventName,
                              const std::vector<std::string>& recipients) {
  std::string out;
  AppendU32(out, processId);
  for (std::string_view name : {blockName, readEventName, writeEventName}) {
    // A name is cut at any embedded NUL, so that the receiver's list stays in step.
    out.append(name.substr(0, name.find('\0')));
    out += '\0';
  }
  for (const std::string& recipient : recipients) {
    const std::string_view name(recipient.c_str());
    if (name.empty()) continue;  // an empty name would end the list early
    // The 2 counts the name's own NUL and the final NUL of the list. For example, at size 4090 a
    // 5-byte name would make 4097, so it and all later names are left out.
    if (out.size() + name.size() + 2 > kRegistrationCapacity) break;
    out.append(name);
    out += '\0';
  }
  out += '\0';
  return out;
}

std::string BuildHello(std::wstring_view computerName, std::wstring_view projectName) {
  std::string out;
  for (std::wstring_view text : {std::wstring_view(L"tarnlog1"), computerName, projectName}) {
    AppendUnits(out, ToUnits(text));
  }
  // The extra zero unit ends the list of strings.
  AppendU16(out, 0);
  return out;
}

std::string BuildRecord(const LogTime& time, std::wstring_view channel, std::int32_t level,
                        std::wstring_view text) {
  // That is (0xFFFC - 28) / 2 = 32752 units for the channel and text together.
  constexpr std::size_t kUnitsAvailable = (kMaxPayload - kRecordFixedBytes) / 2;
  const std::u16string channelUnits = ToUnits(channel);
  const std::u16string textUnits = ToUnits(text);
  const auto channelCut = CutUnits(channelUnits, kUnitsAvailable);
  // The text gets what the channel leaves. With a 5-unit channel the text may take 32747 units,
  // making R = 28 + 2 × 32752 = 0xFFFC.
  const auto textCut = CutUnits(textUnits, kUnitsAvailable - channelCut.size());

  const std::size_t length = kRecordFixedBytes + 2 * (channelCut.size() + textCut.size());
  std::string out;
  out.reserve(length);
  AppendU32(out, static_cast<std::uint32_t>(length));
  for (std::uint16_t field : {time.year, time.month, time.dayOfWeek, time.day, time.hour,
                              time.minute, time.second, time.milliseconds}) {
    AppendU16(out, field);
  }
  AppendUnits(out, channelCut);
  // A negative level is sent as its two's-complement bits.
  AppendU32(out, static_cast<std::uint32_t>(level));
  AppendUnits(out, textCut);
  return out;
}

void PlacePayload(unsigned char* block, const void* data, std::size_t length) {
  const auto word = static_cast<std::uint32_t>(length);
  // The length word keeps the requested length even when only 0xFFFC bytes are copied; 4 + 0xFFFC
  // is exactly the block size.
  for (int i = 0; i < 4; ++i) block[i] = static_cast<unsigned char>(word >> (8 * i));
  const std::size_t copied = std::min(length, kMaxPayload);
  // Skipping an empty copy means data is never read when the length is 0.
  if (copied > 0) std::memcpy(block + 4, data, copied);
}

std::vector<std::string> SplitRecipients(std::string_view value) {
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start < value.size()) {
    // A comma at the start belongs to the name; the name ends at the next comma after it.
    const std::size_t end = std::min(value.find(',', start + 1), value.size());
    names.emplace_back(value.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

}  // namespace tarn::core::logwire
