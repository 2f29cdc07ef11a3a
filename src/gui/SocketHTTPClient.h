#pragma once
#include <string>

#include "gui/HTTPClient.h"

namespace tarn::gui {

// The client that writes HTTP/1.1 itself over platform::CSocket.
class CSocketHTTPClient : public CBaseHTTPClient {
 public:
  CSocketHTTPClient(std::wstring id, bool useSystemProxy);
};

}  // namespace tarn::gui
