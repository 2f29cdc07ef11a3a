#pragma once
// Opens a web or mail address with the desktop's default handler: `xdg-open` started
// directly with an argument list (never through a shell), and only for http, https and
// mailto addresses. The launcher can be replaced, so that tests see what would run.
#include <functional>
#include <string>
#include <vector>

namespace tarn::platform {

// True for an address whose scheme is http, https or mailto (any case) and which holds no
// control character.
bool IsOpenableLink(const std::wstring& address);

// Starts the handler for an openable address; false for any other address or when the
// handler cannot be started. Does not wait for the handler.
bool OpenLink(const std::wstring& address);

// Runs argv (program first); true when it started. Null restores the real launcher.
using LinkLauncherT = std::function<bool(const std::vector<std::string>& argv)>;
void SetLinkLauncher(LinkLauncherT launcher);

}  // namespace tarn::platform
