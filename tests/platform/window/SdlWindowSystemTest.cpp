// The SDL window system on a virtual X display: what the window procedure hears when the window
// changes under a pointer that stands still.
#include "platform/window/SdlWindowSystem.h"

#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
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

TEST(SdlWindowSystemTest, ThePointerGoesWhereTheProgramPutsIt) {
  if (!tarn::test::VirtualDisplay::Available()) GTEST_SKIP() << "no Xvfb";
  tarn::test::VirtualDisplay display("1280x1024x24");
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  // SDL keeps its connections to the display for the whole process: the window lives in a child.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) _exit(PointerPutByTheProgram(display.Name()) ? 0 : 1);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the window never heard the pointer arrive";
}

TEST(SdlWindowSystemTest, AWindowMovedAndResizedUnderAStillPointerHearsWhereThePointerIsNow) {
  if (!tarn::test::VirtualDisplay::Available()) GTEST_SKIP() << "no Xvfb";
  tarn::test::VirtualDisplay display("1280x1024x24");
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  // SDL keeps its connections to the display for the whole process: the window lives in a child.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(fds[0]);
    std::FILE* out = fdopen(fds[1], "w");
    const bool done = out != nullptr && PointerAfterMoveAndResize(display.Name(), out);
    if (out != nullptr) std::fclose(out);
    _exit(done ? 0 : 1);
  }
  close(fds[1]);
  std::FILE* in = fdopen(fds[0], "r");
  int x = -1;
  int y = -1;
  const int fields = std::fscanf(in, "%d %d", &x, &y);
  std::fclose(in);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the window, the pointer or the change did not show";
  ASSERT_EQ(fields, 2);
  // The pointer stands at (300, 250) of the screen; the window's client area is now at the
  // corner, below its caption and beside its border.
  const RECT frame = CWindowSystem::AdjustWindowRect(RECT{}, WS_CAPTION);
  EXPECT_EQ(x, 300 + frame.left);
  EXPECT_EQ(y, 250 + frame.top);
}

}  // namespace
}  // namespace tarn::platform
