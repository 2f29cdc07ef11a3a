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
  return bytes % kMiB == 0 ? std::to_string(bytes / kMiB) + " MiB" : std::to_string(bytes) + " bytes";
}

// What the open descriptor holds, up to limit + 1 bytes; false on a read error.
bool ReadAll(int fd, std::size_t limit, std::size_t expected, std::string& bytes) {
  bytes.reserve(expected + 1);
  char block[65536];
  while (bytes.size() <= limit) {
    const ssize_t count = read(fd, block, sizeof block);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) break;
    bytes.append(block, static_cast<std::size_t>(count));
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

}  // namespace tarn::platform
