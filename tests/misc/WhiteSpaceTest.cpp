/*
 * IsWhiteSpace accepts ASCII spaces and the Unicode space separators. It rejects control
 * characters, NEL, the zero-width space, the line separator, the BOM, and 0x10020, whose low 16
 * bits are a space.
 */
#include <gtest/gtest.h>

#include "misc/WhiteSpace.h"

namespace tarn::misc {
namespace {

TEST(WhiteSpaceTest, SpacesAndSeparatorsOnly) {
  for (wchar_t c : {L' ', L'\t', L'\n', L'\r', L'\f', L'\v', wchar_t(0xA0), wchar_t(0x1680),
                    wchar_t(0x2000), wchar_t(0x200A), wchar_t(0x202F), wchar_t(0x205F),
                    wchar_t(0x3000)})
    EXPECT_TRUE(IsWhiteSpace(c)) << int(c);
  for (wchar_t c : {L'a', L'\0', wchar_t(0x1F), wchar_t(0x85), wchar_t(0x200B), wchar_t(0x2028),
                    wchar_t(0xFEFF), wchar_t(0x10020)})
    EXPECT_FALSE(IsWhiteSpace(c)) << int(c);
}

}  // namespace
}  // namespace tarn::misc
