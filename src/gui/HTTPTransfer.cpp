/*
 * Runs one HTTP/1.1 request over a platform socket and writes a 2xx response body to the
 * destination file. Start claims the Busy flag, resets the per-request fields and runs HTTPSend on
 * the worker or on the calling thread. HTTPSend connects, sends the head and body in slices, and
 * reads past interim 1xx heads. It then chooses a body reader from the status, the chunked coding,
 * the Content-Length or the connection's end. Every path out of HTTPSend ends in Finish, which
 * clears Busy. The abort flag is the socket's cancel flag and is also checked after each send and
 * receive.
 */
#include "gui/HTTPTransfer.h"

#include <chrono>

#include "log/SubSystemLogClient.h"
#include "misc/FileUtils.h"
#include "misc/ProxySettings.h"

namespace tarn::gui {

namespace {

// Size of the stack buffer that Receive hands to each Recv call.
constexpr std::size_t kReceiveBlock = 16 * 1024;
// Checked after each head is parsed, so the 18th head read fails even when it is final.
constexpr int kMaxInterimResponses = 16;

// These statuses carry no body whatever their headers say, so ReadBody returns at once for them. A
// final 101 also lands here, leaving the body empty.
bool HasNoBody(int status) {
  return (status >= 100 && status < 200) || status == 204 || status == 304;
}

}  // namespace

CHTTPTransfer::CHTTPTransfer(bool useSystemProxy) : m_UseSystemProxy(useSystemProxy) {}

// Joining through Abort keeps a worker from running HTTPSend on a destroyed object.
CHTTPTransfer::~CHTTPTransfer() { Abort(); }

bool CHTTPTransfer::Get(const std::wstring& url, const std::wstring& destination,
                        bool asynchronous) {
  return Start(url, std::string_view(), destination, asynchronous);
}

bool CHTTPTransfer::Post(const std::wstring& url, std::string_view postData,
                         const std::wstring& destination, bool asynchronous) {
  return Start(url, postData, destination, asynchronous);
}

void CHTTPTransfer::Abort() {
  // The socket holds a pointer to this flag as its cancel flag, so a blocked wait ends as well as
  // the checks between steps.
  m_Status.Abort = true;
  m_Worker.Join();
}

bool CHTTPTransfer::Start(const std::wstring& url, std::string_view postData,
                          const std::wstring& destination, bool asynchronous) {
  // The exchange claims Busy atomically. A second caller is refused before it touches the fields
  // the running request uses, and only Finish clears Busy again.
  if (m_Status.Busy.exchange(true)) {
    GetLog().LogString(core::Warning, L"HTTP client: a request is still running; new one refused");
    return false;
  }
  // Finish clears Busy while the worker thread is still returning, so that thread is reaped here
  // before a new one starts.
  m_Worker.Join();
  m_Destination = destination;
  // Copied because the caller's view need not outlive this call; Finish frees the copy.
  m_PostData = platform::CByteBlock(postData);
  m_StatusCode = 0;
  // Clears an abort left over from the previous request.
  m_Status.Abort = false;
  m_Status.Pause(false);
  m_Status.SetProgress(0.0f);
  // Set here as well as by the worker, so that a script reading the state right after the
  // start never sees the end state of the previous request.
  m_Status.SetState(StateConnecting);
  m_Target = ParseHTTPUrl(url);
  // HTTPSend reads this to give only requests on the caller's thread an overall deadline.
  m_Synchronous = !asynchronous;
  if (asynchronous)
    m_Worker.Start([this] { HTTPSend(); });
  else
    HTTPSend();
  return true;
}

// Busy is cleared last, so a new Start cannot reset the fields while this request is still writing
// its end state.
void CHTTPTransfer::Finish(int state) {
  m_PostData = platform::CByteBlock();
  m_Status.SetState(state);
  m_Status.Busy = false;
}

// Deadline and too-slow errors are reported with the bound that ran out; any other error gets the
// socket's own description. It always returns Failed, so callers can return its result directly.
CHTTPTransfer::Step CHTTPTransfer::SocketFailure(const char* what, int error) const {
  if (error == platform::CSocket::ErrorDeadline)
    GetLog().LogFormat(core::Error, "HTTP client: %s stopped: the request took longer than %d ms",
                       what, m_TimeLimit);
  else if (error == platform::CSocket::ErrorTooSlow)
    GetLog().LogFormat(core::Error, "HTTP client: %s stopped: fewer than %d bytes came or went in %d ms",
                       what, m_LeastRateBytes, m_LeastRatePeriod);
  else
    GetLog().LogFormat(core::Error, "HTTP client: %s failed: %s", what,
                       platform::CSocket::DescribeError(error));
  return Step::Failed;
}

// Sets the per-wait timeout, the least rate and the cancel flag, so that a blocked connect, send
// or receive ends on Abort. A proxy is used only when the object was built with useSystemProxy,
// the settings were read, and they are enabled.
bool CHTTPTransfer::Connect(platform::CSocket& socket) {
  socket.SetTimeout(m_Timeout);
  socket.SetLeastRate(m_LeastRateBytes, m_LeastRatePeriod);
  socket.SetCancelFlag(&m_Status.Abort);
  misc::ProxySettings proxy;
  if (m_UseSystemProxy && misc::GetProxySettings(proxy) && proxy.Enable)
    socket.SetProxy(proxy.Host, proxy.Port);
  return socket.Connect(m_Target.Host, m_Target.Port);
}

void CHTTPTransfer::HTTPSend() {
  platform::CSocket socket;
  // For example, with the default 120000 ms limit a request started at time t has its deadline at
  // t + 120 s.
  if (m_Synchronous)
    socket.SetDeadline(platform::CSocket::Clock::now() + std::chrono::milliseconds(m_TimeLimit));
  m_Status.SetState(StateConnecting);
  // Valid and Secure were set by ParseHTTPUrl in Start.
  if (!m_Target.Valid) {
    GetLog().LogString(core::Error, L"HTTP client: URL with a control character refused");
    return Finish(StateConnectingFailed);
  }
  if (m_Target.Secure) {
    GetLog().LogString(core::Error,
                       L"HTTP client: https URL refused: this client speaks plain HTTP only");
    return Finish(StateConnectingFailed);
  }
  if (!Connect(socket)) {
    // Only a deadline is logged here; no other connection failure is logged in this method.
    if (socket.GetError() == platform::CSocket::ErrorDeadline)
      SocketFailure("connection", socket.GetError());
    // An abort during the connection counts as cancelled, not as failed.
    return Finish(m_Status.Abort ? StateCancelled : StateConnectingFailed);
  }
  if (m_Status.Abort) return Finish(StateCancelled);
  m_Status.SetState(StateConnectingSuccessful);
  // Both states are set in turn, so an observer sees connecting-successful before transferring.
  m_Status.SetState(StateTransferring);

  std::string body;
  Step step = SendRequest(socket);
  if (step == Step::Ok) step = ReadResponse(socket, body);
  // Abort is checked even after a successful read, so an aborted request saves nothing.
  if (step == Step::Cancelled || m_Status.Abort) return Finish(StateCancelled);
  if (step != Step::Ok) return Finish(StateTransferringFailed);
  // Any status outside 200–299, for example a 301 or a 404, writes nothing to the destination,
  // since redirects are not followed.
  if (m_StatusCode < 200 || m_StatusCode >= 300) {
    GetLog().LogFormat(core::Warning, L"HTTP client: %s answered with status %d; nothing saved",
                       m_Target.Host, m_StatusCode);
    return Finish(StateTransferringFailed);
  }
  m_Status.SetProgress(1.0f);
  if (!misc::WriteFile(m_Destination, body.data(), body.size(), false))
    return Finish(StateTransferringFailed);
  Finish(StateTransferringSuccessful);
}

// The head announces the body length before the body is sent. A Get has an empty view, so it
// announces 0 and sends no body bytes.
CHTTPTransfer::Step CHTTPTransfer::SendRequest(platform::CSocket& socket) {
  const std::string_view body = m_PostData.View();
  const Step step = SendBytes(socket, BuildHTTPRequestHead(m_Target, body.size()));
  return step == Step::Ok ? SendBytes(socket, body) : step;
}

CHTTPTransfer::Step CHTTPTransfer::SendBytes(platform::CSocket& socket, std::string_view bytes) {
  // For example, 2500 bytes go as 1024, 1024 and 452. Abort and the socket error are checked after
  // each slice; Send's return value is not used.
  for (std::size_t at = 0; at < bytes.size(); at += RequestSlice) {
    const std::string_view slice = bytes.substr(at, RequestSlice);
    socket.Send(slice.data(), static_cast<int>(slice.size()));
    if (m_Status.Abort) return Step::Cancelled;
    if (socket.GetError() != 0) return SocketFailure("send", socket.GetError());
  }
  return Step::Ok;
}

// The final response (after any interim 1xx ones, 101 being final) and its body.
CHTTPTransfer::Step CHTTPTransfer::ReadResponse(platform::CSocket& socket, std::string& body) {
  // Pending holds bytes that arrived past a head, and it carries them into the next head read or
  // into the body reader.
  std::string pending, headText;
  HTTPResponseHead head;
  for (int interim = 0;; ++interim) {
    const Step step = ReadHead(socket, pending, headText);
    if (step != Step::Ok) return step;
    if (!ParseHTTPResponseHead(headText, head) || interim > kMaxInterimResponses) {
      GetLog().LogString(core::Error, head.TooLarge ? L"HTTP client: response body too large"
                                                    : L"HTTP client: malformed response head");
      return Step::Failed;
    }
    // Any status of 200 or more, or 101, is final; any other 1xx goes round for the next head.
    if (head.Status >= 200 || head.Status == 101) break;
  }
  m_StatusCode = head.Status;
  return ReadBody(socket, head, pending, body);
}

// Loops until data arrives, the peer closes, an error occurs or an abort is raised. A Recv with no
// bytes and no error simply reads again, and any data is appended to pending.
CHTTPTransfer::Step CHTTPTransfer::Receive(platform::CSocket& socket, std::string& pending) {
  char block[kReceiveBlock];
  while (true) {
    const int count = socket.Recv(block, static_cast<int>(sizeof block));
    if (m_Status.Abort) return Step::Cancelled;
    const int error = socket.GetError();
    // A close is not a failure here: ReadBodyToClose treats it as the end of the body, while the
    // other readers fail on it.
    if (error == platform::CSocket::ErrorPeerClosed) return Step::Closed;
    if (error != 0) return SocketFailure("receive", error);
    if (count > 0) {
      pending.append(block, static_cast<std::size_t>(count));
      return Step::Ok;
    }
  }
}

CHTTPTransfer::Step CHTTPTransfer::ReadHead(platform::CSocket& socket, std::string& pending,
                                            std::string& head) {
  // Scanned persists across receives, so bytes already checked are not scanned again. The head
  // ends at a newline with no non-CR characters since the previous newline, so both CRLF CRLF and
  // LF LF end it.
  std::size_t scanned = 0;
  std::size_t lineLength = 0;
  while (true) {
    while (scanned < pending.size()) {
      const char c = pending[scanned++];
      if (c == '\n') {
        if (lineLength == 0) {
          // The head keeps its terminating empty line; what follows stays in pending for the body.
          head = pending.substr(0, scanned);
          pending.erase(0, scanned);
          return Step::Ok;
        }
        lineLength = 0;
      } else if (c != '\r' && ++lineLength > kMaxHeaderLine) {
        GetLog().LogString(core::Error, L"HTTP client: response header line too long");
        return Step::Failed;
      }
      if (scanned > kMaxResponseHead) {
        GetLog().LogString(core::Error, L"HTTP client: response head too long");
        return Step::Failed;
      }
    }
    const Step step = Receive(socket, pending);
    if (step == Step::Closed) {
      GetLog().LogString(core::Error, L"HTTP client: connection closed inside the response head");
      return Step::Failed;
    }
    if (step != Step::Ok) return step;
  }
}

CHTTPTransfer::Step CHTTPTransfer::ReadBody(platform::CSocket& socket, const HTTPResponseHead& head,
                                            std::string& pending, std::string& body) {
  // Chunked coding is checked before Content-Length, so it wins when a response has both; with
  // neither, the body runs to the close.
  if (HasNoBody(head.Status)) return Step::Ok;
  if (head.Chunked) return ReadChunkedBody(socket, pending, body);
  if (head.HasLength) return ReadSizedBody(socket, head.Length, pending, body);
  return ReadBodyToClose(socket, pending, body);
}

CHTTPTransfer::Step CHTTPTransfer::ReadSizedBody(platform::CSocket& socket, std::uint64_t length,
                                                 std::string& pending, std::string& body) {
  body.reserve(static_cast<std::size_t>(length));
  // Bytes in pending beyond the length are cleared with the rest, and the request ends after this
  // body.
  while (body.size() < length) {
    if (pending.empty()) {
      const Step step = Receive(socket, pending);
      if (step == Step::Closed) {
        GetLog().LogString(core::Error, L"HTTP client: connection closed inside the body");
        return Step::Failed;
      }
      if (step != Step::Ok) return step;
    }
    std::string_view available(pending);
    while (!available.empty() && body.size() < length) {
      // For example, with length 1000, 900 bytes held and 300 available, take is 100: the
      // remainder, which is under the 255-byte piece and under the 300 bytes available.
      std::size_t take = static_cast<std::size_t>(length - body.size());
      if (take > BodyPiece) take = BodyPiece;
      if (take > available.size()) take = available.size();
      body.append(available.substr(0, take));
      available.remove_prefix(take);
      // Progress is updated per piece; for example, 255 of 1000 bytes gives 0.255.
      m_Status.SetProgress(static_cast<float>(static_cast<double>(body.size()) / length));
    }
    pending.clear();
  }
  return Step::Ok;
}

CHTTPTransfer::Step CHTTPTransfer::ReadChunkedBody(platform::CSocket& socket, std::string& pending,
                                                   std::string& body) {
  // The decoder keeps its state across Feed calls, so each call can take the whole of pending and
  // pending is cleared after it.
  CChunkedDecoder decoder;
  while (true) {
    const CChunkedDecoder::Result result = decoder.Feed(pending, body);
    pending.clear();
    if (result == CChunkedDecoder::Result::Done) return Step::Ok;
    if (result == CChunkedDecoder::Result::Error) {
      GetLog().LogString(core::Error, L"HTTP client: malformed or oversized chunked body");
      return Step::Failed;
    }
    const Step step = Receive(socket, pending);
    if (step == Step::Closed) {
      GetLog().LogString(core::Error, L"HTTP client: connection closed inside the chunked body");
      return Step::Failed;
    }
    if (step != Step::Ok) return step;
  }
}

CHTTPTransfer::Step CHTTPTransfer::ReadBodyToClose(platform::CSocket& socket, std::string& pending,
                                                   std::string& body) {
  while (true) {
    body += pending;
    pending.clear();
    // The size is checked after each append, so the body stops at the first receive that takes it
    // past kMaxResponseBody.
    if (body.size() > kMaxResponseBody) {
      GetLog().LogString(core::Error, L"HTTP client: response body too large");
      return Step::Failed;
    }
    const Step step = Receive(socket, pending);
    // Here the peer's close is the normal end of the body.
    if (step == Step::Closed) return Step::Ok;
    if (step != Step::Ok) return step;
  }
}

}  // namespace tarn::gui
