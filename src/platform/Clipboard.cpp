/*
 * Reads and writes clipboard text as wide strings. While SDL video is initialised the system
 * clipboard is used; otherwise the text is kept in a process-wide copy guarded by a mutex, so it
 * is only seen inside this process.
 */
#include "platform/Clipboard.h"

#include <SDL.h>

#include <mutex>
#include <optional>

#include "platform/Text.h"

namespace tarn::platform {

namespace {

struct MemoryClipboard {
  std::mutex lock;
  std::optional<std::wstring> text;
};

MemoryClipboard& Memory() {
  static MemoryClipboard clipboard;
  return clipboard;
}

bool UsesSystemClipboard() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

bool GetClipboardText(std::wstring& out) {
  out.clear();
  if (UsesSystemClipboard()) {
    // With no text on the system clipboard, the result is false and out is left empty.
    if (!SDL_HasClipboardText()) return false;
    char* text = SDL_GetClipboardText();
    if (!text) return false;
    out = Utf8ToWide(text);
    SDL_free(text);
    return true;
  }
  MemoryClipboard& memory = Memory();
  std::lock_guard<std::mutex> guard(memory.lock);
  if (!memory.text) return false;
  out = *memory.text;
  return true;
}

bool SetClipboardText(std::wstring_view text) {
  // SDL reports success as zero.
  if (UsesSystemClipboard()) return SDL_SetClipboardText(WideToUtf8(text).c_str()) == 0;
  MemoryClipboard& memory = Memory();
  std::lock_guard<std::mutex> guard(memory.lock);
  memory.text = std::wstring(text);
  return true;
}

}  // namespace tarn::platform
