/*
 * Reads the surface table, a list of picture paths with their sizes, and hands each record to a
 * caller's sink. ReadSurfaceTable maps a non-empty regular file read-only and passes the bytes to
 * ParseSurfaceTable. The parser pulls three lines at a time from CUnitReader and turns the last
 * two into ints with ToInt. A size that fails IsSaneImageSize is logged and its record dropped,
 * and reading goes on, since all three lines were already consumed.
 */
#include "misc/SurfaceTable.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cwctype>

#include "log/SubSystemLogClient.h"
#include "misc/imagelib/ImageData.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace tarn::misc {
namespace {

// Walks the bytes as 16-bit little-endian code units, with m_Pos at the start of the next unread
// line.
class CUnitReader {
 public:
  // Halving rounds down, so an odd trailing byte is never read.
  CUnitReader(const unsigned char* bytes, std::size_t size) : m_Bytes(bytes), m_Count(size / 2) {}

  // The next line without its LF, its surrogate pairs joined into one character as the pack's
  // names are; false when no LF ends it.
  bool NextLine(std::wstring& line) {
    for (std::size_t i = m_Pos; i < m_Count; ++i) {
      if (Unit(i) == u'\n') {
        line = platform::Utf16LeToWide(m_Bytes + 2 * m_Pos, i - m_Pos);
        m_Pos = i + 1;
        return true;
      }
    }
    // With no LF, the rest of the text is still returned and m_Pos does not move; the parser stops
    // on the false result.
    line = platform::Utf16LeToWide(m_Bytes + 2 * m_Pos, m_Count - m_Pos);
    return false;
  }
  bool AtEnd() const { return m_Pos == m_Count; }

 private:
  char16_t Unit(std::size_t i) const {
    // Low byte first: the bytes 0x0A 0x00 give u'\n'.
    return static_cast<char16_t>(m_Bytes[2 * i] | m_Bytes[2 * i + 1] << 8);
  }

  const unsigned char* m_Bytes;
  std::size_t m_Count;
  std::size_t m_Pos = 0;
};

// Signed decimal as the C library reads it: leading white space and a sign allowed,
// stopping at the first other character, 0 without digits; saturated to int.
int ToInt(const std::wstring& text) {
  std::size_t i = 0;
  while (i < text.size() && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
  std::int64_t value = 0;
  for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
    value = value * 10 + (text[i] - L'0');
    // Capping at INT_MAX + 1 stops long digit runs from overflowing the 64-bit value, and still
    // lets "-2147483648" reach INT_MIN exactly after negation.
    if (value > INT_MAX) value = std::int64_t{INT_MAX} + 1;
  }
  if (negative) value = -value;
  return static_cast<int>(value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : value);
}

}  // namespace

void ParseSurfaceTable(const unsigned char* bytes, std::size_t size, const std::wstring& prefix,
                       const SurfaceRecordSinkT& sink) {
  CUnitReader reader(bytes, size);
  std::wstring path, width, height;
  while (!reader.AtEnd()) {
    if (!reader.NextLine(path) || !reader.NextLine(width) || !reader.NextLine(height)) {
      misc::GetLog().LogFormat(core::Warning, L"Surface table ends inside the record of '%s'",
                               platform::ToLogPath(path));
      return;
    }
    const int w = ToInt(width);
    const int h = ToInt(height);
    if (!imagelib::IsSaneImageSize(w, h)) {
      misc::GetLog().LogFormat(core::Error, L"Surface table gives '%s' the size %ix%i", platform::ToLogPath(path), w,
                               h);
      continue;
    }
    sink(prefix + path, w, h);
  }
}

void ReadSurfaceTable(std::wstring_view fileName, const std::wstring& prefix,
                      const SurfaceRecordSinkT& sink) {
  const int file = open(platform::ToOsPath(fileName).c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return;
  struct stat info {};
  // mmap rejects a zero length, so empty files are skipped here, along with anything that is not a
  // regular file.
  if (fstat(file, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    const auto size = static_cast<std::size_t>(info.st_size);
    void* base = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, file, 0);
    if (base != MAP_FAILED) {
      ParseSurfaceTable(static_cast<const unsigned char*>(base), size, prefix, sink);
      munmap(base, size);
    }
  }
  close(file);
}

}  // namespace tarn::misc
