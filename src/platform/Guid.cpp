/*
 * Makes version-4 GUIDs by filling 16 bytes from getrandom, or from /dev/urandom when that fails,
 * then stamping the version and variant bits. The text form is hyphenated lower-case hex.
 */
#include "platform/Guid.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>

namespace tarn::platform {
namespace {

bool FillFromGetrandom(std::uint8_t* out, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    // A short read is kept and the loop asks for the rest; an interrupted call is retried.
    const ssize_t got = getrandom(out + done, size - done, 0);
    if (got < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(got);
  }
  return true;
}

bool FillFromUrandom(std::uint8_t* out, std::size_t size) {
  const int fd = open("/dev/urandom", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::size_t done = 0;
  while (done < size) {
    const ssize_t got = read(fd, out + done, size - done);
    if (got < 0 && errno == EINTR) continue;
    // End of file or an error ends the loop, and the fill then fails because fewer bytes came.
    if (got <= 0) break;
    done += static_cast<std::size_t>(got);
  }
  close(fd);
  return done == size;
}

}  // namespace

std::optional<Guid> CreateGuid() {
  Guid guid;
  auto* out = guid.bytes.data();
  // The fallback rewrites all 16 bytes from the start, whatever getrandom left in them.
  if (!FillFromGetrandom(out, guid.bytes.size()) && !FillFromUrandom(out, guid.bytes.size())) {
    return std::nullopt;
  }
  // The high nibble of byte 6 becomes 4, so 0xAB turns into 0x4B. Byte 8 keeps its low six bits
  // under the bits 10, so 0xFF turns into 0xBF.
  guid.bytes[6] = static_cast<std::uint8_t>((guid.bytes[6] & 0x0F) | 0x40);  // version 4
  guid.bytes[8] = static_cast<std::uint8_t>((guid.bytes[8] & 0x3F) | 0x80);  // variant 10xx
  return guid;
}

std::string GuidToString(const Guid& guid) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < guid.bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
    text += kDigits[guid.bytes[i] >> 4];
    text += kDigits[guid.bytes[i] & 0x0F];
  }
  return text;
}

std::optional<std::string> CreateGuidString() {
  const auto guid = CreateGuid();
  if (!guid) return std::nullopt;
  return GuidToString(*guid);
}

}  // namespace tarn::platform
