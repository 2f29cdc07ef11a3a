/*
 * Builds the HTTP client by passing the id and proxy choice to CBaseHTTPClient.
 */
#include "gui/WinHTTPClient.h"

#include <utility>

namespace tarn::gui {

CWinHTTPClient::CWinHTTPClient(std::wstring id, bool useSystemProxy)
    : CBaseHTTPClient(std::move(id), useSystemProxy) {}

}  // namespace tarn::gui
