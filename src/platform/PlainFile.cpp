/*
 * Opens a path only when it names a regular file, then reads it in 64 KiB blocks up to a byte
 * limit, failing with a short reason in `problem`. The size from fstat refuses a large file before
 * any read; the read loop still goes one block past the limit, so a file that grows while it is
 * read is caught too.
 */
#include "platform/PlainFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace tarn::platform {

namespace {

std::string SizeText(std::size_t bytes) {
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  // A limit of 64 << 20 reads "64 MiB"; 1000 reads "1000 bytes".
  return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

// What the open descriptor holds, up to a block past limit; false on a read error.
bool ReadAll(int fd, std::size_t limit, std::size_t expected, std::string& bytes) {
  constexpr std::size_t kBlock = 65536;
  bytes.reserve(expected + 1);
  // The "<=" reads one more block once the limit is reached, so that growth past it shows in
  // bytes.size().
  while (bytes.size() <= limit) {
    const std::size_t had = bytes.size();
    bytes.resize(had + kBlock);
    std::size_t done = 0;
    const int error = ReadUpTo(fd, bytes.data() + had, kBlock, done);
    bytes.resize(had + done);
    if (error != 0) {
      errno = error;
      return false;
    }
    // ReadUpTo returns a short count only at the end of the file, so a short block ends the loop.
    if (done < kBlock) break;
  }
  return true;
}

}  // namespace

int OpenPlainFile(const std::string& osPath, std::string& problem) {
  // Opening a pipe for reading would wait for a writer: not with O_NONBLOCK.
  const int fd = open(osPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    problem = std::strerror(errno);
    return -1;
  }
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    problem = std::strerror(errno);
  } else if (S_ISDIR(info.st_mode)) {
    problem = "it is a folder";
  } else if (!S_ISREG(info.st_mode)) {
    problem = "it is no plain file";
  } else {
    return fd;
  }
  close(fd);
  return -1;
}

bool ReadPlainFile(const std::string& osPath, std::size_t limit, std::string& bytes, std::string& problem) {
  bytes.clear();
  const int fd = OpenPlainFile(osPath, problem);
  if (fd < 0) return false;
  struct stat info {};
  // A second fstat gives the size of the very file the descriptor holds, not of whatever now
  // stands at the path.
  if (fstat(fd, &info) != 0) {
    problem = std::strerror(errno);
  } else if (static_cast<std::uint64_t>(info.st_size) > limit) {
    problem = "it is larger than " + SizeText(limit);
  } else if (!ReadAll(fd, limit, static_cast<std::size_t>(info.st_size), bytes)) {
    problem = std::strerror(errno);
  } else if (bytes.size() > limit) {
    problem = "it is larger than " + SizeText(limit);  // it grew while it was read
  } else {
    close(fd);
    return true;
  }
  close(fd);
  bytes.clear();
  return false;
}

int ReadUpTo(int fd, void* into, std::size_t size, std::size_t& done) {
  done = 0;
  while (done < size) {
    const ssize_t count = read(fd, static_cast<char*>(into) + done, size - done);
    // A read interrupted by a signal is retried rather than reported as an error.
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errno;
    // A count of 0 is the end of the file.
    if (count == 0) break;
    done += static_cast<std::size_t>(count);
  }
  return 0;
}

}  // namespace tarn::platform
