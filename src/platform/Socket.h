#pragma once
// A TCP client over a non-blocking, close-on-exec socket whose every wait (name lookup,
// connect, send, receive) is bounded by one time-out. Its use may also be bounded by a
// deadline, and its progress by a least rate. Used by one thread at a time.
//
// Send and Recv report failures through GetError, which the caller tests after each
// call: 0 when the call went well, ErrorPeerClosed when the peer has closed its side
// (all its data read), ErrorDeadline once the deadline has passed, ErrorTooSlow once the
// connection moved less than its least rate, otherwise an errno value: ETIMEDOUT when a
// wait ran out, ECANCELED when the cancel flag was raised during a wait.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>

namespace tarn::platform {

class CSocket {
 public:
  static constexpr int DefaultTimeout = 10000;
  static constexpr int ErrorPeerClosed = -1;
  static constexpr int ErrorDeadline = -2;
  static constexpr int ErrorTooSlow = -3;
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
  // Once connected, every period of that many milliseconds must move at least that many
  // bytes, received or sent (sent bytes count once the peer has acknowledged them, not
  // while the system still holds them); the first period that moves fewer fails the call
  // then running with ErrorTooSlow, as does every call after it. 0 bytes sets none.
  void SetLeastRate(int bytes, int milliseconds);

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
  enum class WaitResult { Ready, TimedOut, PastDeadline, TooSlow, Cancelled, Failed };
  WaitResult Wait(short events);
  // The GetError value of a wait that did not end Ready.
  static int ErrorOf(WaitResult result);
  // The end of a wait that starts now: the time-out or the deadline, whichever is first.
  Clock::time_point WaitEnd() const;
  bool IsPastDeadline() const;
  // Whether a period has ended with fewer bytes moved than the least rate asks; the next
  // period starts when one ended with enough.
  bool IsTooSlow();
  // The bytes received and the bytes sent that the peer has acknowledged, since connecting.
  std::uint64_t Moved() const;
  // The GetError value for a call made now: ErrorDeadline, ErrorTooSlow or 0.
  int BoundsError();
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
  bool m_Connected = false;  // the least rate counts from the connection on
  std::uint64_t m_LeastBytes = 0;
  Clock::duration m_RatePeriod{};
  Clock::time_point m_PeriodStart;
  std::uint64_t m_Sent = 0;
  std::uint64_t m_Received = 0;
  std::uint64_t m_MovedBeforePeriod = 0;
  int m_Error = 0;
};

}  // namespace tarn::platform
