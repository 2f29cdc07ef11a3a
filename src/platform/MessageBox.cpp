#include "platform/MessageBox.h"

#include <SDL.h>
#include <langinfo.h>
#include <locale.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/Switches.h"
#include "platform/Text.h"

namespace tarn::platform {
namespace {

std::atomic<bool> g_WindowShown{false};

bool ForcedToStderr() { return SwitchIs(Switch::MessageBoxStderr, "1"); }

Uint32 DialogFlags(unsigned long style) {
  switch (style & MB_ICONMASK) {
    case MB_ICONERROR:
      return SDL_MESSAGEBOX_ERROR;
    case MB_ICONWARNING:
      return SDL_MESSAGEBOX_WARNING;
    default:
      return SDL_MESSAGEBOX_INFORMATION;
  }
}

void WriteToStderr(const std::string& text, const std::string& caption) {
  const std::string line = "[" + caption + "] " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

// The text as the dialog shows it: a tab (which starts every line of a script's traceback) as
// four blanks, since the dialog draws a tab as a glyph of its own.
std::string MessageDialogText(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    if (c == '\t') {
      shown += "    ";
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace

void SetMessageBoxWindowShown(bool shown) { g_WindowShown.store(shown); }

void PrepareDialogLocale() {
  const locale_t named = newlocale(LC_CTYPE_MASK, "", nullptr);
  const bool utf8 = named != nullptr && std::strcmp(nl_langinfo_l(CODESET, named), "UTF-8") == 0;
  if (named != nullptr) freelocale(named);
  if (utf8) return;
  const char* all = std::getenv("LC_ALL");
  setenv(all != nullptr && *all != '\0' ? "LC_ALL" : "LC_CTYPE", "C.UTF-8", 1);
}

bool IsMessageBoxWindowShown() { return g_WindowShown.load(); }

bool ShowMessageDialog(std::string_view text, std::string_view caption, unsigned long style) {
  const std::string textZ = MessageDialogText(text), captionZ(caption);
  return IsMessageBoxWindowShown() && !ForcedToStderr() &&
         SDL_ShowSimpleMessageBox(DialogFlags(style), captionZ.c_str(), textZ.c_str(), nullptr) == 0;
}

int ShowMessageBox(std::string_view text, std::string_view caption, unsigned long style) {
  if (!ShowMessageDialog(text, caption, style)) WriteToStderr(std::string(text), std::string(caption));
  return IDOK;
}

int ShowMessageBox(std::wstring_view text, std::wstring_view caption, unsigned long style) {
  return ShowMessageBox(WideToUtf8(text), WideToUtf8(caption), style);
}

}  // namespace tarn::platform
