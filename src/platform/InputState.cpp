/*
 * Keeps key state in a 256-bit table and the capturing window in a global, passing capture on to
 * SDL only while SDL's video subsystem is initialized.
 */
#include "platform/InputState.h"

#include <SDL.h>

#include <bitset>

namespace tarn::platform {
namespace {

std::bitset<256> g_KeysDown;
HWND g_Capture = nullptr;

bool SdlVideoRuns() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

}  // namespace

std::int16_t GetAsyncKeyState(int virtualKey) {
  if (virtualKey < 0 || virtualKey >= 256) return 0;
  // Key codes outside 0 to 255 read as up; 0x8000 is negative as a signed 16-bit value.
  return g_KeysDown[virtualKey] ? static_cast<std::int16_t>(0x8000) : 0;
}

void SetAsyncKeyDown(int virtualKey, bool down) {
  if (virtualKey >= 0 && virtualKey < 256) g_KeysDown[virtualKey] = down;
}

HWND SetCapture(HWND window) {
  const HWND previous = g_Capture;
  g_Capture = window;
  if (SdlVideoRuns()) SDL_CaptureMouse(window ? SDL_TRUE : SDL_FALSE);
  return previous;
}

bool ReleaseCapture() {
  g_Capture = nullptr;
  if (SdlVideoRuns()) SDL_CaptureMouse(SDL_FALSE);
  return true;
}

HWND GetCapture() { return g_Capture; }

}  // namespace tarn::platform
