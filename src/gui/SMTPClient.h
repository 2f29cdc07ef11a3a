#pragma once
// The mail client widget: scripts send one message at a time (a Base64 text part and an
// optional file attachment) over SMTP; the widget tells its parent "changed" from its
// per-frame update whenever the state or progress moved. The dialogue runs in
// CSMTPTransfer on a worker thread.
#include <string>

#include "gui/SMTPTransfer.h"
#include "gui/Widget.h"

namespace tarn::gui {

class CSMTPClient : public CWidget, public TransferStateNames {
 public:
  explicit CSMTPClient(std::wstring id);
  // Aborts a running dialogue and waits for its worker.
  ~CSMTPClient() override;

  // Starts sending on a new thread; false (nothing sent) while a mail is being sent or
  // when a header value holds a control character or the recipient an angle bracket.
  bool Send(const std::wstring& server, const std::wstring& to, const std::wstring& from,
            const std::wstring& subject, const std::wstring& body, const std::wstring& attachment);
  void Abort() { m_Transfer.Abort(); }
  void Pause(bool paused) { m_Transfer.Status().Pause(paused); }
  int GetState() const { return m_Transfer.Status().GetState(); }
  float GetProgress() const { return m_Transfer.Status().GetProgress(); }
  void SetState(int state) { m_Transfer.Status().SetState(state); }
  void SetProgress(float value) { m_Transfer.Status().SetProgress(value); }

  void DoUpdate() override;

  CSMTPTransfer& GetTransfer() { return m_Transfer; }

 private:
  CSMTPTransfer m_Transfer;
};

}  // namespace tarn::gui
