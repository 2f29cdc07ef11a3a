/*
 * Turns bytes into Base64 text: each full three bytes give four characters, and a last one or two
 * bytes give two or three characters padded with "=" to four.
 */
#include "misc/Base64.h"

namespace tarn::misc {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::string CBase64::Encode(const void* bytes, std::size_t length) const {
  const auto* in = static_cast<const unsigned char*>(bytes);
  std::string out;
  out.reserve((length + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= length; i += 3) {
    const unsigned group = (in[i] << 16) | (in[i + 1] << 8) | in[i + 2];
    out += kAlphabet[(group >> 18) & 63];
    out += kAlphabet[(group >> 12) & 63];
    out += kAlphabet[(group >> 6) & 63];
    out += kAlphabet[group & 63];
  }
  const std::size_t rest = length - i;
  if (rest == 0) return out;
  // Missing bytes count as zero; one byte 0x4D gives "TQ==".
  const unsigned group = (in[i] << 16) | (rest == 2 ? in[i + 1] << 8 : 0);
  out += kAlphabet[(group >> 18) & 63];
  out += kAlphabet[(group >> 12) & 63];
  out += rest == 2 ? kAlphabet[(group >> 6) & 63] : '=';
  out += '=';
  return out;
}

}  // namespace tarn::misc
