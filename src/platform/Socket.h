#pragma once
// A TCP client over a non-blocking, close-on-exec socket whose every wait (name lookup,
// connect, send, receive) is bounded by one time-out, and all of whose use may be bounded
// by a deadline. Used by one thread at a time.
//
// Send and Recv report failures through GetError, which the caller tests after each
// call: 0 when the call went well, ErrorPeerClosed when the peer has closed its side
// (all its data read), ErrorDeadline once the deadline has passed, otherwise an errno
// value: ETIMEDOUT when a wait ran out, ECANCELED when the cancel flag was raised during
// a wait.
#include <atomic>
#include <chrono>
#include <string>

namespace tarn::platform {

class CSocket {
 public:
  static constexpr int DefaultTimeout = 10000;
  static constexpr int ErrorPeerClosed = -1;
  static constexpr int ErrorDeadline = -2;
  using Clock = std::chrono::steady_clock;

  // A readable text for a GetError value.
  static std::string DescribeError(int error);

  CSocket();
  virtual ~CSocket();
  CSocket(const CSocket&) = delete;
  CSocket& operator=(const CSocket&) = delete;

  // Nothing needs starting on this platform; kept so that callers read as on others.
  bool Startup();
  void Close();

  void SetProxy(const std::wstring& host, int port);
  void SetTimeout(int milliseconds) { m_Timeout = milliseconds; }
  int GetTimeout() const { return m_Timeout; }
  // A flag polled during every wait, often enough that a raised flag ends the wait with
  // ECANCELED within a few milliseconds.
  void SetCancelFlag(const std::atomic<bool>* flag) { m_Cancel = flag; }
  // No wait reaches past the deadline, and every call after it fails with ErrorDeadline
  // (Connect logs it as its other failures). Clock::time_point::max() sets none.
  void SetDeadline(Clock::time_point deadline) { m_Deadline = deadline; }

  // Connects to host:port, or to the proxy when one is set. Logs and returns false on
  // failure.
  bool Connect(const std::wstring& host, int port);
  // Sends all bytes unless an error or time-out stops it; returns the count sent.
  int Send(const char* bytes, int length);
  // The bytes available now (at most length). When none are, waits up to the time-out
  // for some to arrive and returns 0 without reading them: the next call takes them.
  int Recv(char* buffer, int length);
  int GetError() const { return m_Error; }
  // The descriptor of the open connection; -1 when none.
  int GetHandle() const { return m_Socket; }

 private:
  enum class WaitResult { Ready, TimedOut, PastDeadline, Cancelled, Failed };
  WaitResult Wait(short events);
  // The GetError value of a wait that did not end Ready.
  static int ErrorOf(WaitResult result);
  // The end of a wait that starts now: the time-out or the deadline, whichever is first.
  Clock::time_point WaitEnd() const;
  bool IsPastDeadline() const;
  bool Resolve(const std::string& name, unsigned& address);
  bool Fail(const char* what);

  int m_Socket = -1;
  std::wstring m_Host;
  int m_Port = 0;
  bool m_UseProxy = false;
  std::wstring m_ProxyHost;
  int m_ProxyPort = 0;
  int m_Timeout = DefaultTimeout;
  const std::atomic<bool>* m_Cancel = nullptr;
  Clock::time_point m_Deadline = Clock::time_point::max();
  int m_Error = 0;
};

}  // namespace tarn::platform
