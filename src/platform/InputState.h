#pragma once
// Keyboard state and mouse capture in the shape of the Win32 calls. Through SDL when its
// video is running; otherwise a state that tests set by hand.
#include <cstdint>

#include "platform/window/WinTypes.h"

namespace tarn::platform {

// The high bit (0x8000) is set while the key is down. Under SDL only the modifier keys
// (VK_SHIFT, VK_CONTROL, VK_MENU) are known; the others read as up.
std::int16_t GetAsyncKeyState(int virtualKey);
// The headless key state (ignored while SDL video runs).
void SetAsyncKeyDown(int virtualKey, bool down);

// Keeps the mouse events flowing to window while buttons are held; returns the window that
// had the capture before.
HWND SetCapture(HWND window);
bool ReleaseCapture();
HWND GetCapture();

}  // namespace tarn::platform
