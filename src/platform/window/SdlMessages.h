#pragma once
// Turns SDL2 events into the Win32-shaped messages that the engine's window procedure handles.
#include <vector>

#include <SDL.h>

#include "platform/window/WinTypes.h"

namespace tarn::platform {

// What the translation needs to know beside the event itself.
struct SdlMessageContext {
  HWND window = nullptr;
  int clientWidth = 0;
  int clientHeight = 0;
  // The screen position of the client area's top-left corner.
  int clientX = 0;
  int clientY = 0;
  // Pointer position in client pixels, modifier and button state at the time of the event.
  int mouseX = 0;
  int mouseY = 0;
  Uint16 modifiers = 0;
  Uint32 buttons = 0;
  // For a window that changed size or place: whether the pointer lies over its new client area,
  // at mouseX and mouseY.
  bool pointerOverClient = false;
};

// The virtual-key code of a key; 0 for a key without one.
UINT VirtualKeyFromSdl(SDL_Keycode key);
// The key data word of a key message: repeat count 1, scan code, extended bit, context
// (Alt held) bit, previous-state bit and transition bit.
LPARAM KeyDataWord(SDL_Scancode scancode, bool down, bool repeat, bool altHeld);
// Appends the messages that the event stands for (none for events the engine ignores).
void TranslateSdlEvent(const SDL_Event& event, const SdlMessageContext& context, std::vector<MSG>& out);

}  // namespace tarn::platform
