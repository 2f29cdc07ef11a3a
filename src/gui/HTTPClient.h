#pragma once
// HTTP client widgets: scripts start a GET or POST that saves the response body to a
// file, and the widget tells its parent "changed" from its per-frame update whenever the
// state or progress moved. The protocol runs in CHTTPTransfer, on a worker thread of its
// own or on the caller's. This platform has no system HTTP library, so every client
// speaks HTTP/1.1 itself over a socket.
#include <boost/intrusive_ptr.hpp>
#include <string>

#include "gui/HTTPTransfer.h"
#include "gui/Widget.h"

namespace tarn::gui {

class CBaseHTTPClient : public CWidget, public TransferStateNames {
 public:
  CBaseHTTPClient(std::wstring id, bool useSystemProxy);
  // Aborts a running request and waits for its worker.
  ~CBaseHTTPClient() override;

  // False (nothing started) while a request is running. The post data are the bytes of
  // the body, as a script's string holds them (UTF-8 text), copied once.
  bool Get(const std::wstring& url, const std::wstring& destination, bool asynchronous);
  bool Post(const std::wstring& url, std::string_view postData, const std::wstring& destination,
            bool asynchronous);
  void Abort() { m_Transfer.Abort(); }
  void Pause(bool paused) { m_Transfer.Status().Pause(paused); }
  int GetState() const { return m_Transfer.Status().GetState(); }
  float GetProgress() const { return m_Transfer.Status().GetProgress(); }
  void SetState(int state) { m_Transfer.Status().SetState(state); }
  void SetProgress(float value) { m_Transfer.Status().SetProgress(value); }

  void DoUpdate() override;

  CHTTPTransfer& GetTransfer() { return m_Transfer; }

 private:
  CHTTPTransfer m_Transfer;
};

using HTTPClientPtrT = boost::intrusive_ptr<CBaseHTTPClient>;

// A new client; always the socket client here.
HTTPClientPtrT CreateHTTPClient(const std::wstring& id, bool useSystemProxy);

}  // namespace tarn::gui
