/*
 * Implements the client widget by handing Get and Post straight to its CHTTPTransfer and, in each
 * per-frame update, telling the parent "changed" when the transfer's status reports a change; the
 * factory always builds a CSocketHTTPClient.
 */
#include "gui/HTTPClient.h"

#include "gui/SocketHTTPClient.h"

namespace tarn::gui {

CBaseHTTPClient::CBaseHTTPClient(std::wstring id, bool useSystemProxy)
    : CWidget(std::move(id), 0, 0), m_Transfer(useSystemProxy) {}

CBaseHTTPClient::~CBaseHTTPClient() = default;

bool CBaseHTTPClient::Get(const std::wstring& url, const std::wstring& destination,
                          bool asynchronous) {
  return m_Transfer.Get(url, destination, asynchronous);
}

bool CBaseHTTPClient::Post(const std::wstring& url, std::string_view postData,
                           const std::wstring& destination, bool asynchronous) {
  return m_Transfer.Post(url, postData, destination, asynchronous);
}

void CBaseHTTPClient::DoUpdate() {
  CBaseWidget::DoUpdate();
  CBaseWidget* parent = GetParentWidget();
  // The parent is tested first, so without a parent TakeChange is not called at all.
  if (parent != nullptr && m_Transfer.Status().TakeChange())
    parent->OnChildAction(L"changed", this);
}

HTTPClientPtrT CreateHTTPClient(const std::wstring& id, bool useSystemProxy) {
  return HTTPClientPtrT(new CSocketHTTPClient(id, useSystemProxy));
}

}  // namespace tarn::gui
