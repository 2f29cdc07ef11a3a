#pragma once
// The well-known folders of the user's session.
#include <string>

namespace tarn::platform {

// The application data folder: $XDG_DATA_HOME, else ~/.local/share (relative values
// are ignored, as the XDG rules say); empty when no home folder is known.
std::wstring GetAppDataFolder();

// The "common application data" folder; on this platform the same as GetAppDataFolder.
std::wstring GetCommonAppDataFolder();

// The folder for sockets and lock files of the session: $XDG_RUNTIME_DIR (made 0700 when it is not
// there) when it is a folder of the user's own that not every user may write to, else the user's
// own "tarn-<uid>" in $TMPDIR (else /tmp), created 0700 and checked to belong to the user; empty
// when no such folder can be had.
std::wstring GetRuntimeFolder();

}  // namespace tarn::platform
