#pragma once
// System services of the engine core: the operating-system version, folder access,
// the clipboard and the colour dialog.
#include <string>
#include <string_view>

#include "graphics/Color.h"

namespace tarn::core {

struct OSVersion {
  // 1 Win32s, 2 Windows 95, 3 Windows 98, 4 Windows ME, 5 NT 4 or older, 6 Windows 2000,
  // 7 XP, 8 Server 2003, 9 Vista, 10 later; this platform counts as "later".
  int Code = 0;
  int ServicePack = 0;
};

OSVersion GetOSVersion();

// Would open a file or folder to every user. Nothing is ever opened to every user here:
// the call logs and does nothing.
void SetNamedFullAccess(std::wstring_view path, bool inherit);

// The clipboard's text; false (out empty) when it holds none.
bool GetClipboardText(std::wstring& out);
// Puts text on the clipboard; false when that failed.
bool SetClipboardText(std::wstring_view text);

// The engine's modal colour chooser (the GUI's, set through SetColorDialog): the chosen colour
// with the input's alpha, or the input when cancelled; headless, the input at once.
graphics::Color ShowColorDialog(const graphics::Color& color);

}  // namespace tarn::core
