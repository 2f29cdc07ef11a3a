/*
 * Tests CWindowSystem, a window, message-queue and input layer that follows Win32 names, and
 * CSingleInstance, which lets one copy of a game run and lets later launches wake it. The window
 * tests share a fixture that registers class "Test" with Record as its procedure. Record logs
 * every dispatched message into g_Received and returns the message id plus one, so tests can check
 * both the order of delivery and each dispatch's result. The single-instance tests point
 * XDG_RUNTIME_DIR at a fresh folder named after the process id and remove it afterwards. The last
 * test joins both parts: a wake poll hooked into the queue turns another launch's wake into a
 * message for the game's window.
 */
#include "platform/window/WindowSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/InputState.h"
#include "platform/window/SingleInstance.h"

namespace tarn::platform {
namespace {

// Every message Record receives, in dispatch order; it is global because a window procedure is a
// plain function with no context, and SetUp clears it before each test.
std::vector<MSG> g_Received;

LRESULT Record(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  g_Received.push_back({window, message, wParam, lParam});
  // Returning message + 1 gives each dispatch a result tied to its message, which the queue test
  // checks for every message it pumps.
  return static_cast<LRESULT>(message) + 1;
}

class WindowSystemTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_Received.clear();
    // An assertion in SetUp stops the test when registration fails, so no test runs without the
    // class.
    ASSERT_TRUE(windows.RegisterClass(L"Test", &Record, CS_DBLCLKS));
  }
  CWindowSystem windows;
};

TEST_F(WindowSystemTest, ClassesAreUniqueAndStayWhileTheyHaveWindows) {
  // A name can be registered only once, even with a different style.
  EXPECT_FALSE(windows.RegisterClass(L"Test", &Record, 0));
  EXPECT_EQ(windows.CreateWindow(L"Unknown", L"", 0, 0, 0, 10, 10), nullptr);
  const HWND window = windows.CreateWindow(L"Test", L"caption", WS_POPUP, 0, 0, 10, 10);
  ASSERT_NE(window, nullptr);
  // A class cannot be unregistered while one of its windows lives; once the window is destroyed,
  // the same call succeeds.
  EXPECT_FALSE(windows.UnregisterClass(L"Test"));
  EXPECT_TRUE(windows.DestroyWindow(window));
  EXPECT_FALSE(windows.IsWindow(window));
  EXPECT_TRUE(windows.UnregisterClass(L"Test"));
}

TEST_F(WindowSystemTest, FrameClientAreaAndScreenCoordinates) {
  const DWORD fixed = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  // A captioned, framed style grows the client rectangle on every side; the caption adds height
  // above the border, so top ends up further negative than left.
  const RECT outer = CWindowSystem::AdjustWindowRect(RECT{0, 0, 1024, 768}, fixed);
  EXPECT_LT(outer.left, 0);
  EXPECT_LT(outer.top, outer.left);
  // A bare popup has no frame, so its outer width stays 1024.
  const RECT popup = CWindowSystem::AdjustWindowRect(RECT{0, 0, 1024, 768}, WS_POPUP);
  EXPECT_EQ(popup.right - popup.left, 1024);

  // The window is given the outer size at 100, 50, so its client area comes out at exactly 1024 by
  // 768.
  const HWND window = windows.CreateWindow(L"Test", L"", fixed, 100, 50, outer.right - outer.left,
                                           outer.bottom - outer.top);
  RECT client;
  ASSERT_TRUE(windows.GetClientRect(window, client));
  EXPECT_EQ(client.right, 1024);
  EXPECT_EQ(client.bottom, 768);
  POINT point{5, 6};
  ASSERT_TRUE(windows.ClientToScreen(window, point));
  // The client origin lies -outer.left to the right of the window's left edge: with outer.left =
  // -3, client x 5 maps to 100 + 3 + 5 = 108.
  EXPECT_EQ(point.x, 100 - outer.left + 5);
  EXPECT_EQ(point.y, 50 - outer.top + 6);
  ASSERT_TRUE(windows.ScreenToClient(window, point));
  EXPECT_EQ(point.x, 5);
  EXPECT_EQ(point.y, 6);
}

TEST_F(WindowSystemTest, PlacementStyleAndShowState) {
  const HWND window = windows.CreateWindow(L"Test", L"", WS_POPUP, 0, 0, 10, 10);
  // SetWindowStyle returns the style the window had before the call.
  EXPECT_EQ(windows.SetWindowStyle(window, WS_POPUP | WS_VISIBLE), WS_POPUP);
  ASSERT_TRUE(windows.SetWindowPos(window, HWND_TOPMOST, 3, 4, 30, 40, 0));
  EXPECT_TRUE(windows.GetWindowState(window)->topmost);
  // SWP_NOSIZE keeps the 30 by 40 size while the window moves to 9, 9, and HWND_NOTOPMOST clears
  // the topmost flag.
  ASSERT_TRUE(windows.SetWindowPos(window, HWND_NOTOPMOST, 9, 9, 0, 0, SWP_NOSIZE));
  WindowState state = *windows.GetWindowState(window);
  EXPECT_FALSE(state.topmost);
  EXPECT_EQ(state.x, 9);
  EXPECT_EQ(state.width, 30);
  windows.ShowWindow(window, SW_MINIMIZE);
  // A minimized window reports SW_SHOWMINIMIZED, and after SW_RESTORE it reports SW_SHOWNORMAL.
  EXPECT_EQ(windows.GetShowCommand(window), SW_SHOWMINIMIZED);
  windows.ShowWindow(window, SW_RESTORE);
  EXPECT_EQ(windows.GetShowCommand(window), SW_SHOWNORMAL);
  // For a null window, 0 is returned instead of a previous style.
  EXPECT_EQ(windows.SetWindowStyle(nullptr, WS_POPUP), 0u);
}

TEST_F(WindowSystemTest, QueueDeliversInOrderBroadcastsAndDropsMessagesOfDestroyedWindows) {
  const HWND first = windows.CreateWindow(L"Test", L"", 0, 0, 0, 1, 1);
  const HWND second = windows.CreateWindow(L"Test", L"", 0, 0, 0, 1, 1);
  // A handle value that CreateWindow never returned is refused.
  EXPECT_FALSE(windows.PostMessage(reinterpret_cast<HWND>(std::uintptr_t{8}), WM_CLOSE, 0, 0));
  windows.PostMessage(first, WM_MOVE, 1, 2);
  // The broadcast is queued for every window alive at the time of posting, so at this point both
  // windows have a copy.
  windows.PostMessage(HWND_BROADCAST, WM_PAINT, 0, 0);
  windows.PostMessage(second, WM_CLOSE, 0, 0);
  // Destroying second drops its queued WM_CLOSE and its copy of the broadcast, which is why
  // exactly two messages, both for first, arrive.
  windows.DestroyWindow(second);
  MSG message;
  while (windows.PeekMessage(message)) EXPECT_EQ(windows.DispatchMessage(message), LRESULT(message.message) + 1);
  ASSERT_EQ(g_Received.size(), 2u);
  EXPECT_EQ(g_Received[0].message, WM_MOVE);
  EXPECT_EQ(g_Received[0].lParam, 2);
  EXPECT_EQ(g_Received[1].message, WM_PAINT);
  EXPECT_EQ(g_Received[1].hwnd, first);
}

// Keys pressed quickly arrive in one pump of the system's events: each message is handled with
// the modifiers held when it was pressed, not with those of the last event of the pump.
TEST_F(WindowSystemTest, ModifierStateFollowsTheKeyMessagesTakenFromTheQueue) {
  const HWND window = windows.CreateWindow(L"Test", L"", 0, 0, 0, 1, 1);
  // The messages are only taken from the queue, never dispatched; the modifier state changes as
  // PeekMessage takes each one.
  windows.PostMessage(window, WM_KEYDOWN, VK_SHIFT, 1);
  windows.PostMessage(window, WM_KEYDOWN, VK_RIGHT, 1);
  windows.PostMessage(window, WM_KEYUP, VK_SHIFT, 1);
  // Alt is sent as VK_MENU through the WM_SYS key messages.
  windows.PostMessage(window, WM_SYSKEYDOWN, VK_MENU, 1);
  windows.PostMessage(window, WM_KEYDOWN, VK_CONTROL, 1);
  windows.PostMessage(window, WM_SYSKEYUP, VK_MENU, 1);
  windows.PostMessage(window, WM_KEYUP, VK_CONTROL, 1);
  // The high bit, 0x8000, of GetAsyncKeyState means the key is down now.
  const auto down = [](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; };
  // Shift, Control and Alt held after each message.
  const std::vector<std::vector<bool>> expected = {{true, false, false}, {true, false, false},
                                                   {false, false, false}, {false, false, true},
                                                   {false, true, true}, {false, true, false},
                                                   {false, false, false}};
  MSG message;
  // Each PeekMessage takes one message, and the key state must match that message: the third
  // message releases Shift, so its row is all false, even though Control and Alt are pressed later
  // in the same queue.
  for (const std::vector<bool>& held : expected) {
    ASSERT_TRUE(windows.PeekMessage(message));
    // Streaming the message id names the message whose row failed.
    EXPECT_EQ((std::vector<bool>{down(VK_SHIFT), down(VK_CONTROL), down(VK_MENU)}), held) << message.message;
  }
}

TEST_F(WindowSystemTest, RegisteredMessagesAreStableAndAboveTheFixedOnes) {
  // Registered ids start at kFirstRegisteredMessage; the same name gives the same id again,
  // another name gives a different id, and an empty name gives 0.
  const UINT notify = windows.RegisterWindowMessage(L"NotifyGame");
  EXPECT_GE(notify, kFirstRegisteredMessage);
  EXPECT_EQ(windows.RegisterWindowMessage(L"NotifyGame"), notify);
  EXPECT_NE(windows.RegisterWindowMessage(L"Other"), notify);
  EXPECT_EQ(windows.RegisterWindowMessage(L""), 0u);
}

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the folder name keeps concurrent test runs apart.
    folder = std::filesystem::temp_directory_path() / ("tarn-instance-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // The last argument, 1, overwrites any value already in the environment.
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::filesystem::path folder;
};

TEST_F(SingleInstanceTest, SecondAcquireIsRefusedAndWakesTheFirst) {
  std::unique_ptr<CSingleInstance> first;
  // On success, Acquire fills the out-parameter with the owning instance.
  ASSERT_EQ(CSingleInstance::Acquire(L"Game/One", first), CSingleInstance::Result::Acquired);
  ASSERT_TRUE(first);
  // Nothing has woken the instance yet.
  EXPECT_FALSE(first->PollWake());

  // The lock is per open file, so a second open in this process counts as another process.
  std::unique_ptr<CSingleInstance> second;
  EXPECT_EQ(CSingleInstance::Acquire(L"Game/One", second), CSingleInstance::Result::AlreadyRunning);
  // A refused Acquire leaves the out-parameter empty.
  EXPECT_FALSE(second);
  // Two wakes sent before one poll are reported as a single true, and the next poll sees nothing.
  EXPECT_TRUE(CSingleInstance::WakeRunning(L"Game/One"));
  EXPECT_TRUE(CSingleInstance::WakeRunning(L"Game/One"));
  EXPECT_TRUE(first->PollWake());
  EXPECT_FALSE(first->PollWake());

  std::unique_ptr<CSingleInstance> other;
  // A different name has its own lock, independent of "Game/One".
  EXPECT_EQ(CSingleInstance::Acquire(L"Other", other), CSingleInstance::Result::Acquired);
  // Releasing first lets go of the lock: nobody answers a wake any more, and the next Acquire,
  // reusing second, succeeds.
  first.reset();
  EXPECT_FALSE(CSingleInstance::WakeRunning(L"Game/One"));
  EXPECT_EQ(CSingleInstance::Acquire(L"Game/One", second), CSingleInstance::Result::Acquired);
}

// A local socket's path holds at most 107 bytes; a long product name still wakes its running
// instance, and two long names that differ only at their ends keep apart.
TEST_F(SingleInstanceTest, ALongProductNameStillWakesTheRunningInstance) {
  // The names are 151 characters long, which is more than fits in a 107-byte socket path.
  const std::wstring stem(150, L'x');
  std::unique_ptr<CSingleInstance> first;
  ASSERT_EQ(CSingleInstance::Acquire(stem + L"1", first), CSingleInstance::Result::Acquired);
  ASSERT_TRUE(first);
  std::unique_ptr<CSingleInstance> other;
  ASSERT_EQ(CSingleInstance::Acquire(stem + L"2", other), CSingleInstance::Result::Acquired);
  // A length below 108 leaves room for the path's terminating zero.
  EXPECT_LT(CSingleInstance::SocketPath(stem + L"1").size(), 108u);
  // The two names differ only in their last character, yet they still get distinct paths.
  EXPECT_NE(CSingleInstance::SocketPath(stem + L"1"), CSingleInstance::SocketPath(stem + L"2"));
  EXPECT_TRUE(CSingleInstance::WakeRunning(stem + L"1"));
  EXPECT_TRUE(first->PollWake());
  // A wake sent to name 1 does not reach the instance of name 2.
  EXPECT_FALSE(other->PollWake());
}

TEST_F(SingleInstanceTest, LockFileIsPrivateAndNotInherited) {
  std::unique_ptr<CSingleInstance> instance;
  ASSERT_EQ(CSingleInstance::Acquire(L"Private", instance), CSingleInstance::Result::Acquired);
  struct stat info {};
  ASSERT_EQ(stat(CSingleInstance::LockPath(L"Private").c_str(), &info), 0);
  // A zero in the 077 bits means the group and others have no access to the lock file.
  EXPECT_EQ(info.st_mode & 077, 0u);
  // File descriptors 3 to 255 are scanned, skipping standard input, output and error; every open
  // one whose /proc target mentions "Private" must carry FD_CLOEXEC.
  for (int fd = 3; fd < 256; ++fd) {
    const int flags = fcntl(fd, F_GETFD);
    // fcntl returns a negative value for a descriptor that is not open.
    if (flags < 0) continue;
    char target[512] = {};
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink does not add a terminating zero, so the buffer starts zeroed and one byte is kept
    // free for it.
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    if (length > 0 && std::string(target).find("Private") != std::string::npos) {
      EXPECT_TRUE(flags & FD_CLOEXEC) << target;
    }
  }
}

// A child forked without exec (the window system shows a message box in one) does not hold the
// lock: once the game is gone, killed without letting go, the next start runs though that child
// lives on.
TEST_F(SingleInstanceTest, AChildForkedByTheGameDoesNotKeepItsLock) {
  // The pipe carries the grandchild's pid from the game process back to the test.
  int box[2];
  ASSERT_EQ(pipe(box), 0);
  const pid_t game = fork();
  ASSERT_GE(game, 0);
  // The game process acquires the lock, forks a child that sleeps, reports the child's pid and
  // ends through _exit, which runs no destructors, so the instance is never released. Exit code 2
  // means the Acquire failed and 3 means the write failed.
  if (game == 0) {
    std::unique_ptr<CSingleInstance> instance;
    if (CSingleInstance::Acquire(L"Forked", instance) != CSingleInstance::Result::Acquired) _exit(2);
    const pid_t child = fork();
    if (child == 0) {
      // pause sleeps until a signal arrives; the SIGKILL sent at the end of the test stops it.
      pause();
      _exit(0);
    }
    _exit(write(box[1], &child, sizeof child) == sizeof child ? 0 : 3);
  }
  pid_t child = -1;
  // The read blocks until the game process has written the child's pid.
  ASSERT_EQ(read(box[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
  int status = 0;
  ASSERT_EQ(waitpid(game, &status, 0), game);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  std::unique_ptr<CSingleInstance> next;
  // The lock is free even though the forked child is still alive and holds copies of the game's
  // descriptors.
  EXPECT_EQ(CSingleInstance::Acquire(L"Forked", next), CSingleInstance::Result::Acquired);
  kill(child, SIGKILL);
  close(box[0]);
  close(box[1]);
}

TEST_F(SingleInstanceTest, WakeSourceBroadcastsTheNotifyMessage) {
  // The window system is built here because this fixture sets up none.
  CWindowSystem windows;
  windows.RegisterClass(L"Test", &Record, 0);
  const HWND window = windows.CreateWindow(L"Test", L"", 0, 0, 0, 1, 1);
  const UINT notify = windows.RegisterWindowMessage(L"NotifyWake");
  std::unique_ptr<CSingleInstance> instance;
  ASSERT_EQ(CSingleInstance::Acquire(L"Wake", instance), CSingleInstance::Result::Acquired);
  // The poll function is captured by reference and queried by the queue, which turns a true result
  // into the notify message.
  windows.SetWakeSource([&] { return instance->PollWake(); }, notify);
  MSG message;
  // With no wake and nothing posted, the queue stays empty.
  EXPECT_FALSE(windows.PeekMessage(message));
  ASSERT_TRUE(CSingleInstance::WakeRunning(L"Wake"));
  // After the wake, the next PeekMessage yields the notify message addressed to the only window.
  ASSERT_TRUE(windows.PeekMessage(message));
  EXPECT_EQ(message.hwnd, window);
  EXPECT_EQ(message.message, notify);
}

}  // namespace
}  // namespace tarn::platform
