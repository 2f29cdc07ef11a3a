/*
 * Checks the byte layouts that the log wire helpers build. These cover the registration datagram,
 * the hello payload, a timed record with its length word and level, and the cutting of over-long
 * records. They also cover how a payload is placed into the shared block and how a recipient list
 * is split at commas.
 */
#include "log/LogWire.h"

#include <gtest/gtest.h>

namespace tarn::core::logwire {
namespace {

using namespace std::string_literals;

// UTF-16LE bytes of ASCII text, without terminator.
std::string U16(const std::string& ascii) {
  std::string out;
  // Puts a zero high byte after each character, which is correct only for ASCII input.
  for (char c : ascii) out += c, out += '\0';
  return out;
}

TEST(LogWire, RegistrationMessage) {
  // The process id is written little-endian first. Each string ends in NUL, and a second NUL after
  // the last recipient ends the list.
  const std::string message =
      BuildRegistration(0x01020304, "/id_file", "/id_readevent", "/id_writeevent", {".", "alpha", ",b"});
  EXPECT_EQ(message, "\x04\x03\x02\x01"
                     "/id_file\0/id_readevent\0/id_writeevent\0"
                     ".\0alpha\0,b\0\0"s);
}

TEST(LogWire, RegistrationNeverOutgrowsItsBuffer) {
  // Whatever the builder leaves out to fit kRegistrationCapacity, the double NUL that ends the
  // list must survive.
  const std::vector<std::string> recipients(100, std::string(100, 'm'));
  const std::string message = BuildRegistration(1, "/b", "/r", "/w", recipients);
  EXPECT_LE(message.size(), kRegistrationCapacity);
  EXPECT_EQ(message.substr(message.size() - 2), "\0\0"s);  // the list is still ended
}

TEST(LogWire, HelloPayload) {
  EXPECT_EQ(BuildHello(L"PC", L"untitled_project"),
            U16("tarnlog1") + "\0\0"s + U16("PC") + "\0\0"s + U16("untitled_project") +
                "\0\0\0\0"s);
}

TEST(LogWire, RecordMessage) {
  // R = 4 (length) + 16 (eight time fields) + 10 ("core" plus NUL in UTF-16) + 4 (level) + 8
  // (three text units plus NUL) = 42.
  const LogTime time{2026, 12, 6, 12, 13, 52, 8, 0x1FF};
  const std::string record = BuildRecord(time, L"core", 30, L"\u00e9\U0001F600");
  const std::string expected = "\x2A\0\0\0"s                      // R = 42
                               "\xEA\x07\x0C\0\x06\0\x0C\0"s      // year, month, weekday, day
                               "\x0D\0\x34\0\x08\0\xFF\x01"s      // hour, minute, second, ms
                               + U16("core") + "\0\0"s +
                               "\x1E\0\0\0"s                      // level 30
                               "\xE9\0\x3D\xD8\x00\xDE\0\0"s;     // text with a surrogate pair
  EXPECT_EQ(record, expected);
  // With channel "x", the level starts at 20 + 4 = 24 and is written as a 32-bit two's complement,
  // so -1 becomes four FF bytes.
  EXPECT_EQ(BuildRecord(time, L"x", -1, L"").substr(24, 4), "\xFF\xFF\xFF\xFF"s);
}

TEST(LogWire, OverLongRecordIsCutToFitTheBlock) {
  const LogTime time{};
  struct Case {
    std::wstring channel;
    std::wstring text;
  };
  const Case cases[] = {
      {L"core", std::wstring(40000, L'a')},
      {L"core", std::wstring(32747, L'a') + L"\U0001F600"},  // the cut falls inside the pair
      {std::wstring(70000, L'c'), L"text"},
  };
  for (const Case& c : cases) {
    const std::string record = BuildRecord(time, c.channel, 10, c.text);
    ASSERT_LE(record.size(), kMaxPayload);
    // Cutting may drop at most one more unit, the high half of a split pair, so the record stays
    // within two bytes of the cap.
    EXPECT_GE(record.size(), kMaxPayload - 2);
    const auto* bytes = reinterpret_cast<const unsigned char*>(record.data());
    // The length word must hold the size after cutting, not the size the record would have had.
    EXPECT_EQ(bytes[0] | bytes[1] << 8 | bytes[2] << 16, static_cast<int>(record.size()));
    EXPECT_EQ(record.substr(record.size() - 2), "\0\0"s);
    // The last text unit sits just before the two-byte terminator.
    const unsigned lastUnit = bytes[record.size() - 4] | bytes[record.size() - 3] << 8;
    EXPECT_FALSE(lastUnit >= 0xD800 && lastUnit <= 0xDBFF) << "lone high surrogate";
  }
}

TEST(LogWire, PayloadOverTheCapKeepsItsLengthWord) {
  // The 0xEE byte after the block catches any write past kBlockSize.
  std::vector<unsigned char> block(kBlockSize + 1, 0xEE);  // one guard byte behind the block
  const std::string payload(0x12345, 'p');
  PlacePayload(block.data(), payload.data(), payload.size());
  // The length word keeps the full 0x12345, while only kMaxPayload bytes are copied.
  EXPECT_EQ(block[0] | block[1] << 8 | block[2] << 16 | block[3] << 24, 0x12345);
  EXPECT_EQ(block[4 + kMaxPayload - 1], 'p');
  EXPECT_EQ(block[kBlockSize], 0xEE);
}

TEST(LogWire, RecipientsSplitAtCommas) {
  struct Case {
    const char* value;
    std::vector<std::string> names;
  };
  // A comma directly after a separating comma, or at the start, belongs to the next name: "a,,b"
  // gives "a" and ",b". A trailing comma adds nothing, and spaces are kept.
  const Case cases[] = {
      {"alpha,beta", {"alpha", "beta"}},
      {" a , b", {" a ", " b"}},
      {",a", {",a"}},
      {"a,,b", {"a", ",b"}},
      {"a,,,b", {"a", ",", "b"}},
      {"a,", {"a"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitRecipients(c.value), c.names) << c.value;
}

}  // namespace
}  // namespace tarn::core::logwire
