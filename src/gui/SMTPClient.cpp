/*
 * Wraps a CSMTPTransfer as a widget. Send hands the fields to the transfer, and each frame
 * DoUpdate tells the parent "changed" when the transfer's status reports a change.
 */
#include "gui/SMTPClient.h"

namespace tarn::gui {

CSMTPClient::CSMTPClient(std::wstring id) : CWidget(std::move(id), 0, 0) {}

CSMTPClient::~CSMTPClient() = default;

bool CSMTPClient::Send(const std::wstring& server, const std::wstring& to, const std::wstring& from,
                       const std::wstring& subject, const std::wstring& body,
                       const std::wstring& attachment) {
  return m_Transfer.Send({server, to, from, subject, body, attachment});
}

void CSMTPClient::DoUpdate() {
  CBaseWidget::DoUpdate();
  CBaseWidget* parent = GetParentWidget();
  // Without a parent the change is not taken, so it is still reported once a parent exists.
  if (parent != nullptr && m_Transfer.Status().TakeChange())
    parent->OnChildAction(L"changed", this);
}

}  // namespace tarn::gui
