#pragma once
// One running instance per product: the first process holds an exclusive lock on a file named
// after the product in the session's runtime folder and listens on a local socket beside it;
// a later process finds the lock taken and wakes the first through that socket.
#include <memory>
#include <optional>
#include <string>

#include "platform/Ipc.h"

namespace tarn::platform {

class CSingleInstance {
 public:
  enum class Result { Acquired, AlreadyRunning };

  ~CSingleInstance();
  CSingleInstance(const CSingleInstance&) = delete;
  CSingleInstance& operator=(const CSingleInstance&) = delete;

  // Takes the product's lock. AlreadyRunning leaves instance empty. When the lock file cannot
  // be made at all, the process counts as the only one (Acquired, instance empty).
  static Result Acquire(const std::wstring& product, std::unique_ptr<CSingleInstance>& instance);
  // Asks the running instance of the product to come forward; false when none listens.
  static bool WakeRunning(const std::wstring& product);
  // Whether another process asked this one to come forward since the last call; never waits.
  bool PollWake();

  static std::string LockPath(const std::wstring& product);
  static std::string SocketPath(const std::wstring& product);

 private:
  CSingleInstance(int lockFd, std::optional<CLocalDatagramReceiver> listener);
  int m_LockFd = -1;
  std::optional<CLocalDatagramReceiver> m_Listener;
};

}  // namespace tarn::platform
