/*
 * Writes, deletes, checksums and gzips files through POSIX calls, std::filesystem and zlib, and
 * joins paths as text. It takes program paths and turns them into OS paths with
 * platform::ToOsPath. Both WriteFile overloads build a byte string for WriteBytes, which creates
 * the folder and then either appends through a plain descriptor or replaces the file through
 * platform::WriteOsFileSafely. ShDeleteFile resolves the target's folder with ResolveForDelete and
 * compares the result with the working folder through IsSameOrAbove before removing anything.
 * CalcFileCRC feeds chunks of the file through UpdateCRC, whose table is built on the first call.
 */
#include "misc/FileUtils.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "log/SubSystemLogClient.h"
#include "platform/Path.h"
#include "platform/SafeFile.h"
#include "platform/Text.h"

namespace tarn::misc {

namespace fs = std::filesystem;

namespace {

std::array<std::uint32_t, 256> MakeCrcTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    // Each of the eight steps shifts one bit out, folding in the polynomial when that bit is 1;
    // entry i is the result for the single byte i.
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

}  // namespace

std::uint32_t UpdateCRC(std::uint32_t crc, const unsigned char* data, std::size_t size) {
  // A function-local static is initialised once, even when several threads make the first call
  // together.
  static const std::array<std::uint32_t, 256> table = MakeCrcTable();
  // Each byte takes one table lookup. The caller carries crc between calls, so feeding chunks
  // gives the same result as one pass over all the bytes.
  for (std::size_t i = 0; i < size; ++i) crc = (crc >> 8) ^ table[(crc ^ data[i]) & 0xFF];
  return crc;
}

namespace {

// The buffer size for the CRC and gzip loops.
constexpr std::size_t kChunk = 32768;

// Appends bytes to the end of a file, creating it when missing.
bool AppendToFile(const std::string& osPath, std::string_view bytes) {
  // O_APPEND puts every write at the current end, even if the file grows between writes.
  const int fd = open(osPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return false;
  bool ok = true;
  while (ok && !bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    // An interrupted write is retried; a zero-byte write or any other error ends the loop as a
    // failure.
    if (written < 0 && errno == EINTR) continue;
    ok = written > 0;
    if (ok) bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  // close runs even after a failed write, and a failed close also fails the append.
  return close(fd) == 0 && ok;
}

bool WriteBytes(std::wstring_view path, std::string_view bytes, bool append) {
  // Errors in creating the folder are not checked here; a missing folder shows up as a failure of
  // the write itself.
  CreateFolderForPath(path);
  const std::string osPath = platform::ToOsPath(path);
  const bool written =
      append ? AppendToFile(osPath, bytes) : platform::WriteOsFileSafely(osPath, bytes);
  if (!written)
    GetLog().LogFormat(core::Warning, L"WriteFile: cannot write \"%s\"", platform::ToLogPath(path));
  return written;
}

// True when a is b or one of the folders above it (both absolute and normal).
bool IsSameOrAbove(const std::string& a, const std::string& b) {
  if (a == "/") return true;
  // The separator check keeps "/a" from counting as above "/ab".
  return b == a || (b.size() > a.size() && b.compare(0, a.size(), a) == 0 && b[a.size()] == '/');
}

// The absolute path of the thing named, with every folder above it resolved but the
// last component itself left as it is (so a link is not followed). Empty when the
// folder holding it does not exist.
std::string ResolveForDelete(const std::string& osPath) {
  std::error_code error;
  fs::path path(osPath);
  if (path.is_relative()) path = fs::current_path(error) / path;
  // lexically_normal removes "." and ".." as text, without looking at the disk.
  std::string normal = path.lexically_normal().string();
  while (normal.size() > 1 && normal.back() == '/') normal.pop_back();
  if (normal == "/") return normal;
  const auto slash = normal.rfind('/');
  // canonical follows links in the folder part and fails when that folder is missing, which gives
  // the empty result. The last component is appended unresolved, so a link is removed itself. For
  // example, "a/../b/link" under /w becomes canonical("/w/b") plus "/link".
  const fs::path folder = fs::canonical(slash == 0 ? "/" : normal.substr(0, slash), error);
  if (error) return {};
  return (folder / normal.substr(slash + 1)).string();
}

bool IsSeparator(wchar_t c) { return c == L'\\' || c == L'/'; }

}  // namespace

bool WriteFile(std::wstring_view path, std::wstring_view text, bool append, bool wide) {
  std::string bytes;
  if (wide) {
    // The byte-order mark goes only at the start of a whole new file; an append carries on in the
    // encoding already there.
    if (!append) bytes = "\xFF\xFE";
    platform::AppendUtf16Le(bytes, text);
  } else {
    for (char c : platform::WideToUtf8(text)) {
      // Every line feed gets a carriage return before it: "a\nb" is written as "a\r\nb".
      if (c == '\n') bytes += '\r';
      bytes += c;
    }
  }
  return WriteBytes(path, bytes, append);
}

bool WriteFile(std::wstring_view path, const char* bytes, std::size_t length, bool append) {
  // A null pointer with length zero writes an empty file, or appends nothing.
  if (!bytes && length > 0) return false;
  return WriteBytes(path, std::string_view(bytes ? bytes : "", length), append);
}

void CreateFolderForPath(std::wstring_view path) {
  const std::string osPath = platform::ToOsPath(path);
  const auto slash = osPath.rfind('/');
  // No slash means a bare name; a slash at position 0 means the folder is the root.
  if (slash == std::string::npos || slash == 0) return;
  std::error_code ignored;
  // Errors are ignored; a failed creation shows up when the caller opens the file.
  fs::create_directories(osPath.substr(0, slash), ignored);
}

bool ShDeleteFile(std::wstring_view path) {
  const auto refuse = [&] {
    GetLog().LogFormat(core::Warning, L"ShDeleteFile: refusing to delete \"%s\"",
                       platform::ToLogPath(path));
    return false;
  };
  if (path.empty()) return refuse();
  const std::string target = ResolveForDelete(platform::ToOsPath(path));
  if (target.empty()) return false;  // the folder holding it does not exist
  std::error_code error;
  const std::string workingFolder = fs::current_path(error).string();
  // The target is refused when it is the working folder or any folder above it, the root included;
  // a failed current_path also refuses.
  if (error || IsSameOrAbove(target, workingFolder)) return refuse();
  struct stat info {};
  // lstat rather than stat, so a dangling link still counts as present. A missing target returns
  // false without a warning.
  if (lstat(target.c_str(), &info) != 0) return false;
  fs::remove_all(target, error);
  if (error)
    GetLog().LogFormat(core::Warning, L"ShDeleteFile: cannot delete \"%s\": %S",
                       platform::ToLogPath(path), error.message());
  return !error;
}

std::wstring AppendPath(std::wstring_view folder, std::wstring_view relative) {
  std::wstring joined(folder);
  while (!relative.empty() && IsSeparator(relative.front())) relative.remove_prefix(1);
  if (!joined.empty() && !relative.empty() && !IsSeparator(joined.back())) joined += L'\\';
  joined += relative;

  // Resolve "." and ".." textually, as the path would be read on the authoring system.
  const bool rooted = !joined.empty() && IsSeparator(joined.front());
  const bool trailing = !joined.empty() && IsSeparator(joined.back());
  std::vector<std::wstring> segments;
  std::size_t start = 0;
  // The <= lets the segment after the last separator be taken too; empty segments from doubled
  // separators are skipped below.
  while (start <= joined.size()) {
    std::size_t end = start;
    while (end < joined.size() && !IsSeparator(joined[end])) ++end;
    const std::wstring segment = joined.substr(start, end - start);
    if (segment == L"..") {
      // A ".." cancels the previous real segment. With none left, it is kept on a relative path
      // and dropped at the root: "a\..\..\b" gives "..\b", and "\..\b" gives "\b".
      if (!segments.empty() && segments.back() != L"..")
        segments.pop_back();
      else if (!rooted)
        segments.push_back(segment);
    } else if (!segment.empty() && segment != L".") {
      segments.push_back(segment);
    }
    start = end + 1;
  }
  std::wstring result = rooted ? L"\\" : L"";
  for (std::size_t i = 0; i < segments.size(); ++i) result += (i ? L"\\" : L"") + segments[i];
  // The trailing separator is kept only when some segment remains.
  if (trailing && !segments.empty()) result += L'\\';
  return result;
}

bool CheckExistPath(std::wstring_view path) {
  struct stat info {};
  return stat(platform::ToOsPath(path).c_str(), &info) == 0;
}

std::int32_t CalcFileCRC(std::wstring_view path) {
  const int fd = open(platform::ToOsPath(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  // If fstat fails, the size stays zero, the loop reads nothing and the result is 0.
  fstat(fd, &info);
  std::vector<unsigned char> chunk(kChunk);
  std::uint32_t crc = 0;
  off_t total = 0;
  // The bytes the size gives, no more: a device such as /dev/zero never ends.
  while (total < info.st_size) {
    const auto wanted = static_cast<std::size_t>(std::min<off_t>(info.st_size - total, static_cast<off_t>(kChunk)));
    const ssize_t count = read(fd, chunk.data(), wanted);
    if (count < 0 && errno == EINTR) continue;
    // End of file or an error stops early; the size check below turns that into -1.
    if (count <= 0) break;
    crc = UpdateCRC(crc, chunk.data(), static_cast<std::size_t>(count));
    total += count;
  }
  close(fd);
  if (total < info.st_size) {
    // This message goes to standard output, not to the log.
    std::fputs(platform::WideToUtf8(L"crc: file \"" + std::wstring(path) +
                                    L"\" was not read properly\n")
                   .c_str(),
               stdout);
    return -1;
  }
  // The bits are kept as they are, so a CRC with its top bit set comes out negative.
  return static_cast<std::int32_t>(crc);
}

bool Compress(std::wstring_view source, std::wstring_view destination) {
  const int in = open(platform::ToOsPath(source).c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  z_stream stream{};
  // gzip wrapper (window bits 15 + 16), compression level 6, zlib's default memory level.
  if (deflateInit2(&stream, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    close(in);
    return false;
  }
  // Commit is called only after the whole input has been read with ok still true.
  platform::SafeFile out(platform::ToOsPath(destination));
  std::vector<unsigned char> input(kChunk), output(kChunk);
  bool ok = out.IsOk();
  int flush = Z_NO_FLUSH;
  while (ok && flush != Z_FINISH) {
    const ssize_t count = read(in, input.data(), input.size());
    if (count < 0 && errno == EINTR) continue;
    ok = count >= 0;
    // A read of zero bytes (end of file) or an error switches to Z_FINISH, so the outer loop ends
    // after this pass; on an error, ok is already false.
    flush = count > 0 ? Z_NO_FLUSH : Z_FINISH;
    stream.next_in = input.data();
    stream.avail_in = static_cast<uInt>(count > 0 ? count : 0);
    // deflate runs until it leaves output space unused, which shows that it has emitted everything
    // for this input and flush.
    do {
      stream.next_out = output.data();
      stream.avail_out = static_cast<uInt>(output.size());
      deflate(&stream, flush);
      // output.size() - avail_out is the number of bytes deflate produced in this call.
      ok = ok && out.Write(output.data(), output.size() - stream.avail_out);
    } while (ok && stream.avail_out == 0);
  }
  deflateEnd(&stream);
  close(in);
  return ok && out.Commit();
}

bool Uncompress(std::wstring_view source, std::wstring_view destination) {
  // "e": the descriptor is close-on-exec.
  gzFile in = gzopen(platform::ToOsPath(source).c_str(), "rbe");
  if (!in) return false;
  platform::SafeFile out(platform::ToOsPath(destination));
  std::vector<unsigned char> buffer(kChunk);
  bool ok = out.IsOk();
  while (ok) {
    // gzread returns the count of uncompressed bytes, a negative value on error and 0 at the end.
    const int count = gzread(in, buffer.data(), static_cast<unsigned>(buffer.size()));
    ok = count >= 0 && out.Write(buffer.data(), static_cast<std::size_t>(count));
    if (count == 0) break;
  }
  // A stream that ends part way through shows in the close.
  ok = gzclose(in) == Z_OK && ok;
  return ok && out.Commit();
}

}  // namespace tarn::misc
