// The SDL window system on a virtual X display: what the window procedure hears of the pointer, its
// buttons and the keys held, when the player acts and when the window changes under a still pointer.
#include "platform/window/SdlWindowSystem.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "support/ChildProcess.h"

namespace tarn::platform {
namespace {

LRESULT Ignore(HWND, UINT, WPARAM, LPARAM) { return 0; }

// Takes the window system's messages until one is wanted; false when none came in time (ten
// seconds: a display under a loaded machine can be slow).
bool PumpUntil(CWindowSystem& windows, const std::function<bool(const MSG&)>& wanted,
               std::chrono::milliseconds time = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end) {
    MSG message;
    while (windows.PeekMessage(message)) {
      if (wanted(message)) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// On the display: a captioned window whose client area is at (100, 100), with a pointer resting
// at (300, 250) of the screen, is moved to the corner and made larger, as a new screen mode
// centres a window of another size. Writes the client position of the last mouse move the
// window heard to `out`; false when something did not happen.
bool PointerAfterMoveAndResize(const std::string& display, std::FILE* out) {
  setenv("DISPLAY", display.c_str(), 1);
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");  // whatever driver an earlier test of the process chose
  std::unique_ptr<CSdlWindowSystem> windows = CSdlWindowSystem::Create();
  if (!windows || !windows->RegisterClass(L"Test", &Ignore, 0)) return false;
  const DWORD framed = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  const RECT outer = CWindowSystem::AdjustWindowRect(RECT{100, 100, 500, 400}, framed);
  const HWND window = windows->CreateWindow(L"Test", L"pointer", framed, outer.left, outer.top,
                                            outer.right - outer.left, outer.bottom - outer.top);
  if (window == nullptr) return false;
  SDL_WarpMouseGlobal(300, 250);
  const auto pointerAt = [](int x, int y) {
    return [x, y](const MSG& message) {
      return message.message == WM_MOUSEMOVE && message.lParam == MakeLParam(x, y);
    };
  };
  if (!PumpUntil(*windows, pointerAt(200, 150))) return false;
  const int width = 600;
  const int height = 500;
  windows->SetWindowPos(window, nullptr, 0, 0, width + (outer.right - outer.left - 400),
                        height + (outer.bottom - outer.top - 300), 0);
  // The window hears of its new size and place, then nothing more for a while; the last mouse
  // move it heard tells where it has the pointer.
  const int clientX = 100 - outer.left;
  const int clientY = 100 - outer.top;
  bool resized = false;
  bool moved = false;
  LPARAM pointer = -1;
  const auto note = [&](const MSG& message) {
    if (message.message == WM_SIZE && message.lParam == MakeLParam(width, height)) resized = true;
    if (message.message == WM_MOVE && message.lParam == MakeLParam(clientX, clientY)) moved = true;
    if (message.message == WM_MOUSEMOVE) pointer = message.lParam;
  };
  if (!PumpUntil(*windows, [&](const MSG& message) {
        note(message);
        return resized && moved;
      })) {
    return false;
  }
  PumpUntil(
      *windows,
      [&](const MSG& message) {
        note(message);
        return false;
      },
      std::chrono::seconds(2));
  if (pointer == -1) return false;
  std::fprintf(out, "%d %d\n", static_cast<int>(static_cast<short>(pointer & 0xFFFF)),
               static_cast<int>(static_cast<short>((pointer >> 16) & 0xFFFF)));
  return true;
}

// On the display: the program puts the pointer on a point of its window (as full screen keeps it
// on the game area); the window hears the pointer arrive there. False when it never does.
bool PointerPutByTheProgram(const std::string& display) {
  setenv("DISPLAY", display.c_str(), 1);
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  std::unique_ptr<CSdlWindowSystem> windows = CSdlWindowSystem::Create();
  if (!windows || !windows->RegisterClass(L"Test", &Ignore, 0)) return false;
  const HWND window = windows->CreateWindow(L"Test", L"pointer", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300);
  if (window == nullptr) return false;
  SDL_WarpMouseGlobal(10, 10);
  windows->SetCursorPos(300, 250);
  return PumpUntil(*windows, [](const MSG& message) {
    return message.message == WM_MOUSEMOVE && message.lParam == MakeLParam(200, 150);
  });
}

// The X test extension, which presses buttons on a display as a player would; null members when
// the system has no such library.
struct XTest {
  XTest() : x11(dlopen("libX11.so.6", RTLD_NOW)), xtest(dlopen("libXtst.so.6", RTLD_NOW)) {
    if (x11 == nullptr || xtest == nullptr) return;
    open = reinterpret_cast<void* (*)(const char*)>(dlsym(x11, "XOpenDisplay"));
    flush = reinterpret_cast<int (*)(void*)>(dlsym(x11, "XFlush"));
    motion = reinterpret_cast<int (*)(void*, int, int, int, unsigned long)>(dlsym(xtest, "XTestFakeMotionEvent"));
    button = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(xtest, "XTestFakeButtonEvent"));
    key = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(xtest, "XTestFakeKeyEvent"));
    keycode = reinterpret_cast<unsigned char (*)(void*, unsigned long)>(dlsym(x11, "XKeysymToKeycode"));
  }
  bool Available() const { return open && flush && motion && button && key && keycode; }
  void* x11;
  void* xtest;
  void* (*open)(const char*) = nullptr;
  int (*flush)(void*) = nullptr;
  int (*motion)(void*, int, int, int, unsigned long) = nullptr;
  int (*button)(void*, unsigned, int, unsigned long) = nullptr;
  int (*key)(void*, unsigned, int, unsigned long) = nullptr;
  unsigned char (*keycode)(void*, unsigned long) = nullptr;
};

// On the display: a window at (100, 100) of the screen with the pointer resting over it at
// (150, 150), and a connection through which the X test extension acts on it as a player would.
// Null members when the window, the pointer or the connection did not come.
struct WindowUnderPointer {
  std::unique_ptr<CSdlWindowSystem> windows;
  void* connection = nullptr;
};

WindowUnderPointer OpenUnderPointer(const std::string& display, const XTest& x, const wchar_t* title) {
  setenv("DISPLAY", display.c_str(), 1);
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  WindowUnderPointer result;
  std::unique_ptr<CSdlWindowSystem> windows = CSdlWindowSystem::Create();
  if (!x.Available() || !windows || !windows->RegisterClass(L"Test", &Ignore, 0)) return result;
  if (windows->CreateWindow(L"Test", title, WS_POPUP | WS_VISIBLE, 100, 100, 400, 300) == nullptr) return result;
  SDL_WarpMouseGlobal(150, 150);
  if (!PumpUntil(*windows, [](const MSG& message) { return message.message == WM_MOUSEMOVE; })) return result;
  result.connection = x.open(display.c_str());
  if (result.connection != nullptr) result.windows = std::move(windows);
  return result;
}

// On the display: quick left presses at (150, 150) of the screen, at (170, 150) beside it (two
// things side by side), and at (170, 150) again. Writes what the window heard of each press,
// "down" or "double", one a line; false when the window or the test extension did not come.
bool QuickPressesSideBySide(const std::string& display, std::FILE* out) {
  const XTest x;
  const WindowUnderPointer window = OpenUnderPointer(display, x, L"presses");
  if (!window.windows) return false;
  CSdlWindowSystem& windows = *window.windows;
  void* connection = window.connection;
  // Each event is given its own moment, as a hand gives them, well within a double click's time.
  const auto send = [&](const std::function<void()>& event) {
    event();
    x.flush(connection);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  };
  for (const int screenX : {150, 170, 170}) {
    send([&] { x.motion(connection, -1, screenX, 150, 0); });
    send([&] { x.button(connection, 1, 1, 0); });
    send([&] { x.button(connection, 1, 0, 0); });
  }
  int presses = 0;
  PumpUntil(windows, [&](const MSG& message) {
    if (message.message == WM_LBUTTONDOWN || message.message == WM_LBUTTONDBLCLK) {
      std::fprintf(out, "%s\n", message.message == WM_LBUTTONDOWN ? "down" : "double");
      ++presses;
    }
    return presses == 3;
  });
  return true;
}

// On the display: a left click with Shift held, Shift pressed and released around it before the
// program takes any of it (all within one frame), then a click without Shift. Writes the Shift
// flag of each press the window heard, "shift" or "plain", one a line.
bool ShiftClickWithinOneFrame(const std::string& display, std::FILE* out) {
  const XTest x;
  const WindowUnderPointer window = OpenUnderPointer(display, x, L"shift");
  if (!window.windows) return false;
  CSdlWindowSystem& windows = *window.windows;
  void* connection = window.connection;
  const unsigned shift = x.keycode(connection, 0xFFE1);  // XK_Shift_L
  x.key(connection, shift, 1, 0);
  x.button(connection, 1, 1, 0);
  x.button(connection, 1, 0, 0);
  x.key(connection, shift, 0, 0);
  x.button(connection, 1, 1, 0);
  x.button(connection, 1, 0, 0);
  x.flush(connection);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  int presses = 0;
  PumpUntil(windows, [&](const MSG& message) {
    if (message.message == WM_LBUTTONDOWN || message.message == WM_LBUTTONDBLCLK) {
      std::fprintf(out, "%s\n", (message.wParam & MK_SHIFT) != 0 ? "shift" : "plain");
      ++presses;
    }
    return presses == 2;
  });
  return true;
}

// What a window made in a child process wrote: SDL keeps its connections to the display for the
// whole process, so each such test opens its window in a process of its own. ok: the child's work
// reported success.
struct ChildOutput {
  std::string text;
  bool ok = false;
};

ChildOutput InChild(const std::function<bool(std::FILE*)>& work) {
  ChildOutput result;
  int fds[2];
  if (pipe(fds) != 0) return result;
  const pid_t child = fork();
  if (child < 0) return result;
  if (child == 0) {
    close(fds[0]);
    std::FILE* out = fdopen(fds[1], "w");
    const bool done = out != nullptr && work(out);
    if (out != nullptr) std::fclose(out);
    _exit(done ? 0 : 1);
  }
  close(fds[1]);
  std::FILE* in = fdopen(fds[0], "r");
  char chunk[64];
  while (std::fgets(chunk, sizeof chunk, in) != nullptr) result.text += chunk;
  std::fclose(in);
  int status = 0;
  waitpid(child, &status, 0);
  result.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  return result;
}

// Each test has a virtual display of its own, and is skipped where Xvfb is missing.
class SdlWindowSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!tarn::test::VirtualDisplay::Available()) GTEST_SKIP() << "no Xvfb";
    display = std::make_unique<tarn::test::VirtualDisplay>("1280x1024x24");
    ASSERT_FALSE(display->Name().empty()) << "Xvfb did not start";
  }

  std::unique_ptr<tarn::test::VirtualDisplay> display;
};

TEST_F(SdlWindowSystemTest, OnlyASecondPressOnTheSameSpotMakesADoubleClick) {
  if (!XTest().Available()) GTEST_SKIP() << "no X test extension library";
  const ChildOutput heard = InChild([&](std::FILE* out) { return QuickPressesSideBySide(display->Name(), out); });
  ASSERT_TRUE(heard.ok) << "the window or the test extension did not come";
  EXPECT_EQ(heard.text, "down\ndown\ndouble\n");
}

TEST_F(SdlWindowSystemTest, AClickHasTheShiftHeldAtItsOwnTimeEvenWithinOneFrame) {
  if (!XTest().Available()) GTEST_SKIP() << "no X test extension library";
  const ChildOutput heard = InChild([&](std::FILE* out) { return ShiftClickWithinOneFrame(display->Name(), out); });
  ASSERT_TRUE(heard.ok) << "the window or the test extension did not come";
  EXPECT_EQ(heard.text, "shift\nplain\n");
}

TEST_F(SdlWindowSystemTest, ThePointerGoesWhereTheProgramPutsIt) {
  // SDL keeps its connections to the display for the whole process: the window lives in a child.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(PointerPutByTheProgram(display->Name()) ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the window never heard the pointer arrive";
}

TEST_F(SdlWindowSystemTest, AWindowMovedAndResizedUnderAStillPointerHearsWhereThePointerIsNow) {
  const ChildOutput heard = InChild([&](std::FILE* out) { return PointerAfterMoveAndResize(display->Name(), out); });
  ASSERT_TRUE(heard.ok) << "the window, the pointer or the change did not show";
  int x = -1;
  int y = -1;
  ASSERT_EQ(std::sscanf(heard.text.c_str(), "%d %d", &x, &y), 2);
  // The pointer stands at (300, 250) of the screen; the window's client area is now at the
  // corner, below its caption and beside its border.
  const RECT frame = CWindowSystem::AdjustWindowRect(RECT{}, WS_CAPTION);
  EXPECT_EQ(x, 300 + frame.left);
  EXPECT_EQ(y, 250 + frame.top);
}

}  // namespace
}  // namespace tarn::platform
