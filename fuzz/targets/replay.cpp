// Replay files (--replay): the program's reader takes the input or refuses it with a reason;
// a replay it takes holds events in frame order, and played to its last frame into a
// headless window it posts exactly the messages its events stand for, asks for its
// screenshots and quits when it says so.
#include <algorithm>

#include "FuzzSupport.h"
#include "game/Replay.h"
#include "platform/Text.h"
#include "platform/window/WindowSystem.h"

namespace {

namespace p = tarn::platform;

p::HWND Window() {
  static const p::HWND window = [] {
    p::CWindowSystem& windows = p::GetWindowSystem();
    windows.RegisterClass(L"FuzzReplay", &p::DefWindowProc, 0);
    return windows.CreateWindow(L"FuzzReplay", L"replay", 0, 0, 0, 1024, 768);
  }();
  return window;
}

// The messages an event posts: a key pressed and released two, typed text one a character,
// every other input one.
std::size_t MessagesOf(const game::CReplay::Event& event) {
  if (event.action == "key") return 2;
  if (event.action == "text") return p::Utf8ToWide(event.text).size();
  if (event.action == "shot" || event.action == "quit") return 0;
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarn::fuzz::WriteFile("session.replay", data, size);
  game::CReplay replay;
  std::string error;
  if (!replay.Load("session.replay", error)) {
    TARN_FUZZ_CHECK(!error.empty());
    return 0;
  }
  const auto& events = replay.GetEvents();
  TARN_FUZZ_CHECK(std::is_sorted(events.begin(), events.end(), [](const auto& a, const auto& b) {
    return a.frame < b.frame;
  }));
  std::size_t shots = 0, messages = 0;
  bool quits = false;
  for (const auto& event : events) {
    TARN_FUZZ_CHECK(event.frame > 0);
    shots += event.action == "shot";
    quits = quits || event.action == "quit";
    messages += MessagesOf(event);
  }
  std::vector<game::CReplay::Shot> screenshots;
  bool quit = false;
  replay.Play(replay.GetLastFrame(), Window(), screenshots, quit);
  TARN_FUZZ_CHECK(replay.IsDone() && screenshots.size() == shots && quit == quits);
  std::size_t posted = 0;
  for (p::MSG message; p::GetWindowSystem().PeekMessage(message);) ++posted;
  TARN_FUZZ_CHECK(posted == messages);
  return 0;
}
