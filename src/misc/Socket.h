#pragma once
// A TCP client over a non-blocking, close-on-exec socket whose every wait (name lookup,
// connect, send, receive) is bounded by one time-out. Used by one thread at a time.
//
// Send and Recv report failures through GetError, which the caller tests after each
// call: 0 when the call went well, ErrorPeerClosed when the peer has closed its side
// (all its data read), otherwise an errno value: ETIMEDOUT when a wait ran out,
// ECANCELED when the cancel flag was raised during a wait.
#include <atomic>
#include <string>

namespace tarn::misc {

class CSocket {
 public:
  static constexpr int DefaultTimeout = 10000;
  static constexpr int ErrorPeerClosed = -1;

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
  // A flag polled during every wait; when it becomes true the wait ends with ECANCELED.
  void SetCancelFlag(const std::atomic<bool>* flag) { m_Cancel = flag; }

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
  enum class WaitResult { Ready, TimedOut, Cancelled, Failed };
  WaitResult Wait(short events);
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
  int m_Error = 0;
};

}  // namespace tarn::misc
