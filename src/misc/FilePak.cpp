/*
 * Reads the image pack in place. Open maps the first four bytes to learn the header length, then
 * maps the whole header and hands it to ReadDirectory. ReadDirectory fills a map from names to
 * entries, where each name is the current-directory prefix plus a stored name. The reader keeps
 * the descriptor, size and modification time only after the directory reads cleanly. GetFile looks
 * a name up, checks through IsUnchanged that the file still has that size and time, and maps a
 * page-aligned window at or before the entry's data into the caller's FileView, which unmaps it on
 * Release.
 */
#include "misc/FilePak.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <vector>

#include "log/Assertion.h"
#include "log/SubSystemLogClient.h"
#include "platform/Path.h"
#include "platform/Text.h"

namespace tarn::misc {
namespace {

constexpr char kSource[] = ".\\misc\\FilePak";
// Offset, size and name length, four bytes each, come before every entry's name.
constexpr std::uint64_t kEntryFixedBytes = 12;

void ReportCheck(const char* expression, int line) { core::ReportAssertion(expression, kSource, line); }

std::int64_t ModifiedNs(const struct stat& info) {
  // Nanoseconds since the epoch, so a rewrite within the same second still counts as a change
  // where the file system keeps sub-second times.
  return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
}

// Little-endian whatever the host: bytes 01 00 00 00 give 1.
std::uint32_t ReadU32(const unsigned char* bytes) {
  return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
         static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

// A read-only mapping of [start, start + length) of a file, unmapped on scope exit.
class CMapping {
 public:
  CMapping(int file, std::uint64_t start, std::uint64_t length) : m_Length(length) {
    // A zero length, or one that size_t cannot hold, leaves Get null, which callers treat as a
    // failed read.
    if (length == 0 || length > SIZE_MAX) return;
    // Both uses pass start 0, which meets mmap's rule that the offset be page-aligned.
    void* base = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, file, static_cast<off_t>(start));
    if (base != MAP_FAILED) m_Base = static_cast<unsigned char*>(base);
  }
  ~CMapping() {
    if (m_Base) munmap(m_Base, m_Length);
  }
  CMapping(const CMapping&) = delete;
  CMapping& operator=(const CMapping&) = delete;

  const unsigned char* Get() const { return m_Base; }

 private:
  unsigned char* m_Base = nullptr;
  std::uint64_t m_Length;
};

}  // namespace

std::wstring CurrentDirectoryPrefix() {
  std::vector<char> buffer(PATH_MAX);
  // When getcwd fails, the prefix is a bare backslash, so full names become a backslash plus the
  // stored name.
  if (!getcwd(buffer.data(), buffer.size())) return L"\\";
  return platform::Utf8ToWide(buffer.data()) + L"\\";
}

std::wstring PackName(const std::wstring& fullName) {
  const std::wstring prefix = CurrentDirectoryPrefix();
  std::wstring name = fullName;
  // Only the part after the prefix is turned, so the prefix keeps the separators getcwd gave and
  // still matches the directory keys. A name that does not start with the prefix is turned
  // throughout.
  const std::size_t below = name.compare(0, prefix.size(), prefix) == 0 ? prefix.size() : 0;
  std::replace(name.begin() + static_cast<std::ptrdiff_t>(below), name.end(), L'/', L'\\');
  return name;
}

void CFilePak::FileView::Release() {
  // The mapping began m_Delta bytes before the file's data, so its length is m_Delta + m_Size. A
  // failed munmap is only reported, and the view is emptied in either case.
  if (m_Base && munmap(m_Base, m_Delta + m_Size) != 0) ReportCheck("success", __LINE__);
  m_Base = nullptr;
  m_Delta = 0;
  m_Size = 0;
}

CFilePak::CFilePak() {
  const long page = sysconf(_SC_PAGESIZE);
  // This is the alignment unit for mapping offsets in GetFile; it falls back to 4096 when sysconf
  // fails.
  m_Granularity = page > 0 ? static_cast<std::size_t>(page) : 4096;
}

CFilePak::~CFilePak() { Close(); }

CFilePak& CFilePak::Instance() {
  static CFilePak pak;
  return pak;
}

void CFilePak::Close() {
  if (m_File >= 0) close(m_File);
  m_File = -1;
  m_Open = false;
  m_Directory.clear();
  m_DataOffset = 0;
}

void CFilePak::Open(std::wstring_view fileName) {
  // Reopening first drops the previous descriptor and directory, so a failed Open leaves the
  // reader closed rather than still on the old pack.
  Close();
  const int file = open(platform::ToOsPath(fileName).c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return;
  struct stat info {};
  if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(file);
    return;
  }
  const auto fileSize = static_cast<std::uint64_t>(info.st_size);
  bool ok = false;
  // Eight bytes is the smallest pack: the header-length word and the count.
  if (fileSize >= 8) {
    std::uint64_t headerEnd = 0;
    {
      const CMapping first(file, 0, 4);
      // The first word counts the header bytes after itself, so the header ends four bytes later:
      // a word of 20 gives headerEnd 24.
      if (first.Get()) headerEnd = std::uint64_t{ReadU32(first.Get())} + 4;
    }
    // A headerEnd below 8 cannot hold the count, and one past the file size would map beyond the
    // file.
    if (headerEnd < 8 || headerEnd > fileSize) {
      ReportCheck("curpos <= header_end", __LINE__);
    } else {
      const CMapping header(file, 0, headerEnd);
      ok = header.Get() && ReadDirectory(header.Get(), headerEnd, fileSize);
    }
  }
  if (!ok) {
    m_Directory.clear();
    close(file);
    misc::GetLog().LogFormat(core::Error, L"Image pack '%s' is damaged and stays closed",
                             platform::ToLogPath(fileName));
    return;
  }
  // The descriptor stays open for later GetFile mappings; the size and time are what IsUnchanged
  // compares against.
  m_File = file;
  m_Open = true;
  m_FileName = fileName;
  m_FileSize = fileSize;
  m_ModifiedNs = ModifiedNs(info);
  // Clearing the flag lets a later overwrite of the newly opened pack be reported again.
  m_ChangeReported.store(false);
}

bool CFilePak::ReadDirectory(const unsigned char* header, std::uint64_t headerEnd,
                             std::uint64_t fileSize) {
  const std::uint64_t count = ReadU32(header + 4);
  std::uint64_t pos = 8;
  // Every entry takes at least its fixed fields, so a larger count cannot fit the header.
  if (count > (headerEnd - pos) / kEntryFixedBytes) {
    ReportCheck("curpos <= header_end", __LINE__);
    return false;
  }
  // Keys use the directory that is current at open time; callers of GetFile must build names with
  // the same prefix, as PackName does.
  const std::wstring prefix = CurrentDirectoryPrefix();
  m_Directory.reserve(static_cast<std::size_t>(count));
  // Entry offsets are checked against the data area only, which runs from headerEnd to the end of
  // the file.
  const std::uint64_t dataSize = fileSize - headerEnd;
  std::uint64_t sum = 0;
  for (std::uint64_t i = 0; i < count; ++i) {
    // This is checked for each entry because names vary in length; the count test above only
    // bounds the fixed fields.
    if (headerEnd - pos < kEntryFixedBytes) {
      ReportCheck("curpos <= header_end", __LINE__);
      return false;
    }
    const Entry entry{ReadU32(header + pos), ReadU32(header + pos + 4)};
    const std::uint64_t nameBytes = ReadU32(header + pos + 8);
    pos += kEntryFixedBytes;
    if (nameBytes > headerEnd - pos) {
      ReportCheck("curpos <= header_end", __LINE__);
      return false;
    }
    // Both values come from 32-bit fields held in 64 bits, so the sum cannot wrap. For example,
    // offset 100 and size 50 need a data area of at least 150 bytes.
    if (entry.offset + entry.size > dataSize) {
      misc::GetLog().LogFormat(core::Error, "Image pack entry %u lies past the end of the file",
                               static_cast<unsigned>(i));
      return false;
    }
    // The name length is in bytes and UTF-16 units take two bytes each. An odd length leaves its
    // last byte out of the name, but pos still advances by the full count.
    std::wstring name = prefix + platform::Utf16LeToWide(header + pos, nameBytes / 2);
    pos += nameBytes;
    // emplace keeps the first entry under a repeated name and ignores later ones.
    m_Directory.emplace(std::move(name), entry);
    sum += entry.size;
  }
  if (sum > UINT32_MAX) {
    misc::GetLog().LogString(core::Error, "Image pack sizes overflow 32 bits");
    return false;
  }
  // A data area that the entries do not fill exactly is only reported; the pack still opens.
  if (headerEnd + sum != fileSize) ReportCheck("m_DataOffset + data_size == file_size", __LINE__);
  m_DataOffset = headerEnd;
  return true;
}

// A pack replaced by a new file (as the image pack tool writes it) keeps the open one as
// it was; only a pack written over in place changes under the reader.
bool CFilePak::IsUnchanged() const {
  // A failed fstat counts as a change.
  struct stat info {};
  if (fstat(m_File, &info) == 0 && static_cast<std::uint64_t>(info.st_size) == m_FileSize &&
      ModifiedNs(info) == m_ModifiedNs)
    return true;
  // exchange makes only the first failure after an Open log the message, even when calls race on a
  // changed pack.
  if (!m_ChangeReported.exchange(true))
    misc::GetLog().LogFormat(core::Error,
                             L"Image pack '%s' was written over while the game runs: its pictures are not read "
                             L"from it again until the game starts anew",
                             platform::ToLogPath(m_FileName));
  return false;
}

bool CFilePak::GetFile(const std::wstring& fullName, FileView& view) const {
  // The view is emptied first, so every false return leaves it empty.
  view.Release();
  if (!m_Open) return false;
  const auto found = m_Directory.find(fullName);
  if (found == m_Directory.end() || !IsUnchanged()) return false;
  const std::uint64_t start = m_DataOffset + found->second.offset;
  // With 4096-byte pages, start 10000 gives windowStart 8192 and delta 1808. The mapping covers
  // delta + size bytes, and GetData adds delta back.
  const std::uint64_t windowStart = start - start % m_Granularity;
  const std::uint64_t delta = start - windowStart;
  const std::uint64_t size = found->second.size;
  // An empty entry succeeds with an empty view, because mmap refuses a length of zero.
  if (size == 0) return true;
  void* base = mmap(nullptr, size + delta, PROT_READ, MAP_PRIVATE, m_File,
                    static_cast<off_t>(windowStart));
  if (base == MAP_FAILED) {
    ReportCheck("map", __LINE__);
    // A failed mapping is reported but still returns true, with an empty view whose GetData is
    // null.
    return true;
  }
  view.m_Base = static_cast<unsigned char*>(base);
  view.m_Delta = static_cast<std::size_t>(delta);
  view.m_Size = static_cast<std::size_t>(size);
  return true;
}

}  // namespace tarn::misc
