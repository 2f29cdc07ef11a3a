/*
 * Answers the system queries without asking the operating system for a version or changing any
 * access: the clipboard calls go straight to the platform layer, and the colour dialog runs
 * through whatever chooser hook is set.
 */
#include "app/SystemUtils.h"

#include "app/EngineHooks.h"
#include "log/SubSystemLogClient.h"
#include "platform/Clipboard.h"
#include "platform/Path.h"

namespace tarn::core {

// Code 10 with service pack 0, whatever the actual system.
OSVersion GetOSVersion() { return {10, 0}; }

void SetNamedFullAccess(std::wstring_view path, bool inherit) {
  GetLog().LogFormat(Info, L"SetNamedFullAccess: \"%s\" is not opened to every user",
                     platform::ToLogPath(path));
}

bool GetClipboardText(std::wstring& out) { return platform::GetClipboardText(out); }

bool SetClipboardText(std::wstring_view text) { return platform::SetClipboardText(text); }

graphics::Color ShowColorDialog(const graphics::Color& color) {
  const ColorDialogT& dialog = GetColorDialog();
  return dialog ? dialog(color) : color;
}

}  // namespace tarn::core
