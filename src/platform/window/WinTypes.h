/*
 * Gives the window layer its handle, integer, geometry and message types, the numeric constants it
 * passes around, and constexpr helpers that pack two 16-bit halves into a message parameter and
 * take them apart again. A handle is a pointer to the window record the window system owns, so
 * comparing handles compares records. The three marker handles are fixed integers cast to that
 * pointer type and are told apart by comparison.
 */
#pragma once
// Win32-shaped window types and numbers. Engine code and scripts pass messages, virtual-key
// codes and styles around as plain numbers, so the values are the ones those callers expect.
#include <cstdint>

namespace tarn::platform {

// Declared only, so HWND can be a typed pointer without this header needing the record's
// definition.
struct WindowObject;
// A window of our window system; HWND_BROADCAST, HWND_TOPMOST and HWND_NOTOPMOST are markers.
using HWND = WindowObject*;
using HINSTANCE = void*;
using UINT = std::uint32_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

// PostMessage tests for this value before looking a handle up, and queues one copy of the message
// for each window instead.
inline const HWND HWND_BROADCAST = reinterpret_cast<HWND>(std::uintptr_t{0xFFFF});
// HWND_TOPMOST has every bit set and HWND_NOTOPMOST every bit but the lowest; SetWindowPos
// compares insertAfter with them to set or clear the topmost flag.
inline const HWND HWND_TOPMOST = reinterpret_cast<HWND>(~std::uintptr_t{0});
inline const HWND HWND_NOTOPMOST = reinterpret_cast<HWND>(~std::uintptr_t{1});

struct POINT {
  LONG x = 0;
  LONG y = 0;
};

// Right and bottom lie one past the last pixel: ClientArea and GetClientRect take width as right -
// left, so a rectangle from left 10 to right 30 is 20 wide.
struct RECT {
  LONG left = 0;
  LONG top = 0;
  LONG right = 0;
  LONG bottom = 0;
};

// One queue entry: the message posted to hwnd and its two parameters, as PeekMessage hands it out
// and DispatchMessage delivers it.
struct MSG {
  HWND hwnd = nullptr;
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
};

// Messages.
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_ENDSESSION = 0x0016;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
// TrackModifierKey counts these Alt-held forms as presses and releases exactly like WM_KEYDOWN and
// WM_KEYUP.
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_MOUSEWHEEL = 0x020A;
constexpr UINT WM_MOUSELEAVE = 0x02A3;
// Registered messages are numbered from here up.
constexpr UINT kFirstRegisteredMessage = 0xC000;

// WM_SIZE kinds.
constexpr WPARAM SIZE_RESTORED = 0;
constexpr WPARAM SIZE_MINIMIZED = 1;
constexpr WPARAM SIZE_MAXIMIZED = 2;

// Mouse key state flags of the mouse messages.
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;
constexpr WPARAM MK_MBUTTON = 0x0010;
// The wheel amount of one notch.
constexpr int WHEEL_DELTA = 120;

// Show commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_RESTORE = 9;

// SetWindowPos flags.
constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOACTIVATE = 0x0010;

// Window styles.
constexpr DWORD WS_POPUP = 0x80000000u;
// ShowWindow sets and clears this bit; the SDL window system shows or hides the real window to
// match it.
constexpr DWORD WS_VISIBLE = 0x10000000u;
// Two bits together: HasFrame and AdjustWindowRect ask for both, so a style with only one of them
// gets no caption frame.
constexpr DWORD WS_CAPTION = 0x00C00000u;
constexpr DWORD WS_SYSMENU = 0x00080000u;
// Adds the sizing border in AdjustWindowRect and makes the SDL window resizable.
constexpr DWORD WS_THICKFRAME = 0x00040000u;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000u;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000u;

// Class styles.
constexpr UINT CS_DBLCLKS = 0x0008;

// Virtual-key codes.
constexpr UINT VK_LBUTTON = 0x01;
constexpr UINT VK_RBUTTON = 0x02;
constexpr UINT VK_MBUTTON = 0x04;
constexpr UINT VK_BACK = 0x08;
constexpr UINT VK_TAB = 0x09;
constexpr UINT VK_RETURN = 0x0D;
constexpr UINT VK_SHIFT = 0x10;
constexpr UINT VK_CONTROL = 0x11;
constexpr UINT VK_MENU = 0x12;
constexpr UINT VK_PAUSE = 0x13;
constexpr UINT VK_CAPITAL = 0x14;
constexpr UINT VK_ESCAPE = 0x1B;
constexpr UINT VK_SPACE = 0x20;
constexpr UINT VK_PRIOR = 0x21;
constexpr UINT VK_NEXT = 0x22;
constexpr UINT VK_END = 0x23;
constexpr UINT VK_HOME = 0x24;
constexpr UINT VK_LEFT = 0x25;
constexpr UINT VK_UP = 0x26;
constexpr UINT VK_RIGHT = 0x27;
constexpr UINT VK_DOWN = 0x28;
constexpr UINT VK_SNAPSHOT = 0x2C;
constexpr UINT VK_INSERT = 0x2D;
constexpr UINT VK_DELETE = 0x2E;
constexpr UINT VK_LWIN = 0x5B;
constexpr UINT VK_RWIN = 0x5C;
constexpr UINT VK_APPS = 0x5D;
constexpr UINT VK_NUMPAD0 = 0x60;
constexpr UINT VK_MULTIPLY = 0x6A;
constexpr UINT VK_ADD = 0x6B;
constexpr UINT VK_SUBTRACT = 0x6D;
constexpr UINT VK_DECIMAL = 0x6E;
constexpr UINT VK_DIVIDE = 0x6F;
constexpr UINT VK_F1 = 0x70;
constexpr UINT VK_F10 = 0x79;
constexpr UINT VK_NUMLOCK = 0x90;
constexpr UINT VK_SCROLL = 0x91;
constexpr UINT VK_OEM_1 = 0xBA;
constexpr UINT VK_OEM_PLUS = 0xBB;
constexpr UINT VK_OEM_COMMA = 0xBC;
constexpr UINT VK_OEM_MINUS = 0xBD;
constexpr UINT VK_OEM_PERIOD = 0xBE;
constexpr UINT VK_OEM_2 = 0xBF;
constexpr UINT VK_OEM_3 = 0xC0;
constexpr UINT VK_OEM_4 = 0xDB;
constexpr UINT VK_OEM_5 = 0xDC;
constexpr UINT VK_OEM_6 = 0xDD;
constexpr UINT VK_OEM_7 = 0xDE;

// Packing of the message parameters.
constexpr LPARAM MakeLParam(int low, int high) {
  // Each half is cut to 16 bits, so -1 becomes 0xFFFF, and the 32-bit word is made signed before
  // it widens: MakeLParam(-1, 2) is 0x0002FFFF, while MakeLParam(0, -1) is -65536, not 0xFFFF0000.
  return static_cast<LPARAM>(static_cast<std::int32_t>(
      (static_cast<std::uint32_t>(low) & 0xFFFFu) | ((static_cast<std::uint32_t>(high) & 0xFFFFu) << 16)));
}
constexpr WPARAM MakeWParam(unsigned low, unsigned high) {
  // Stays unsigned, so a high half of 0x8000 or more never spreads its sign: MakeWParam(1, 2) is
  // 0x00020001.
  return static_cast<WPARAM>((low & 0xFFFFu) | ((high & 0xFFFFu) << 16));
}
// Only bits 0 to 15 (and, for HiWord, 16 to 31) count; anything above bit 31 is ignored.
constexpr unsigned LoWord(std::uintptr_t value) { return static_cast<unsigned>(value & 0xFFFFu); }
constexpr unsigned HiWord(std::uintptr_t value) { return static_cast<unsigned>((value >> 16) & 0xFFFFu); }
// The signed coordinates of a mouse message's LPARAM.
constexpr int GetXLParam(LPARAM value) { return static_cast<std::int16_t>(LoWord(static_cast<std::uintptr_t>(value))); }
// The pass through int16 brings the sign back, so a point left of or above the client area keeps
// it: MakeLParam(-5, -7) gives back -5 and -7.
constexpr int GetYLParam(LPARAM value) { return static_cast<std::int16_t>(HiWord(static_cast<std::uintptr_t>(value))); }

}  // namespace tarn::platform
