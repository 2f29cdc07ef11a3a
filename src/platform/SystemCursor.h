#pragma once
// The system mouse cursors in the shape of the Win32 calls: LoadCursorW with no module
// gives a shared system cursor by its IDC_ number, SetCursor shows one (null hides the
// pointer). Through SDL when its video is running; otherwise only the choice is kept,
// which is what headless runs and tests see.
#include <cstdint>

namespace tarn::platform {

struct SystemCursor;
using HCURSOR = const SystemCursor*;

constexpr std::uintptr_t IDC_ARROW = 32512;
constexpr std::uintptr_t IDC_IBEAM = 32513;
constexpr std::uintptr_t IDC_WAIT = 32514;
constexpr std::uintptr_t IDC_HAND = 32649;

// The system cursor of that number; null for a module, no number or an unknown number.
HCURSOR LoadCursorW(const void* module, std::uintptr_t id);
// Shows cursor (null hides the pointer) and returns the one shown before.
HCURSOR SetCursor(HCURSOR cursor);
// The cursor shown now (null while hidden).
HCURSOR GetCursor();
// The IDC_ number of a cursor from LoadCursorW; 0 for null.
std::uintptr_t GetCursorId(HCURSOR cursor);

}  // namespace tarn::platform
