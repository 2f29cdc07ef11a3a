/*
 * Implements the cursor calls on a fixed table of four cursors: an HCURSOR points into that table,
 * so comparisons and GetCursorId work on table entries. SetCursor records the current entry and,
 * while SDL video is running, shows its SDL cursor, made on first use.
 */
#include "platform/SystemCursor.h"

#include <SDL.h>

#include <array>

namespace tarn::platform {

struct SystemCursor {
  std::uintptr_t id;
  SDL_SystemCursor sdlCursor;
};

namespace {

constexpr std::array<SystemCursor, 4> kCursors = {{{IDC_ARROW, SDL_SYSTEM_CURSOR_ARROW},
                                                   {IDC_IBEAM, SDL_SYSTEM_CURSOR_IBEAM},
                                                   {IDC_WAIT, SDL_SYSTEM_CURSOR_WAIT},
                                                   {IDC_HAND, SDL_SYSTEM_CURSOR_HAND}}};

HCURSOR g_Current = &kCursors[0];

// The SDL cursors are made once each and kept for the process.
SDL_Cursor* SdlCursor(const SystemCursor& cursor) {
  // The table index is the entry's offset in kCursors; a failed SDL_CreateSystemCursor leaves null
  // and is tried again on the next call.
  static std::array<SDL_Cursor*, kCursors.size()> made{};
  const std::size_t index = static_cast<std::size_t>(&cursor - kCursors.data());
  if (!made[index]) made[index] = SDL_CreateSystemCursor(cursor.sdlCursor);
  return made[index];
}

}  // namespace

HCURSOR LoadCursorW(const void* module, std::uintptr_t id) {
  // Any non-null module gives no cursor, whatever the number.
  if (module) return nullptr;
  for (const SystemCursor& cursor : kCursors)
    if (cursor.id == id) return &cursor;
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  const HCURSOR previous = g_Current;
  g_Current = cursor;
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    if (cursor) {
      if (SDL_Cursor* shown = SdlCursor(*cursor)) SDL_SetCursor(shown);
    }
    SDL_ShowCursor(cursor ? SDL_ENABLE : SDL_DISABLE);
  }
  return previous;
}

HCURSOR GetCursor() { return g_Current; }

std::uintptr_t GetCursorId(HCURSOR cursor) { return cursor ? cursor->id : 0; }

}  // namespace tarn::platform
