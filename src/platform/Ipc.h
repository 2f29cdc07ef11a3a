#pragma once
// Named objects shared with other processes of the session: a shared-memory block,
// counting semaphores and local datagram sockets. Names of blocks and semaphores are
// POSIX names ("/name"). Every descriptor is close-on-exec. Destroying an object
// closes it; only Unlink removes its name.
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include <semaphore.h>

namespace tarn::platform {

class CSharedMemoryBlock {
 public:
  // Creates a new block of size bytes (it must not exist yet) and maps it read-write.
  static std::optional<CSharedMemoryBlock> Create(const std::string& name, std::size_t size);
  // Maps an existing block read-write.
  static std::optional<CSharedMemoryBlock> Open(const std::string& name, std::size_t size);

  CSharedMemoryBlock(CSharedMemoryBlock&& other) noexcept;
  CSharedMemoryBlock& operator=(CSharedMemoryBlock&& other) noexcept;
  ~CSharedMemoryBlock();

  unsigned char* Data() const { return m_Data; }
  std::size_t Size() const { return m_Size; }
  void Unlink();

 private:
  CSharedMemoryBlock(std::string name, unsigned char* data, std::size_t size);
  static std::optional<CSharedMemoryBlock> Map(const std::string& name, std::size_t size, int flags);

  std::string m_Name;
  unsigned char* m_Data = nullptr;
  std::size_t m_Size = 0;
};

class CNamedSemaphore {
 public:
  enum class WaitResult { Signalled, TimedOut, Failed };

  // Creates a new semaphore (it must not exist yet) with the given count.
  static std::optional<CNamedSemaphore> Create(const std::string& name, unsigned count);
  static std::optional<CNamedSemaphore> Open(const std::string& name);

  CNamedSemaphore(CNamedSemaphore&& other) noexcept;
  CNamedSemaphore& operator=(CNamedSemaphore&& other) noexcept;
  ~CNamedSemaphore();

  // Takes one count, waiting at most timeout on the monotonic clock.
  WaitResult Wait(std::chrono::milliseconds timeout);
  bool Post();
  void Unlink();

 private:
  CNamedSemaphore(std::string name, sem_t* semaphore);

  std::string m_Name;
  sem_t* m_Semaphore = nullptr;
};

// A datagram socket connected to a bound local socket path.
class CLocalDatagramSender {
 public:
  // Nothing when no socket is bound at path (nobody listens).
  static std::optional<CLocalDatagramSender> Connect(const std::string& path);

  CLocalDatagramSender(CLocalDatagramSender&& other) noexcept;
  CLocalDatagramSender& operator=(CLocalDatagramSender&& other) noexcept;
  ~CLocalDatagramSender();

  // Sends one datagram without waiting; false when it could not be sent whole.
  bool Send(const void* data, std::size_t size);

 private:
  explicit CLocalDatagramSender(int fd) : m_Fd(fd) {}
  int m_Fd = -1;
};

// A datagram socket bound to a local socket path; the path is removed when it is destroyed.
class CLocalDatagramReceiver {
 public:
  static std::optional<CLocalDatagramReceiver> Bind(const std::string& path);

  CLocalDatagramReceiver(CLocalDatagramReceiver&& other) noexcept;
  CLocalDatagramReceiver& operator=(CLocalDatagramReceiver&& other) noexcept;
  ~CLocalDatagramReceiver();

  // The next datagram, waiting at most timeout; nothing when none came.
  std::optional<std::vector<unsigned char>> Receive(std::chrono::milliseconds timeout);

 private:
  CLocalDatagramReceiver(int fd, std::string path) : m_Fd(fd), m_Path(std::move(path)) {}
  int m_Fd = -1;
  std::string m_Path;
};

}  // namespace tarn::platform
