/*
 * Implements CSocket on POSIX sockets. Connect resolves the host, or the proxy, through Resolve,
 * opens a non-blocking socket and waits for the connection through Wait. Send and Recv then loop
 * over send and recv, falling back to Wait when the socket would block. Every wait ends at
 * WaitEnd, the sooner of the time-out and the deadline, and polls in steps of at most kStepMs so
 * that the cancel flag and the least rate are checked between steps. The byte counters that
 * Connect zeroes feed Moved and IsTooSlow, and m_Error holds each call's outcome for GetError.
 */
#include "platform/Socket.h"

#include <arpa/inet.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <thread>

#include "platform/LogSink.h"
#include "platform/Text.h"

namespace tarn::platform {

namespace {

// How often a wait looks at the cancel flag: often enough that an abort ends a transfer
// within a frame.
constexpr int kStepMs = 10;

using Clock = CSocket::Clock;

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// A name lookup running in the resolver's own threads. It is shared between the caller
// and the completion notification, so a lookup abandoned at its time-out is freed by
// whichever of the two lets go last.
struct Lookup {
  // One share is the caller's in Resolve, the other the completion notification's.
  std::atomic<int> Owners{2};
  std::string Name;
  addrinfo Hints{};
  gaicb Request{};

  // fetch_sub returns the count before the decrement, so only the second release, which sees 1,
  // frees the result and the lookup.
  static void Release(Lookup* lookup) {
    if (lookup->Owners.fetch_sub(1) != 1) return;
    if (lookup->Request.ar_result != nullptr) freeaddrinfo(lookup->Request.ar_result);
    delete lookup;
  }
  // Runs on a resolver thread when the lookup completes, and gives up the notification's share.
  static void OnDone(sigval value) { Release(static_cast<Lookup*>(value.sival_ptr)); }
};

}  // namespace

CSocket::CSocket() { Startup(); }

CSocket::~CSocket() { Close(); }

bool CSocket::Startup() { return true; }

// Negative codes are this class's own; any other value is taken as an errno and described by
// strerror.
std::string CSocket::DescribeError(int error) {
  if (error == ErrorPeerClosed) return "connection closed by the peer";
  if (error == ErrorDeadline) return "the transfer ran out of its time limit";
  if (error == ErrorTooSlow) return "the transfer moved fewer bytes than its least rate";
  return std::strerror(error);
}

// m_Error is left as it is, so GetError still reports why a failed call closed the socket.
void CSocket::Close() {
  if (m_Socket >= 0) close(m_Socket);
  m_Socket = -1;
  m_Connected = false;
}

void CSocket::SetProxy(const std::wstring& host, int port) {
  m_UseProxy = true;
  m_ProxyHost = host;
  m_ProxyPort = port;
}

// Logs m_Error, so callers set it before calling; returning false lets Connect return this result
// directly.
bool CSocket::Fail(const char* what) {
  Log(LogChannel::Core, Error, std::string(what) + ": failed. Error: " + std::to_string(m_Error));
  Close();
  return false;
}

// Compares the span left to the deadline instead of adding the time-out to it: with no deadline
// m_Deadline is time_point::max(), and max minus now stays in range. Deadline 4 s away, time-out
// 10000 ms: the wait ends at the deadline.
CSocket::Clock::time_point CSocket::WaitEnd() const {
  const Clock::time_point now = Clock::now();
  const std::chrono::milliseconds timeout(m_Timeout);
  return m_Deadline - now > timeout ? now + timeout : m_Deadline;
}

bool CSocket::IsPastDeadline() const { return Clock::now() >= m_Deadline; }

// A zero or negative byte count turns the check off; a negative period counts as 0.
void CSocket::SetLeastRate(int bytes, int milliseconds) {
  m_LeastBytes = bytes > 0 ? static_cast<std::uint64_t>(bytes) : 0;
  m_RatePeriod = std::chrono::milliseconds(milliseconds > 0 ? milliseconds : 0);
}

// With 1000 bytes per 2000 ms, a period ending with 600 moved answers true; m_PeriodStart is then
// not moved, so every later check answers true as well.
bool CSocket::IsTooSlow() {
  if (m_LeastBytes == 0 || !m_Connected) return false;
  const Clock::time_point now = Clock::now();
  if (now - m_PeriodStart < m_RatePeriod) return false;
  const std::uint64_t moved = Moved();
  if (moved - m_MovedBeforePeriod < m_LeastBytes) return true;
  m_PeriodStart = now;
  m_MovedBeforePeriod = moved;
  return false;
}

// SIOCOUTQ gives the bytes still queued for sending without acknowledgement. A failed ioctl counts
// as none queued. Sent 5000, queued 1200, received 300: 4100 moved.
std::uint64_t CSocket::Moved() const {
  int queued = 0;  // sent, but not yet acknowledged
  if (ioctl(m_Socket, SIOCOUTQ, &queued) != 0 || queued < 0) queued = 0;
  const std::uint64_t waiting = std::min<std::uint64_t>(static_cast<std::uint64_t>(queued), m_Sent);
  return m_Received + m_Sent - waiting;
}

// The deadline is checked first, so it wins over a slow rate.
int CSocket::BoundsError() {
  if (IsPastDeadline()) return ErrorDeadline;
  return IsTooSlow() ? ErrorTooSlow : 0;
}

// A poll result above 0 also covers error and hang-up conditions; the send, recv or SO_ERROR that
// follows reports them.
CSocket::WaitResult CSocket::Wait(short events) {
  Clock::time_point end = WaitEnd();
  std::uint64_t moved = Moved();
  while (true) {
    if (m_Cancel != nullptr && m_Cancel->load()) return WaitResult::Cancelled;
    if (IsTooSlow()) return WaitResult::TooSlow;
    const int left = MillisecondsLeft(end);
    pollfd entry{m_Socket, events, 0};
    const int result = poll(&entry, 1, left < kStepMs ? left : kStepMs);
    if (result > 0) return WaitResult::Ready;
    if (result < 0 && errno != EINTR) return WaitResult::Failed;
    // An interrupted step, or one that ended with more than a step still left, simply polls again;
    // the end is judged only after the last step ran out.
    if (result != 0 || left > kStepMs) continue;
    // A wait cut at the deadline fails outright; only a wait cut at the time-out gets the progress
    // check below.
    if (end == m_Deadline) return WaitResult::PastDeadline;
    // The peer still takes in what was sent (a large body read slowly while the answer is
    // awaited): the wait is not idle, so its time starts again.
    const std::uint64_t now = Moved();
    if (now == moved) return WaitResult::TimedOut;
    moved = now;
    end = WaitEnd();
  }
}

// Failed returns errno as poll left it, so this is called before anything else can change errno.
int CSocket::ErrorOf(WaitResult result) {
  switch (result) {
    case WaitResult::TimedOut:
      return ETIMEDOUT;
    case WaitResult::PastDeadline:
      return ErrorDeadline;
    case WaitResult::TooSlow:
      return ErrorTooSlow;
    case WaitResult::Cancelled:
      return ECANCELED;
    default:
      return errno;
  }
}

// A dotted IPv4 text is parsed without a lookup. The address comes back in network byte order.
bool CSocket::Resolve(const std::string& name, unsigned& address) {
  if (name.empty()) return false;
  in_addr numeric{};
  if (inet_pton(AF_INET, name.c_str(), &numeric) == 1) {
    address = numeric.s_addr;
    return true;
  }
  // The Lookup owns the name that ar_name points into, so the request stays valid after an
  // abandoned wait.
  auto* lookup = new Lookup;
  lookup->Name = name;
  lookup->Hints.ai_family = AF_INET;
  lookup->Hints.ai_socktype = SOCK_STREAM;
  lookup->Request.ar_name = lookup->Name.c_str();
  lookup->Request.ar_request = &lookup->Hints;
  gaicb* list[1] = {&lookup->Request};
  sigevent notify{};
  notify.sigev_notify = SIGEV_THREAD;
  notify.sigev_notify_function = &Lookup::OnDone;
  notify.sigev_value.sival_ptr = lookup;
  // A request that could not be queued is never notified, so both shares are given up here, which
  // frees it.
  if (getaddrinfo_a(GAI_NOWAIT, list, 1, &notify) != 0) {
    Lookup::Release(lookup);
    Lookup::Release(lookup);
    return false;
  }
  const Clock::time_point end = WaitEnd();
  while (gai_error(&lookup->Request) == EAI_INPROGRESS) {
    const int left = MillisecondsLeft(end);
    // A time-out or a raised cancel flag abandons the wait; each gai_suspend lasts at most one
    // step.
    if (left == 0 || (m_Cancel != nullptr && m_Cancel->load())) break;
    const int step = left < kStepMs ? left : kStepMs;
    timespec wait{step / 1000, (step % 1000) * 1000000L};
    gai_suspend(list, 1, &wait);
  }
  const int status = gai_error(&lookup->Request);
  bool found = false;
  if (status == 0 && lookup->Request.ar_result != nullptr) {
    // Only the first result is used; the hints ask for IPv4 alone, so ai_addr holds a sockaddr_in.
    address = reinterpret_cast<sockaddr_in*>(lookup->Request.ar_result->ai_addr)->sin_addr.s_addr;
    found = true;
  } else if (status == EAI_INPROGRESS && gai_cancel(&lookup->Request) == EAI_CANCELED) {
    Lookup::Release(lookup);  // a cancelled lookup is never notified
  }
  // The caller's share, given up on every path.
  Lookup::Release(lookup);
  return found;
}

bool CSocket::Connect(const std::wstring& host, int port) {
  // Each call starts afresh: any earlier socket is closed first.
  Close();
  m_Host = host;
  m_Port = port;
  m_Error = 0;
  // Non-blocking, so connect answers EINPROGRESS at once and the wait for it can be bounded.
  m_Socket = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (m_Socket < 0) {
    m_Error = errno;
    return Fail("Socket creation");
  }
  const std::wstring& targetHost = m_UseProxy ? m_ProxyHost : m_Host;
  const int targetPort = m_UseProxy ? m_ProxyPort : m_Port;
  unsigned address = 0;
  if (!Resolve(platform::WideToUtf8(targetHost), address)) {
    // A lookup that timed out or was cancelled is reported as EHOSTUNREACH unless the deadline has
    // passed.
    m_Error = IsPastDeadline() ? ErrorDeadline : EHOSTUNREACH;
    return Fail("Resolving host name");
  }
  // A port that no connection can reach fails as a connection does, not as a lookup.
  if (targetPort <= 0 || targetPort > 65535) {
    m_Error = EINVAL;
    return Fail("Connection to server");
  }
  sockaddr_in target{};
  target.sin_family = AF_INET;
  target.sin_port = htons(static_cast<unsigned short>(targetPort));
  target.sin_addr.s_addr = address;
  if (connect(m_Socket, reinterpret_cast<sockaddr*>(&target), sizeof target) != 0) {
    if (errno != EINPROGRESS) {
      m_Error = errno;
      return Fail("Connection to server");
    }
    // The socket turns writable once the connection attempt ends; SO_ERROR then tells whether it
    // succeeded.
    const WaitResult waited = Wait(POLLOUT);
    int error = 0;
    socklen_t size = sizeof error;
    if (waited != WaitResult::Ready)
      error = ErrorOf(waited);
    else if (getsockopt(m_Socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0)
      error = errno;
    if (error != 0) {
      m_Error = error;
      return Fail("Connection to server");
    }
  }
  // The rate period and the counters start here, so lookup and connect time never count against
  // the least rate.
  m_Connected = true;
  m_PeriodStart = Clock::now();
  m_Sent = m_Received = m_MovedBeforePeriod = 0;
  return true;
}

// Returns the bytes sent so far, possibly fewer than length, whenever m_Error stops the loop.
// MSG_NOSIGNAL turns a closed peer into an EPIPE error instead of a signal.
int CSocket::Send(const char* bytes, int length) {
  m_Error = BoundsError();
  int sent = 0;
  while (m_Error == 0 && sent < length) {
    const ssize_t count =
        send(m_Socket, bytes + sent, static_cast<std::size_t>(length - sent), MSG_NOSIGNAL);
    if (count >= 0) {
      sent += static_cast<int>(count);
      m_Sent += static_cast<std::uint64_t>(count);
      continue;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      m_Error = errno;
      break;
    }
    const WaitResult waited = Wait(POLLOUT);
    if (waited != WaitResult::Ready) {
      m_Error = ErrorOf(waited);
      break;
    }
  }
  return sent;
}

int CSocket::Recv(char* buffer, int length) {
  m_Error = m_Socket < 0 ? ENOTCONN : BoundsError();
  if (m_Error != 0) return 0;
  while (true) {
    // recv answers 0 both at end of stream and for a zero length; the check below reports the peer
    // closed only for the first.
    const ssize_t count = recv(m_Socket, buffer, static_cast<std::size_t>(length), 0);
    if (count > 0) {
      m_Received += static_cast<std::uint64_t>(count);
      return static_cast<int>(count);
    }
    if (count == 0) {
      if (length > 0) m_Error = ErrorPeerClosed;
      return 0;
    }
    if (errno == EINTR) continue;
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
      m_Error = errno;
      return 0;
    }
    // After a successful wait the call still returns 0 with m_Error 0; the caller calls again to
    // read the bytes.
    const WaitResult waited = Wait(POLLIN);
    if (waited != WaitResult::Ready) m_Error = ErrorOf(waited);
    return 0;
  }
}

}  // namespace tarn::platform
