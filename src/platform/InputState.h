#pragma once
// Keyboard state and mouse capture in the shape of the Win32 calls. Mouse capture goes through
// SDL when its video is running.
#include <cstdint>

#include "platform/window/WinTypes.h"

namespace tarn::platform {

// The high bit (0x8000) is set while the key is down. Only the modifier keys (VK_SHIFT,
// VK_CONTROL, VK_MENU) are known; the others read as up. Their state is the one of the key
// messages taken from the queue so far (CWindowSystem::PeekMessage sets it), so a key message
// is handled with the modifiers held when it was pressed, however many messages one pump of
// the system's events brought.
std::int16_t GetAsyncKeyState(int virtualKey);
void SetAsyncKeyDown(int virtualKey, bool down);

// Keeps the mouse events flowing to window while buttons are held; returns the window that
// had the capture before.
HWND SetCapture(HWND window);
bool ReleaseCapture();
HWND GetCapture();

}  // namespace tarn::platform
