/*
 * Constructs the socket client, handing its id and proxy choice to the base client.
 */
#include "gui/SocketHTTPClient.h"

#include <utility>

namespace tarn::gui {

CSocketHTTPClient::CSocketHTTPClient(std::wstring id, bool useSystemProxy)
    : CBaseHTTPClient(std::move(id), useSystemProxy) {}

}  // namespace tarn::gui
