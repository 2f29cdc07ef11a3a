/*
 * Wraps POSIX shared memory, named semaphores and Unix datagram sockets in move-only owners. Each
 * factory returns nothing when its system call fails. Each owner releases its descriptor, mapping
 * or handle in its destructor, and a moved-from owner holds nothing, so its destructor does
 * nothing. Names stay in the system until Unlink, except the receiver's socket path, which its
 * destructor removes.
 */
#include "platform/Ipc.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace tarn::platform {
namespace {

constexpr mode_t kOwnerOnly = 0600;

std::optional<sockaddr_un> LocalAddress(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must fit together with its terminating NUL, and an empty path is refused.
  if (path.empty() || path.size() >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

timespec DeadlineAfter(std::chrono::milliseconds timeout) {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  // A negative timeout counts as zero.
  const auto ms = timeout.count() < 0 ? 0 : timeout.count();
  long long nanos = now.tv_nsec + (ms % 1000) * 1000000LL;
  timespec deadline{};
  // The nanosecond carry moves into tv_sec. With now at 0.9 s past a second and a timeout of 1500
  // ms, nanos is 1.4e9, so tv_sec grows by 2 and tv_nsec becomes 0.4e9.
  deadline.tv_sec = now.tv_sec + static_cast<time_t>(ms / 1000 + nanos / 1000000000LL);
  deadline.tv_nsec = static_cast<long>(nanos % 1000000000LL);
  return deadline;
}

}  // namespace

// --- shared-memory block ---------------------------------------------------

CSharedMemoryBlock::CSharedMemoryBlock(std::string name, unsigned char* data, std::size_t size)
    : m_Name(std::move(name)), m_Data(data), m_Size(size) {}

CSharedMemoryBlock::CSharedMemoryBlock(CSharedMemoryBlock&& other) noexcept
    : m_Name(std::move(other.m_Name)),
      m_Data(std::exchange(other.m_Data, nullptr)),
      m_Size(std::exchange(other.m_Size, 0)) {}

CSharedMemoryBlock& CSharedMemoryBlock::operator=(CSharedMemoryBlock&& other) noexcept {
  // Swapping hands this object's old name and mapping to other, whose destructor then unmaps them.
  std::swap(m_Name, other.m_Name);
  std::swap(m_Data, other.m_Data);
  std::swap(m_Size, other.m_Size);
  return *this;
}

CSharedMemoryBlock::~CSharedMemoryBlock() {
  if (m_Data) munmap(m_Data, m_Size);
}

std::optional<CSharedMemoryBlock> CSharedMemoryBlock::Map(const std::string& name, std::size_t size,
                                                          int flags) {
  // Read-write access is always requested; mode 0600 applies only when the name is created.
  const int fd = shm_open(name.c_str(), flags | O_RDWR | O_CLOEXEC, kOwnerOnly);
  if (fd < 0) return std::nullopt;
  const bool created = flags & O_CREAT;
  void* data = MAP_FAILED;
  // Only a new block is sized; an opened block is mapped with whatever size the caller gives.
  if (!created || ftruncate(fd, static_cast<off_t>(size)) == 0) {
    data = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  // The mapping stays valid after its descriptor is closed.
  close(fd);
  if (data == MAP_FAILED) {
    // Removing the name that a failed Create made lets a later Create with O_EXCL succeed.
    if (created) shm_unlink(name.c_str());
    return std::nullopt;
  }
  return CSharedMemoryBlock(name, static_cast<unsigned char*>(data), size);
}

std::optional<CSharedMemoryBlock> CSharedMemoryBlock::Create(const std::string& name,
                                                             std::size_t size) {
  return Map(name, size, O_CREAT | O_EXCL);
}

std::optional<CSharedMemoryBlock> CSharedMemoryBlock::Open(const std::string& name,
                                                           std::size_t size) {
  return Map(name, size, 0);
}

void CSharedMemoryBlock::Unlink() {
  if (!m_Name.empty()) shm_unlink(m_Name.c_str());
  // Clearing the name makes a second Unlink do nothing; the mapping stays until destruction.
  m_Name.clear();
}

// --- named semaphore ---------------------------------------------------------

CNamedSemaphore::CNamedSemaphore(std::string name, sem_t* semaphore)
    : m_Name(std::move(name)), m_Semaphore(semaphore) {}

CNamedSemaphore::CNamedSemaphore(CNamedSemaphore&& other) noexcept
    : m_Name(std::move(other.m_Name)), m_Semaphore(std::exchange(other.m_Semaphore, nullptr)) {}

CNamedSemaphore& CNamedSemaphore::operator=(CNamedSemaphore&& other) noexcept {
  std::swap(m_Name, other.m_Name);
  std::swap(m_Semaphore, other.m_Semaphore);
  return *this;
}

CNamedSemaphore::~CNamedSemaphore() {
  if (m_Semaphore) sem_close(m_Semaphore);
}

std::optional<CNamedSemaphore> CNamedSemaphore::Create(const std::string& name, unsigned count) {
  // O_EXCL makes this fail when the name exists already.
  sem_t* semaphore = sem_open(name.c_str(), O_CREAT | O_EXCL, kOwnerOnly, count);
  if (semaphore == SEM_FAILED) return std::nullopt;
  return CNamedSemaphore(name, semaphore);
}

std::optional<CNamedSemaphore> CNamedSemaphore::Open(const std::string& name) {
  sem_t* semaphore = sem_open(name.c_str(), 0);
  if (semaphore == SEM_FAILED) return std::nullopt;
  return CNamedSemaphore(name, semaphore);
}

CNamedSemaphore::WaitResult CNamedSemaphore::Wait(std::chrono::milliseconds timeout) {
  const timespec deadline = DeadlineAfter(timeout);
  // The absolute deadline is computed once, so a wait resumed after a signal still ends at that
  // deadline.
  while (sem_clockwait(m_Semaphore, CLOCK_MONOTONIC, &deadline) != 0) {
    if (errno == ETIMEDOUT) return WaitResult::TimedOut;
    if (errno != EINTR) return WaitResult::Failed;
  }
  return WaitResult::Signalled;
}

bool CNamedSemaphore::Post() { return sem_post(m_Semaphore) == 0; }

void CNamedSemaphore::Unlink() {
  if (!m_Name.empty()) sem_unlink(m_Name.c_str());
  m_Name.clear();
}

// --- local datagram sockets -------------------------------------------------------

std::optional<CLocalDatagramSender> CLocalDatagramSender::Connect(const std::string& path) {
  const auto address = LocalAddress(path);
  if (!address) return std::nullopt;
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  // Connecting fails when no socket is bound at the path, so Send needs no address.
  if (connect(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    close(fd);
    return std::nullopt;
  }
  return CLocalDatagramSender(fd);
}

CLocalDatagramSender::CLocalDatagramSender(CLocalDatagramSender&& other) noexcept
    : m_Fd(std::exchange(other.m_Fd, -1)) {}

CLocalDatagramSender& CLocalDatagramSender::operator=(CLocalDatagramSender&& other) noexcept {
  std::swap(m_Fd, other.m_Fd);
  return *this;
}

CLocalDatagramSender::~CLocalDatagramSender() {
  if (m_Fd >= 0) close(m_Fd);
}

bool CLocalDatagramSender::Send(const void* data, std::size_t size) {
  ssize_t sent;
  do {
    // MSG_DONTWAIT makes the send fail instead of blocking when the receiver's queue is full;
    // MSG_NOSIGNAL keeps it from raising SIGPIPE.
    sent = send(m_Fd, data, size, MSG_DONTWAIT | MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  return sent >= 0 && static_cast<std::size_t>(sent) == size;
}

std::optional<CLocalDatagramReceiver> CLocalDatagramReceiver::Bind(const std::string& path) {
  const auto address = LocalAddress(path);
  if (!address) return std::nullopt;
  const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  if (bind(fd, reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    close(fd);
    return std::nullopt;
  }
  return CLocalDatagramReceiver(fd, path);
}

CLocalDatagramReceiver::CLocalDatagramReceiver(CLocalDatagramReceiver&& other) noexcept
    : m_Fd(std::exchange(other.m_Fd, -1)), m_Path(std::move(other.m_Path)) {}

CLocalDatagramReceiver& CLocalDatagramReceiver::operator=(CLocalDatagramReceiver&& other) noexcept {
  std::swap(m_Fd, other.m_Fd);
  std::swap(m_Path, other.m_Path);
  return *this;
}

CLocalDatagramReceiver::~CLocalDatagramReceiver() {
  if (m_Fd < 0) return;
  close(m_Fd);
  // The bound path stays in the file system after close, so it is removed here; a moved-from
  // receiver has no descriptor and skips this.
  unlink(m_Path.c_str());
}

std::optional<std::vector<unsigned char>> CLocalDatagramReceiver::Receive(
    std::chrono::milliseconds timeout) {
  pollfd ready{m_Fd, POLLIN, 0};
  int polled;
  do {
    // A negative timeout makes poll wait without end, and zero returns at once.
    polled = poll(&ready, 1, static_cast<int>(timeout.count()));
  } while (polled < 0 && errno == EINTR);
  // A time-out and a poll failure both give nothing.
  if (polled <= 0) return std::nullopt;
  std::vector<unsigned char> datagram(65536);
  // A datagram longer than 65536 bytes is cut to that size; an empty datagram gives an empty
  // vector, not nothing.
  const ssize_t got = recv(m_Fd, datagram.data(), datagram.size(), MSG_DONTWAIT);
  if (got < 0) return std::nullopt;
  datagram.resize(static_cast<std::size_t>(got));
  return datagram;
}

}  // namespace tarn::platform
