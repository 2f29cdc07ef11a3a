/*
 * Shows a message through SDL's simple message box when a window is marked shown and the
 * MessageBoxStderr switch is not "1"; otherwise writes it as one line to stderr. Dialog text has
 * its tabs widened to four spaces and each line wrapped at kDialogLineLength characters, while the
 * stderr line keeps the text as given.
 */
#include "platform/MessageBox.h"

#include <SDL.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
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
  // Only the icon bits choose the kind; any other icon shows as information.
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

// The byte offset of the character with that index in UTF-8 text (its size when shorter).
std::size_t OffsetOfCharacter(std::string_view text, std::size_t index) {
  for (std::size_t offset = 0; offset < text.size(); ++offset) {
    // Continuation bytes (10xxxxxx) are skipped, so only lead bytes count: in "héllo", character 2
    // starts at byte 3.
    if ((static_cast<unsigned char>(text[offset]) & 0xC0) == 0x80) continue;
    if (index-- == 0) return offset;
  }
  return text.size();
}

// One line, broken before kDialogLineLength characters at its last blank there (beyond its
// indentation), or at that length when it has none.
void AppendWrapped(std::string& shown, std::string_view line) {
  // An all-blank line has no non-blank character, so its indentation is its whole length.
  const std::size_t indent = std::min(line.find_first_not_of(' '), line.size());
  for (std::size_t cut = OffsetOfCharacter(line, kDialogLineLength); cut < line.size();
       cut = OffsetOfCharacter(line, kDialogLineLength)) {
    // The last blank at or before the cut must lie past the indentation, or the break falls at the
    // cut itself. With a length of 10, "aaaa bbbbbb cc" breaks at byte 4 into "aaaa" and "bbbbbb
    // cc", dropping the blank.
    const std::size_t blank = line.rfind(' ', cut);
    const bool atBlank = blank != std::string_view::npos && blank > indent;
    shown.append(line.substr(0, atBlank ? blank : cut));
    shown += '\n';
    line.remove_prefix(atBlank ? blank + 1 : cut);
  }
  shown.append(line);
}

}  // namespace

std::string MessageDialogText(std::string_view text) {
  std::string untabbed;
  untabbed.reserve(text.size());
  for (const char c : text) {
    if (c == '\t') {
      untabbed += "    ";
    } else {
      untabbed += c;
    }
  }
  std::string shown;
  shown.reserve(untabbed.size());
  std::string_view rest = untabbed;
  // Each newline-separated piece is wrapped on its own, and its newline is put back after it.
  for (std::size_t end = rest.find('\n'); end != std::string_view::npos; end = rest.find('\n')) {
    AppendWrapped(shown, rest.substr(0, end));
    shown += '\n';
    rest.remove_prefix(end + 1);
  }
  AppendWrapped(shown, rest);
  return shown;
}

void SetMessageBoxWindowShown(bool shown) { g_WindowShown.store(shown); }

void PrepareDialogLocale() {
  const locale_t named = newlocale(LC_CTYPE_MASK, "", nullptr);
  // The locale named by the environment's LC_CTYPE settings is built only to read its codeset.
  const bool utf8 = named != nullptr && std::strcmp(nl_langinfo_l(CODESET, named), "UTF-8") == 0;
  if (named != nullptr) freelocale(named);
  if (utf8) return;
  const char* all = std::getenv("LC_ALL");
  // LC_ALL overrides LC_CTYPE, so a set LC_ALL is the one replaced. Only the environment changes,
  // for locales read from it later.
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
  // IDOK is returned whether the dialog showed or stderr got the text.
  return IDOK;
}

int ShowMessageBox(std::wstring_view text, std::wstring_view caption, unsigned long style) {
  return ShowMessageBox(WideToUtf8(text), WideToUtf8(caption), style);
}

}  // namespace tarn::platform
