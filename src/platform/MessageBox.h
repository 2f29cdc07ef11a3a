#pragma once
// Message boxes: a real dialog while the program shows a window, otherwise a line on
// standard error, so a headless run or a test never waits for a click.
#include <cstddef>
#include <string>
#include <string_view>

namespace tarn::platform {

// Style bits as engine code and scripts pass them; only the icon is honoured.
constexpr unsigned long MB_OK = 0x00;
constexpr unsigned long MB_ICONERROR = 0x10;
constexpr unsigned long MB_ICONQUESTION = 0x20;
constexpr unsigned long MB_ICONWARNING = 0x30;
constexpr unsigned long MB_ICONINFORMATION = 0x40;
constexpr unsigned long MB_ICONMASK = 0xF0;

// The button the box reports; a box here has only OK.
constexpr int IDOK = 1;

// Set by the window layer while a window is on screen. TARN_MESSAGE_BOX_STDERR=1 in the
// environment keeps every box on standard error even then (for runs under a virtual display).
void SetMessageBoxWindowShown(bool shown);
bool IsMessageBoxWindowShown();

// The dialog is drawn in the character set of the locale the environment names (LC_ALL,
// LC_CTYPE, LANG), whatever the program's own: under "C", or a locale the system lacks, it
// shows nothing past ASCII. When the environment names no UTF-8 locale, this makes it name
// C.UTF-8 for character types. Called once, before the program starts threads.
void PrepareDialogLocale();

// The longest line the dialog shows whole: the system's dialog breaks no line itself, and a
// longer one runs off both sides of the screen.
constexpr std::size_t kDialogLineLength = 100;

// The text as the dialog shows it: a tab (which starts every line of a script's traceback) as
// four blanks, since the dialog draws a tab as a glyph of its own, and every line longer than
// kDialogLineLength characters broken at a blank (or at that length when it has none).
std::string MessageDialogText(std::string_view text);

// Shows the box and returns IDOK once it is closed (at once when it went to standard error).
int ShowMessageBox(std::wstring_view text, std::wstring_view caption, unsigned long style);
int ShowMessageBox(std::string_view text, std::string_view caption, unsigned long style);
// Shows the box only as a dialog, while a window is shown; false (and nothing written) when it
// would have gone to standard error, for callers that write there themselves.
bool ShowMessageDialog(std::string_view text, std::string_view caption, unsigned long style);

}  // namespace tarn::platform
