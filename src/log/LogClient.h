#pragma once
// The process-wide client of the external logging service.
//
// Transport: the client looks for the service's local datagram socket
// "tarn_logging_service_mailslot" in the session's runtime folder ($XDG_RUNTIME_DIR, else
// /tmp). Only when it is there does the client create a shared-memory block of 0x10000
// bytes and two semaphores, named "/<uuid>_file", "/<uuid>_readevent" and
// "/<uuid>_writeevent" (the names in the registration message are these POSIX names),
// and register them. The write semaphore starts at 1, the read semaphore at 0: a payload is
// sent by taking the write semaphore (waiting at most the send timeout), filling the block
// and posting the read semaphore; the service takes the read semaphore, reads the block and
// posts the write semaphore. The names are unlinked once the service has acknowledged a
// payload (it has opened them by then), when a send times out, on any set-up failure and
// when the client goes away or the process exits, so nothing is left in /dev/shm.
//
// Without a service every call returns at once. TARN_LOG_STDERR=N in the environment mirrors
// every line of level N and above to standard error, whether or not a service listens (0 every
// line, 1 all but the trace lines of level 0, 20 warnings and errors); critical and fatal
// lines, which say why the program stops, always go to standard error too.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <string>
#include <vector>

#include "log/LogLevel.h"
#include "platform/Ipc.h"

namespace tarn::core {

class CLogClient {
 public:
  // The levels, as scripts see them on this class.
  static constexpr LogLevel Trace = LogLevel::Trace;
  static constexpr LogLevel Info = LogLevel::Info;
  static constexpr LogLevel Warning = LogLevel::Warning;
  static constexpr LogLevel Error = LogLevel::Error;
  static constexpr LogLevel Critical = LogLevel::Critical;
  static constexpr LogLevel Fatal = LogLevel::Fatal;

  static constexpr std::chrono::milliseconds kSendTimeout{5000};
  static constexpr const char* kServiceSocketName = "tarn_logging_service_mailslot";
  // The recipient entry that designates the local machine.
  static constexpr const char* kLocalMachine = ".";

  // Reads log.ini from the current folder and, when connect is set, registers with the service.
  CLogClient(std::wstring project, bool connect,
             std::chrono::milliseconds sendTimeout = kSendTimeout);
  ~CLogClient();
  CLogClient(const CLogClient&) = delete;
  CLogClient& operator=(const CLogClient&) = delete;

  // Sends one record; false when the client is disabled or the send failed.
  bool Write(const wchar_t* channel, std::int32_t level, const wchar_t* text);
  // Places one payload in the shared block; false when disabled or the service stopped
  // taking payloads (which disables the client for good).
  bool Send(const void* data, std::size_t length);

  bool IsEnabled() const { return m_Enabled.load(); }
  // Whether a line goes anywhere (to the service, to standard error or to the collector).
  bool IsListening() const { return m_MirrorLevel != kNoMirror || IsEnabled() || IsCollecting(); }
  // Whether a line of this level goes anywhere.
  bool IsListening(std::int32_t level) const { return IsEnabled() || IsCollecting() || IsMirrored(level); }
  // Whether a line of this level is written to standard error (TARN_LOG_STDERR, or a line
  // that says why the program stops).
  bool IsMirrored(std::int32_t level) const { return level >= m_MirrorLevel || level >= kAlwaysMirrored; }
  // Writes the text to standard error unless the log's own line for this level goes there (or
  // the collector takes the lines): for reports that must reach standard error once.
  void ShowOnStderr(std::int32_t level, const std::string& text) const;

  // A collector hears every line written after it is set, with its channel and level; while
  // one is set, ShowOnStderr leaves the text to it. An empty collector removes it.
  using Collector = std::function<void(const std::wstring& channel, std::int32_t level, const std::wstring& text)>;
  void SetCollector(Collector collector);

  const std::vector<std::string>& GetRecipients() const { return m_Recipients; }
  const std::wstring& GetProjectName() const { return m_Project; }
  const std::wstring& GetComputerName() const { return m_ComputerName; }

  // Removes the names of the block and the semaphores; the open objects stay usable.
  // Never waits, so it is safe at process exit while another thread is sending.
  void UnlinkNames();

 private:
  static constexpr std::int32_t kNoMirror = INT32_MAX;
  static constexpr std::int32_t kAlwaysMirrored = static_cast<std::int32_t>(LogLevel::Critical);

  bool IsCollecting() const { return m_Collecting.load(); }
  void ReadIni();
  bool Connect();
  bool CreateSharedObjects();
  bool RegisterWithService(platform::CLocalDatagramSender& service);
  bool SendHello();
  void ReleaseSharedObjects();

  std::vector<std::string> m_Recipients;
  std::wstring m_Project;
  std::wstring m_ComputerName;
  std::string m_BlockName;
  std::string m_ReadEventName;
  std::string m_WriteEventName;
  std::atomic<bool> m_Enabled{false};
  std::int32_t m_MirrorLevel = kNoMirror;
  std::atomic<bool> m_Collecting{false};
  Collector m_Collector;
  std::mutex m_CollectorLock;
  std::chrono::milliseconds m_SendTimeout;

  std::optional<platform::CSharedMemoryBlock> m_Block;
  std::optional<platform::CNamedSemaphore> m_ReadEvent;
  std::optional<platform::CNamedSemaphore> m_WriteEvent;
  // Guards sending through the block and the semaphores.
  std::mutex m_Lock;
  std::size_t m_PayloadsSent = 0;
  std::atomic<bool> m_NamesLinked{false};
  // Only the process that created the names removes them (not a forked child).
  pid_t m_Creator = 0;
};

// The process client, created on first use and never destroyed.
CLogClient& GetLogClient();

}  // namespace tarn::core
