// Recorded sessions: reading every action, refusing what cannot be read with its line number,
// and a session recorded from the messages a real window gives, played back as the same
// messages at the same frames.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Application.h"
#include "app/StandaloneApplication.h"
#include "game/Recorder.h"
#include "game/Replay.h"
#include "game/Screenshots.h"
#include "platform/InputState.h"
#include "platform/window/WindowSystem.h"

namespace game {
namespace {

namespace fs = std::filesystem;
namespace p = tarn::platform;

TEST(ReplayTest, ReadsEveryActionInFrameOrder) {
  CReplay replay;
  std::string error;
  ASSERT_TRUE(replay.Parse("# a session\n"
                           "\n"
                           "20 text a #1 tag\r\n"
                           "10 move 3 4   # the pointer\n"
                           "10 down 3 4\n"
                           "11 rup 5 6\n"
                           "12 key 0x1B\n"
                           "13 shot pic.png\n"
                           "14 shot sub/pic.png /abs/ref.png\n"
                           "15 wheel 7 8 -2\n"
                           "16 char 13\n"
                           "17 keydown 16\n"
                           "30 close\n"
                           "31 quit\n",
                           "/replays", error))
      << error;
  const auto& events = replay.GetEvents();
  ASSERT_EQ(events.size(), 12u);
  EXPECT_EQ(events[0].action, "move");
  EXPECT_EQ(events[0].x, 3);
  EXPECT_EQ(events[0].y, 4);
  EXPECT_EQ(events[1].action, "down");
  EXPECT_EQ(events[2].action, "rup");
  EXPECT_EQ(events[3].text, "0x1B");
  EXPECT_EQ(events[4].text, "/replays/pic.png");
  EXPECT_EQ(events[4].reference, "");
  EXPECT_EQ(events[5].text, "/replays/sub/pic.png");
  EXPECT_EQ(events[5].reference, "/abs/ref.png");
  EXPECT_EQ(events[6].steps, -2);
  EXPECT_EQ(events[7].text, "13");
  EXPECT_EQ(events[9].action, "text");
  EXPECT_EQ(events[9].text, "a #1 tag");
  EXPECT_EQ(replay.GetLastFrame(), 31);
  EXPECT_FALSE(replay.IsDone());
}

TEST(ReplayTest, RefusesWhatItCannotRead) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"5 move 1\n", "Line 1 of the replay cannot be read"},
      {"1 quit\nmove 1 2\n", "Line 2 of the replay has no frame number"},
      {"0 close\n", "Line 1 of the replay cannot be read"},
      {"3 key 300\n", "Line 1 of the replay cannot be read"},
      {"3 key enter\n", "Line 1 of the replay cannot be read"},
      {"3 keyup -5\n", "Line 1 of the replay cannot be read"},
      {"3 char 0\n", "Line 1 of the replay cannot be read"},
      {"3 char 0x110000\n", "Line 1 of the replay cannot be read"},
      {"3 wheel 1 2 0\n", "Line 1 of the replay cannot be read"},
      {"3 wheel 1 2 300\n", "Line 1 of the replay cannot be read"},
      {"3 shot\n", "Line 1 of the replay cannot be read"},
      {"3 shot a.png b.png c.png\n", "Line 1 of the replay cannot be read"},
      {"3 down 1 2 3\n", "Line 1 of the replay cannot be read"},
      {"3 jump 1 2\n", "Line 1 of the replay cannot be read"},
      // A shot is written inside the replay's folder.
      {"3 shot /tmp/x.png\n", "Line 1 of the replay names the shot /tmp/x.png, which is not inside"},
      {"3 shot ../x.png\n", "names the shot ../x.png, which is not inside"},
      {"3 shot a/../../x.png a.png\n", "names the shot a/../../x.png, which is not inside"},
      {"3 shot ..\\x.png\n", "names the shot ..\\x.png, which is not inside"},
      // Frame numbers stay far from where counting them could overflow.
      {"1 move 1 2\n9223372036854775807 quit\n", "Line 2 of the replay is at frame 9223372036854775807, past the last"},
      {"100000001 close\n", "Line 1 of the replay is at frame 100000001, past the last"},
  };
  for (const auto& c : cases) {
    CReplay replay;
    std::string error;
    EXPECT_FALSE(replay.Parse(c.text, ".", error)) << c.text;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.text << " gave: " << error;
  }
}

// What is no readable replay file is refused at once with one line saying why: nothing waits
// for a pipe's writer, and nothing reads on without end.
TEST(ReplayTest, RefusesWhatIsNoReplayFile) {
  const fs::path folder = fs::temp_directory_path() / ("replay-files-" + std::to_string(getpid()));
  fs::create_directories(folder / "a folder");
  ASSERT_EQ(mkfifo((folder / "pipe").c_str(), 0600), 0);
  std::ofstream(folder / "large") << "1 quit\n";
  fs::resize_file(folder / "large", CReplay::kMaxFileBytes + 1);
  const struct {
    std::string path;
    const char* problem;
  } cases[] = {
      {(folder / "a folder").string(), "it is a folder"},
      {(folder / "missing").string(), "No such file"},
      {"/dev/zero", "it is no plain file"},
      {(folder / "pipe").string(), "it is no plain file"},
      {(folder / "large").string(), "it is larger than 64 MiB"},
  };
  for (const auto& c : cases) {
    CReplay replay;
    std::string error;
    EXPECT_FALSE(replay.Load(c.path, error)) << c.path;
    EXPECT_EQ(error.rfind("The replay " + c.path + " cannot be read: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.problem), std::string::npos) << error;
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
  }
  fs::remove_all(folder);
}

// One message as the game sees it, at the frame before whose update it arrives.
struct Seen {
  long frame;
  p::UINT message;
  p::WPARAM wParam;
  p::LPARAM lParam;
};

bool operator==(const Seen& a, const Seen& b) {
  const bool key = a.message >= p::WM_KEYDOWN && a.message <= p::WM_SYSKEYUP;
  // Key data words carry scan codes that a replay does not keep; the rest must be the same.
  return a.frame == b.frame && a.message == b.message && a.wParam == b.wParam && (key || a.lParam == b.lParam);
}

std::ostream& operator<<(std::ostream& out, const Seen& seen) {
  return out << "{frame " << seen.frame << ", message 0x" << std::hex << seen.message << ", " << seen.wParam << ", "
             << seen.lParam << std::dec << "}";
}

class RecorderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_Folder = fs::temp_directory_path() / ("recorder-" + std::to_string(getpid()));
    fs::create_directories(m_Folder);
    p::CWindowSystem& windows = p::GetWindowSystem();
    windows.RegisterClass(L"RecorderTest", [](p::HWND, p::UINT, p::WPARAM, p::LPARAM) -> p::LRESULT { return 0; }, 0);
    m_Window = windows.CreateWindow(L"RecorderTest", L"", p::WS_POPUP, 100, 50, 1024, 768);
    ASSERT_NE(m_Window, nullptr);
  }
  void TearDown() override {
    p::GetWindowSystem().DestroyWindow(m_Window);
    p::GetWindowSystem().UnregisterClass(L"RecorderTest");
    fs::remove_all(m_Folder);
  }

  std::string Read(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }

  fs::path m_Folder;
  p::HWND m_Window = nullptr;
};

// The messages are those the window system makes of a person playing: several moves in one
// frame, a drag, a double click, a right click with Shift held, a typed name with its key
// presses, Enter and a blank, the wheel (in screen coordinates), the pointer going out of the
// window, the shot key and the close button. Replayed, each reaches the game as it did, at the
// frame it did; the moves of one frame as the last of them.
TEST_F(RecorderTest, ASessionPlaysBackAsItWasPlayed) {
  constexpr p::LPARAM kDown = 0x001C0001;                   // a key data word of a press
  const auto released = static_cast<p::LPARAM>(static_cast<std::int32_t>(0xC01C0001u));
  const auto at = [](int x, int y) { return p::MakeLParam(x, y); };
  const std::vector<Seen> played = {
      {3, p::WM_MOUSEMOVE, 0, at(10, 20)},
      {3, p::WM_MOUSEMOVE, 0, at(30, 40)},
      {4, p::WM_LBUTTONDOWN, p::MK_LBUTTON, at(30, 40)},
      {5, p::WM_MOUSEMOVE, p::MK_LBUTTON, at(35, 40)},
      {6, p::WM_LBUTTONUP, 0, at(35, 40)},
      {6, p::WM_LBUTTONDBLCLK, p::MK_LBUTTON, at(35, 40)},
      {6, p::WM_LBUTTONUP, 0, at(35, 40)},
      {7, p::WM_KEYDOWN, p::VK_SHIFT, kDown},
      {8, p::WM_RBUTTONDOWN, p::MK_RBUTTON | p::MK_SHIFT, at(1, 2)},
      {8, p::WM_RBUTTONUP, p::MK_SHIFT, at(1, 2)},
      {9, p::WM_KEYUP, p::VK_SHIFT, released},
      {10, p::WM_KEYDOWN, 'M', kDown},
      {10, p::WM_CHAR, 'M', 1},
      {10, p::WM_CHAR, L'\u00ef', 1},
      {11, p::WM_KEYUP, 'M', released},
      {12, p::WM_KEYDOWN, p::VK_RETURN, kDown},
      {12, p::WM_CHAR, 13, kDown},
      {12, p::WM_CHAR, ' ', 1},
      {12, p::WM_CHAR, '#', 1},
      {13, p::WM_KEYUP, p::VK_RETURN, released},
      {14, p::WM_MOUSEWHEEL, p::MakeWParam(0, 0xFF10), at(150, 110)},  // -2 notches at 50 60
      {14, p::WM_MBUTTONDOWN, p::MK_MBUTTON, at(50, 60)},
      {14, p::WM_MBUTTONUP, 0, at(50, 60)},
      {15, p::WM_MOUSELEAVE, 0, 0},
      {16, p::WM_CLOSE, 0, 0},
  };
  const fs::path file = m_Folder / "session.replay";
  CRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Open(file.string(), error)) << error;
  for (const Seen& message : played) {
    EXPECT_FALSE(recorder.OnMessage(message.frame, m_Window, message.message, message.wParam, message.lParam));
  }
  // The shot key does not reach the game; with nothing drawn yet it takes no shot.
  EXPECT_TRUE(recorder.OnMessage(15, m_Window, p::WM_KEYDOWN, CRecorder::kShotKey, kDown));
  EXPECT_TRUE(recorder.OnMessage(15, m_Window, p::WM_KEYUP, CRecorder::kShotKey, released));
  EXPECT_FALSE(recorder.OnMessage(15, m_Window, p::WM_ACTIVATEAPP, 1, 0));
  ASSERT_TRUE(recorder.Close(0, error)) << error;
  EXPECT_EQ(recorder.GetShotCount(), 0);

  const std::string text = Read(file);
  EXPECT_NE(text.find("\n10 text M\xC3\xAF\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\n12 char 32\n12 text #\n"), std::string::npos) << text;
  CReplay replay;
  ASSERT_TRUE(replay.Load(file.string(), error)) << error << "\n" << text;
  std::vector<Seen> seen;
  p::CWindowSystem& windows = p::GetWindowSystem();
  for (long frame = 0; frame <= replay.GetLastFrame(); ++frame) {
    std::vector<CReplay::Shot> shots;
    bool quit = false;
    replay.Play(frame, m_Window, shots, quit);
    EXPECT_TRUE(shots.empty());
    EXPECT_FALSE(quit);
    // What the message loop hands to the game before the next frame's update.
    for (p::MSG message; windows.PeekMessage(message);) {
      seen.push_back({frame + 1, message.message, message.wParam, message.lParam});
      if (message.message == p::WM_KEYDOWN && message.wParam == p::VK_SHIFT) {
        EXPECT_TRUE(p::GetAsyncKeyState(p::VK_SHIFT) & 0x8000);
      }
    }
  }
  EXPECT_TRUE(replay.IsDone());
  std::vector<Seen> expected(played.begin() + 1, played.end());
  EXPECT_EQ(seen, expected) << text;
  EXPECT_FALSE(p::GetAsyncKeyState(p::VK_SHIFT) & 0x8000);
}

TEST_F(RecorderTest, AProgramEndedFromOutsideEndsTheRecordingWithAQuit) {
  const fs::path file = m_Folder / "my session.replay";
  CRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Open(file.string(), error)) << error;
  recorder.OnMessage(4, m_Window, p::WM_MOUSEMOVE, 0, p::MakeLParam(1, 2));
  ASSERT_TRUE(recorder.Close(9, error)) << error;
  EXPECT_NE(Read(file).find("\n4 move 1 2\n9 quit\n"), std::string::npos) << Read(file);

  EXPECT_FALSE(recorder.Open((m_Folder / "missing" / "x.replay").string(), error));
  EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
}

// While another window has the focus the game takes no input but the release of a button it
// saw pressed, and the session holds just that: played back, the drag ends where it ended.
TEST_F(RecorderTest, AnInactiveGameRecordsOnlyButtonReleases) {
  tarn::core::CStandaloneApplication integration(false, false);
  tarn::core::CApplication app;
  app.SetSystemIntegration(&integration);
  ASSERT_TRUE(integration.Init());
  ASSERT_TRUE(integration.CreateMainWindow(false, true, 1024, 768));
  p::GetWindowSystem().SendMessage(integration.GetWindowHandle(), p::WM_ACTIVATEAPP, 0, 0);
  ASSERT_FALSE(app.IsActive());
  const fs::path file = m_Folder / "inactive.replay";
  CRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Open(file.string(), error)) << error;
  recorder.OnMessage(4, m_Window, p::WM_MOUSEMOVE, p::MK_LBUTTON, p::MakeLParam(1, 2));
  recorder.OnMessage(5, m_Window, p::WM_LBUTTONUP, 0, p::MakeLParam(3, 4));
  recorder.OnMessage(6, m_Window, p::WM_RBUTTONUP, 0, p::MakeLParam(5, 6));
  recorder.OnMessage(7, m_Window, p::WM_LBUTTONDOWN, p::MK_LBUTTON, p::MakeLParam(7, 8));
  recorder.OnMessage(7, m_Window, p::WM_KEYDOWN, 'M', 1);
  ASSERT_TRUE(recorder.Close(9, error)) << error;
  EXPECT_NE(Read(file).find("\n5 up 3 4\n6 rup 5 6\n9 quit\n"), std::string::npos) << Read(file);
}

// The recording is written as the saves are: a link planted at its name is replaced, and what
// it pointed to stays as it was.
TEST_F(RecorderTest, ARecordingFollowsNoLink) {
  std::ofstream(m_Folder / "precious") << "kept";
  fs::create_symlink(m_Folder / "precious", m_Folder / "session.replay");
  CRecorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Open((m_Folder / "session.replay").string(), error)) << error;
  recorder.OnMessage(4, m_Window, p::WM_MOUSEMOVE, 0, p::MakeLParam(1, 2));
  ASSERT_TRUE(recorder.Close(9, error)) << error;
  EXPECT_EQ(Read(m_Folder / "precious"), "kept");
  EXPECT_FALSE(fs::is_symlink(m_Folder / "session.replay"));
  EXPECT_NE(Read(m_Folder / "session.replay").find("\n4 move 1 2\n9 quit\n"), std::string::npos);
}

TEST(ScreenshotsTest, MarksTheDifferingPixels) {
  p::video::Frame reference;
  reference.width = 3;
  reference.height = 1;
  reference.pixels = {0xFFFFFFFFu, 0xFF000000u, 0xFF906030u};
  p::video::Frame shot = reference;
  shot.pixels[1] = 0xFF000001u;
  std::size_t differing = 0;
  const p::video::Frame difference = DifferencePicture(shot, reference, differing);
  EXPECT_EQ(differing, 1u);
  ASSERT_EQ(difference.pixels.size(), 3u);
  EXPECT_EQ(difference.pixels[0], 0xFF555555u);  // the same: a dark grey of the reference
  EXPECT_EQ(difference.pixels[1], 0xFFFF00FFu);
  EXPECT_EQ(difference.pixels[2], 0xFF202020u);
  EXPECT_EQ(DifferencePath("/shots/menu.png"), "/shots/menu.diff.png");
  EXPECT_EQ(DifferencePath("menu"), "menu.diff.png");
}

}  // namespace
}  // namespace game
