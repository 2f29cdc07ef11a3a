#pragma once
// Clipboard text. The system clipboard (through SDL2) while SDL's video subsystem runs;
// otherwise a clipboard kept in this process, so headless runs and tests behave alike.
#include <string>
#include <string_view>

namespace tarn::platform {

// False when the clipboard holds no text (out is then empty).
bool GetClipboardText(std::wstring& out);
// Replaces the clipboard's contents by text; false when the system refused.
bool SetClipboardText(std::wstring_view text);

}  // namespace tarn::platform
