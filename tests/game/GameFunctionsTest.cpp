/*
 * Checks the free helpers behind profiles, GUIDs and stored values: profile-name validation, GUID
 * creation and formatting, the constants group, strict number parsing, and reading integers from a
 * parsed settings tree. It also checks which GUID strings may name files. Each test calls the
 * functions directly and needs no fixture state, apart from the settings tree that
 * test::ParseSettings builds.
 */
#include "game/GameFunctions.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>

#include "core/Settings.h"
#include "game/Persistence.h"
#include "platform/Guid.h"
#include "Fixture.h"

namespace game {
namespace {

// Only the plain space counts as blank here: a tab or a no-break space alone is a valid name. The
// name's size is streamed because a wide string does not print to the narrow failure message.
TEST(GameFunctions, ProfileNameNeedsSomethingBesidesBlanks) {
  const std::pair<std::wstring, bool> cases[] = {
      {L"", false}, {L"   ", false}, {L" a ", true}, {L"\t", true}, {L"\u00a0", true}};
  for (const auto& [name, valid] : cases) EXPECT_EQ(IsValidProfileName(name), valid) << name.size();
}

// Over 200 draws, each GUID must be 11 to 32 lower-hex digits, pass IsSafeFileGuid, and differ
// from every earlier one, since the set's insert reports a duplicate.
TEST(GameFunctions, GuidStringsAreLowerHexAndNew) {
  std::set<std::wstring> seen;
  for (int i = 0; i < 200; ++i) {
    const std::wstring guid = CreateGUIDString();
    EXPECT_GE(guid.size(), 11u);
    EXPECT_LE(guid.size(), 32u);
    EXPECT_EQ(guid.find_first_not_of(L"0123456789abcdef"), std::wstring::npos) << guid;
    EXPECT_TRUE(IsSafeFileGuid(guid));
    EXPECT_TRUE(seen.insert(guid).second);
  }
}

TEST(GameFunctions, GuidFieldsAreWrittenWithoutLeadingZeros) {
  tarn::platform::Guid guid;
  guid.bytes = {0x00, 0x00, 0x00, 0x01, 0x00, 0xAB, 0xC0, 0xDE, 0x00, 0x0F, 0xFF, 0x10, 0, 0, 0, 0x7};
  // With 0xFF in every byte there are no leading zeros to drop, so each of the 16 bytes gives two
  // digits: 32 'f's.
  EXPECT_EQ(FormatGUIDString(guid), L"1" L"ab" L"c0de" L"0" L"f" L"ff" L"10" L"000" L"7");
  guid.bytes.fill(0xFF);
  EXPECT_EQ(FormatGUIDString(guid), std::wstring(32, L'f'));
}

TEST(GameFunctions, ConstantsGroupWithoutApplicationIsEmpty) {
  // The addresses are compared, so the result must be the shared empty group itself and not a copy
  // of it.
  EXPECT_EQ(&GetConstantsGroup(), &tarn::core::CSettingsGroup::GetEmptyGroup());
}

TEST(Persistence, IntegersParseStrictlyAndSaturate) {
  struct Case {
    const wchar_t* text;
    bool ok;
    int value;
  } cases[] = {{L"42", true, 42},
               {L"-7", true, -7},
               {L"+5", true, 5},
               {L"2147483647", true, INT_MAX},
               {L"2147483648", true, INT_MAX},
               {L"-99999999999999999999999", true, INT_MIN},
               {L"", false, 99},
               {L"12abc", false, 99},
               {L" 1", false, 99},
               {L"+-1", false, 99},
               {L"\u0661", false, 99}};
  // A failed parse must leave the target at 99. An overflow still succeeds, clamped to INT_MAX or
  // INT_MIN. Only ASCII digits after one optional sign count, so a leading blank, a doubled sign
  // or a non-ASCII digit fails.
  for (const Case& c : cases) {
    int value = 99;
    EXPECT_EQ(ParseInt(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.value) << c.text;
  }
  float f = 1;
  EXPECT_TRUE(ParseFloat(L"37.5", f));
  EXPECT_EQ(f, 37.5f);
  // NaN, infinity and an out-of-range exponent are refused like text, and f keeps the 37.5 parsed
  // before.
  for (const wchar_t* bad : {L"nan", L"inf", L"1e999", L"x", L""}) EXPECT_FALSE(ParseFloat(bad, f)) << bad;
  EXPECT_EQ(f, 37.5f);
}

TEST(Persistence, ValuesKeepTheirTargetWhenMissingOrNotANumber) {
  auto tree = test::ParseSettings(R"(<g a="12" b="" c="oops" d="1.5"/>)");
  const auto& g = tree->GetChild(L"g");
  int a = 5, b = 5, c = 5, missing = 5;
  // An empty attribute reads as 0, while text that is no number and a missing attribute both leave
  // the target at 5. GetIntValue on "1.5" gives 0.
  ReadIntValue(g, L"a", a);
  ReadIntValue(g, L"b", b);
  ReadIntValue(g, L"c", c);
  ReadIntValue(g, L"missing", missing);
  EXPECT_EQ(a, 12);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(c, 5);
  EXPECT_EQ(missing, 5);
  EXPECT_EQ(GetIntValue(g, L"d"), 0);
}

TEST(Persistence, OnlyPlainGuidsNameFiles) {
  // Braces, dashes, underscores and upper-case hex pass. Empty text, dots, path separators, blanks
  // and non-ASCII letters fail, and so does a run of 65 characters.
  for (const wchar_t* ok : {L"3f2a9c", L"{0A1B-cd_2}", L"a"}) EXPECT_TRUE(IsSafeFileGuid(ok)) << ok;
  for (const wchar_t* bad : {L"", L"..", L"..\\..\\x", L"a/b", L"a b", L"x.ach", L"\u00e9"})
    EXPECT_FALSE(IsSafeFileGuid(bad)) << bad;
  EXPECT_FALSE(IsSafeFileGuid(std::wstring(65, L'a')));
}

}  // namespace
}  // namespace game
