#include "platform/window/SingleInstance.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/Folders.h"
#include "platform/Text.h"

namespace tarn::platform {
namespace {

constexpr char kWakeRequest[] = "wake";
constexpr std::size_t kMaxSocketPath = 107;

// The lock belongs to this process alone. A child forked without exec (the window system shows a
// message box in one) would share it and, outliving a killed game, keep every later start out.
std::atomic<int> g_HeldLockFd{-1};

void CloseLockInChild() {
  const int fd = g_HeldLockFd.load();
  if (fd >= 0) close(fd);
}

void HoldLock(int fd) {
  static const bool registered = pthread_atfork(nullptr, nullptr, CloseLockInChild) == 0;
  (void)registered;
  g_HeldLockFd = fd;
}

// The product's name as one file-name component.
std::string FileStem(const std::wstring& product) {
  std::string stem = WideToUtf8(product);
  for (char& c : stem) {
    if (c == '/' || c == '\0') c = '_';
  }
  return stem;
}

// Empty when the session has no private runtime folder.
std::string RuntimePath(const std::wstring& product, const char* suffix) {
  std::string folder = WideToUtf8(GetRuntimeFolder());
  if (folder.empty()) return folder;
  if (folder.back() != '/') folder += '/';
  return folder + FileStem(product) + suffix;
}

}  // namespace

std::string CSingleInstance::LockPath(const std::wstring& product) { return RuntimePath(product, ".lock"); }
// A local socket's path holds at most 107 bytes: a path that would be longer names the socket
// by a hash of the product's name instead, the same in every process.
std::string CSingleInstance::SocketPath(const std::wstring& product) {
  const std::string path = RuntimePath(product, ".notify");
  if (path.size() <= kMaxSocketPath) return path;
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const unsigned char c : FileStem(product)) hash = (hash ^ c) * 1099511628211ull;
  char name[17];
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(hash));
  return RuntimePath(Utf8ToWide(name), ".notify");
}

CSingleInstance::CSingleInstance(int lockFd, std::optional<CLocalDatagramReceiver> listener)
    : m_LockFd(lockFd), m_Listener(std::move(listener)) {}

CSingleInstance::~CSingleInstance() {
  // The listener goes first, so no later process finds a socket without an owner.
  m_Listener.reset();
  if (m_LockFd >= 0 && g_HeldLockFd == m_LockFd) g_HeldLockFd = -1;
  if (m_LockFd >= 0) close(m_LockFd);
}

CSingleInstance::Result CSingleInstance::Acquire(const std::wstring& product,
                                                 std::unique_ptr<CSingleInstance>& instance) {
  instance.reset();
  // Without a folder of the user's own the game runs unguarded rather than not at all.
  const std::string lockPath = LockPath(product);
  if (lockPath.empty()) return Result::Acquired;
  const int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Result::Acquired;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const bool taken = errno == EWOULDBLOCK;
    close(fd);
    return taken ? Result::AlreadyRunning : Result::Acquired;
  }
  // A socket left by a process that ended without cleaning up is stale: the lock is ours.
  const std::string socketPath = SocketPath(product);
  unlink(socketPath.c_str());
  auto listener = CLocalDatagramReceiver::Bind(socketPath);
  HoldLock(fd);
  instance.reset(new CSingleInstance(fd, std::move(listener)));
  return Result::Acquired;
}

bool CSingleInstance::WakeRunning(const std::wstring& product) {
  const std::string socketPath = SocketPath(product);
  if (socketPath.empty()) return false;
  auto sender = CLocalDatagramSender::Connect(socketPath);
  return sender && sender->Send(kWakeRequest, sizeof kWakeRequest - 1);
}

bool CSingleInstance::PollWake() {
  if (!m_Listener) return false;
  bool woken = false;
  while (m_Listener->Receive(std::chrono::milliseconds(0))) woken = true;
  return woken;
}

}  // namespace tarn::platform
