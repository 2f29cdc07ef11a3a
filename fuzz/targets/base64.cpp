// Base64 text of any bytes: one line of the alphabet, four characters per three bytes.
#include "FuzzSupport.h"
#include "misc/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text = tarn::misc::CBase64().Encode(data, size);
  TARN_FUZZ_CHECK(text.size() == (size + 2) / 3 * 4);
  for (char c : text) {
    const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                          c == '+' || c == '/' || c == '=';
    TARN_FUZZ_CHECK(alphabet);
  }
  return 0;
}
