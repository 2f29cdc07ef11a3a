#pragma once
// The protocol engine of the HTTP client widgets: one request at a time, run on a worker
// thread of its own or on the caller's, speaking HTTP/1.1 itself over platform::CSocket and
// saving a successful (2xx) response body to a file. Bodies are delimited by
// Content-Length, by chunked coding, or by the end of the connection; redirects are not
// followed, and an https URL, which it cannot speak, is refused rather than sent in the
// clear. A request fails once it moves less than its least rate (1 KiB in 30 s by default)
// however long it has run, so a slow download that keeps coming finishes while a peer
// dripping a byte at a time does not hold it; a request on the caller's thread also ends
// within its time limit. An abort is seen within a few milliseconds. The worker is joined
// before the object goes away.
#include <atomic>
#include <string>

#include "gui/HTTPMessage.h"
#include "gui/TransferStatus.h"
#include "platform/ByteBlock.h"
#include "platform/Socket.h"

namespace tarn::gui {

class CHTTPTransfer {
 public:
  static constexpr int BodyPiece = 255;
  static constexpr int RequestSlice = 1024;
  static constexpr int DefaultTimeLimit = 120000;
  static constexpr int DefaultLeastRateBytes = 1024;
  static constexpr int DefaultLeastRatePeriod = 30000;

  explicit CHTTPTransfer(bool useSystemProxy);
  ~CHTTPTransfer();
  CHTTPTransfer(const CHTTPTransfer&) = delete;
  CHTTPTransfer& operator=(const CHTTPTransfer&) = delete;

  // Start a request; false (logged, nothing started) while another one is running. The
  // post data are the bytes of the body (UTF-8 text); they are copied once, and everything
  // else (the request, its sending, freeing the copy) is done on the worker, so that an
  // asynchronous request of any size returns within a few milliseconds.
  bool Get(const std::wstring& url, const std::wstring& destination, bool asynchronous);
  bool Post(const std::wstring& url, std::string_view postData, const std::wstring& destination,
            bool asynchronous);
  // Raises abort and waits until the running request has ended, which it does within a
  // few milliseconds.
  void Abort();

  CTransferStatus& Status() { return m_Status; }
  const CTransferStatus& Status() const { return m_Status; }
  const HTTPTarget& GetTarget() const { return m_Target; }
  // The time-out of every socket wait of later requests (10000 ms by default).
  void SetTimeout(int milliseconds) { m_Timeout = milliseconds; }
  // How long later requests on the caller's thread may take in all, from their start to
  // their end (120 s by default), since they hold it; one still running then fails, with a
  // log line. Asynchronous requests have no such limit.
  void SetTimeLimit(int milliseconds) { m_TimeLimit = milliseconds; }
  // The least progress of later requests: a request that moves fewer than bytes in any
  // period of that many milliseconds fails, with a log line.
  void SetLeastRate(int bytes, int milliseconds) {
    m_LeastRateBytes = bytes;
    m_LeastRatePeriod = milliseconds;
  }

 private:
  enum class Step { Ok, Closed, Cancelled, Failed };

  bool Start(const std::wstring& url, std::string_view postData, const std::wstring& destination,
             bool asynchronous);
  void HTTPSend();
  void Finish(int state);
  // Logs a socket error of the step named, saying which bound a request ran out of.
  Step SocketFailure(const char* what, int error) const;
  bool Connect(platform::CSocket& socket);
  Step SendRequest(platform::CSocket& socket);
  Step SendBytes(platform::CSocket& socket, std::string_view bytes);
  Step ReadResponse(platform::CSocket& socket, std::string& body);
  Step Receive(platform::CSocket& socket, std::string& pending);
  Step ReadHead(platform::CSocket& socket, std::string& pending, std::string& head);
  Step ReadBody(platform::CSocket& socket, const HTTPResponseHead& head, std::string& pending,
                std::string& body);
  Step ReadSizedBody(platform::CSocket& socket, std::uint64_t length, std::string& pending,
                     std::string& body);
  Step ReadChunkedBody(platform::CSocket& socket, std::string& pending, std::string& body);
  Step ReadBodyToClose(platform::CSocket& socket, std::string& pending, std::string& body);

  const bool m_UseSystemProxy;
  HTTPTarget m_Target;
  platform::CByteBlock m_PostData;
  std::wstring m_Destination;
  int m_StatusCode = 0;  // of the final response, on the thread running the request
  int m_Timeout = platform::CSocket::DefaultTimeout;
  int m_TimeLimit = DefaultTimeLimit;
  int m_LeastRateBytes = DefaultLeastRateBytes;
  int m_LeastRatePeriod = DefaultLeastRatePeriod;
  bool m_Synchronous = false;
  CTransferStatus m_Status;
  CTransferWorker m_Worker;
};

}  // namespace tarn::gui
