/*
 * Checks that CBase64::Encode matches the standard vectors, including padding and the bytes 0xFF
 * and 0x00, and that long input produces no line breaks.
 */
#include <gtest/gtest.h>

#include <string>

#include "misc/Base64.h"

namespace tarn::misc {
namespace {

TEST(Base64, EncodesTheStandardVectorsWithPadding) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
      {std::string("\xFF\xFE\x00\x3F", 4), "//4APw=="},
  };
  for (const auto& [input, expected] : cases)
    EXPECT_EQ(CBase64().Encode(input.data(), input.size()), expected) << input;
}

TEST(Base64, LongInputStaysOnOneLine) {
  const std::string input(3000, 'x');
  const std::string encoded = CBase64().Encode(input.data(), input.size());
  // 3000 bytes make 1000 groups of three, each four characters long, so 4000 characters and no
  // padding.
  EXPECT_EQ(encoded.size(), 4000u);
  EXPECT_EQ(encoded.find_first_of("\r\n"), std::string::npos);
}

}  // namespace
}  // namespace tarn::misc
