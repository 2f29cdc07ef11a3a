#pragma once
// The client that scripts written for the system HTTP library construct by this name. This
// platform has no such library, so it speaks HTTP/1.1 itself exactly like the socket
// client: a script gets the same requests, states and progress from either class.
#include <string>

#include "gui/HTTPClient.h"

namespace tarn::gui {

class CWinHTTPClient : public CBaseHTTPClient {
 public:
  CWinHTTPClient(std::wstring id, bool useSystemProxy);
};

}  // namespace tarn::gui
