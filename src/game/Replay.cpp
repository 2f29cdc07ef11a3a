/*
 * Reads a replay text into events sorted by frame and plays them back as window messages. Two
 * cursors run over the same list. TakeShots moves past every event up to the current frame and
 * reports its shots and any quit. Play first does that, then posts the input events of the next
 * frame. While posting, the mouse buttons, Shift, Ctrl and Alt that are held are tracked, so that
 * later messages carry matching flags. Positions are mapped between client pixels and game-area
 * pixels using the renderer's active rectangle and scale.
 */
#include "game/Replay.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "app/Application.h"
#include "graphics/Renderer.h"
#include "misc/NumberCast.h"
#include "platform/PlainFile.h"
#include "platform/Text.h"
#include "platform/window/WindowSystem.h"

namespace game {
namespace {

namespace p = tarn::platform;

// The mouse message of each pointer action, and the buttons it holds afterwards.
struct PointerAction {
  const char* name;
  p::UINT message;
  p::WPARAM pressed;   // held from this action on
  p::WPARAM released;  // no longer held
};
// The action words must match those that CRecorder writes; the lookup goes by name, so the order
// of the entries does not matter.
constexpr PointerAction kPointerActions[] = {
    {"move", p::WM_MOUSEMOVE, 0, 0},
    {"down", p::WM_LBUTTONDOWN, p::MK_LBUTTON, 0},
    {"up", p::WM_LBUTTONUP, 0, p::MK_LBUTTON},
    {"dblclick", p::WM_LBUTTONDBLCLK, p::MK_LBUTTON, 0},
    {"rdown", p::WM_RBUTTONDOWN, p::MK_RBUTTON, 0},
    {"rup", p::WM_RBUTTONUP, 0, p::MK_RBUTTON},
    {"mdown", p::WM_MBUTTONDOWN, p::MK_MBUTTON, 0},
    {"mup", p::WM_MBUTTONUP, 0, p::MK_MBUTTON},
    {"wheel", p::WM_MOUSEWHEEL, 0, 0},
};

const PointerAction* FindPointerAction(const std::string& action) {
  for (const PointerAction& candidate : kPointerActions) {
    if (action == candidate.name) return &candidate;
  }
  return nullptr;
}

bool IsKeyAction(const std::string& action) { return action == "key" || action == "keydown" || action == "keyup"; }

// A whole number in decimal or 0x hexadecimal within [low, high].
bool ReadCode(const std::string& text, unsigned long low, unsigned long high) {
  // Signs are rejected before calling strtoul, because it would accept a sign and negate the
  // value.
  if (text.empty() || text.front() == '-' || text.front() == '+') return false;
  char* end = nullptr;
  // Base 0 accepts "65", "0x41", and also octal for a leading 0 ("010" is 8). The end check
  // rejects trailing characters such as "65a".
  const unsigned long code = std::strtoul(text.c_str(), &end, 0);
  return *end == '\0' && code >= low && code <= high;
}

// A shot is written inside the replay's folder: its name is relative and never climbs out.
bool StaysInFolder(const std::string& path) {
  if (path.empty() || path.front() == '/' || path.front() == '\\') return false;
  std::size_t start = 0;
  // Visits each segment between separators, including an empty last one; only a segment that is
  // exactly ".." fails. So "a/../b" fails while "..a/b" passes.
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find_first_of("/\\", start), path.size());
    if (path.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// Reads the arguments of one action into event; false when they do not fit it.
bool ReadArguments(std::istringstream& arguments, CReplay::Event& event) {
  if (const PointerAction* pointer = FindPointerAction(event.action)) {
    if (!(arguments >> event.x >> event.y)) return false;
    // A wheel message carries its notches times 120 in 16 bits.
    constexpr int kMostSteps = 0x7FFF / p::WHEEL_DELTA;
    // Other pointer actions take only X Y; a wheel also needs a nonzero step count within plus or
    // minus 273.
    return pointer->message != p::WM_MOUSEWHEEL ||
           (arguments >> event.steps && event.steps != 0 && std::abs(event.steps) <= kMostSteps);
  }
  // The code keeps its written form in text, and PostKey parses it again.
  if (IsKeyAction(event.action)) return arguments >> event.text && ReadCode(event.text, 1, 255);
  if (event.action == "char") return arguments >> event.text && ReadCode(event.text, 1, 0x10FFFF);
  if (event.action == "text") {
    // The rest of the line after leading whitespace, which may be empty; this action never fails.
    std::getline(arguments >> std::ws, event.text);
    return true;
  }
  if (event.action == "shot") {
    // The shot file is required; the reference may be left out.
    if (!(arguments >> event.text)) return false;
    arguments >> event.reference;
    return true;
  }
  // These three take no arguments; any other action word fails.
  return event.action == "leave" || event.action == "close" || event.action == "quit";
}

// Reads the action and arguments of a line whose frame has been read; what is wrong with the
// line (to follow "Line N of the replay"), or nothing.
std::string ReadEvent(std::istringstream& words, const std::string& line, CReplay::Event& event) {
  if (event.frame > CReplay::kLastFrame) {
    return "is at frame " + std::to_string(event.frame) + ", past the last a replay can name (" +
           std::to_string(CReplay::kLastFrame) + ")";
  }
  std::string rest;
  words >> event.action;
  std::getline(words, rest);
  // Typed text may hold "#"; everywhere else it starts a comment.
  if (event.action != "text") rest = rest.substr(0, rest.find('#'));
  std::istringstream arguments(rest);
  std::string extra;
  // Extra words make the line fail, e.g. "12 move 3 4 5".
  if (event.frame <= 0 || !ReadArguments(arguments, event) || arguments >> extra) return "cannot be read: " + line;
  // Only the shot file is checked; the reference may be absolute.
  if (event.action == "shot" && !StaysInFolder(event.text)) {
    return "names the shot " + event.text + ", which is not inside the replay's folder";
  }
  return std::string();
}

// Shots and quits are given out by TakeShots, and all other events are posted by Play.
bool IsInput(const CReplay::Event& event) { return event.action != "shot" && event.action != "quit"; }

// The mouse-message flag of a modifier key; 0 for other keys.
p::WPARAM ModifierFlag(p::WPARAM key) {
  if (key == p::VK_SHIFT) return p::MK_SHIFT;
  if (key == p::VK_CONTROL) return p::MK_CONTROL;
  return 0;
}

struct GameArea {
  float x = 0.0f;
  float y = 0.0f;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
};

// Falls back to the identity mapping when there is no application or renderer, or when either
// scale is not positive.
GameArea CurrentGameArea() {
  GameArea area;
  const tarn::graphics::CRenderer* renderer =
      tarn::core::g_Application ? tarn::core::g_Application->GetRenderer() : nullptr;
  if (!renderer || renderer->GetScale().X <= 0.0f || renderer->GetScale().Y <= 0.0f) return area;
  const tarn::misc::Rect<float> active = renderer->GetActiveRect();
  area.x = static_cast<float>(tarn::misc::NumberCast<int>(active.X));
  area.y = static_cast<float>(tarn::misc::NumberCast<int>(active.Y));
  area.scaleX = renderer->GetScale().X;
  area.scaleY = renderer->GetScale().Y;
  return area;
}

}  // namespace

// For example, with a corner at x 128 and a scale of 1.25, client x 500 gives (500 - 128) / 1.25 =
// 297.6, which truncates to 297.
p::POINT ClientToGameArea(p::POINT client) {
  // As the GUI maps a pointer: relative to the game area's corner, divided by the scale, truncated.
  const GameArea area = CurrentGameArea();
  return {tarn::misc::NumberCast<int>((static_cast<float>(client.x) - area.x) / area.scaleX),
          tarn::misc::NumberCast<int>((static_cast<float>(client.y) - area.y) / area.scaleY)};
}

// Rounds up, so mapping back gives the same point: 297 * 1.25 = 371.25 rounds up to 372, plus 128
// gives 500, and ClientToGameArea(500) is 297 again.
p::POINT GameAreaToClient(p::POINT point) {
  // The first client pixel that the GUI maps back onto the point.
  const GameArea area = CurrentGameArea();
  const auto client = [](int value, float origin, float scale) {
    const float scaled = static_cast<float>(value) * scale;
    const int whole = tarn::misc::NumberCast<int>(scaled);
    return tarn::misc::NumberCast<int>(origin) + (static_cast<float>(whole) < scaled ? whole + 1 : whole);
  };
  return {client(point.x, area.x, area.scaleX), client(point.y, area.y, area.scaleY)};
}

bool CReplay::Load(const std::string& path, std::string& error) {
  std::string text, problem;
  if (!p::ReadPlainFile(path, kMaxFileBytes, text, problem)) {
    error = "The replay " + path + " cannot be read: " + problem;
    return false;
  }
  // Only '/' is taken as a separator; without one the folder is ".".
  const std::size_t slash = path.rfind('/');
  return Parse(text, slash == std::string::npos ? "." : path.substr(0, slash), error);
}

bool CReplay::Parse(const std::string& text, const std::string& folder, std::string& error) {
  // Resets the cursors and the held state as well, so a replay can be parsed again and played from
  // the start.
  m_Events.clear();
  m_NextShot = m_NextInput = 0;
  m_Buttons = 0;
  m_AltHeld = false;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    Event event;
    if (!(words >> event.frame)) {
      // A line without a frame number is skipped only when it is blank or its first non-blank
      // character is '#'.
      if (line.find_first_not_of(" \t") == std::string::npos || line.find_first_not_of(" \t") == line.find('#')) {
        continue;
      }
      error = "Line " + std::to_string(number) + " of the replay has no frame number";
      return false;
    }
    const std::string problem = ReadEvent(words, line, event);
    if (!problem.empty()) {
      error = "Line " + std::to_string(number) + " of the replay " + problem;
      return false;
    }
    if (event.action == "shot") {
      // Relative paths get the folder prefixed; paths starting with '/' are kept as written.
      for (std::string* path : {&event.text, &event.reference})
        if (!path->empty() && path->front() != '/') *path = folder + "/" + *path;
    }
    m_Events.push_back(std::move(event));
  }
  // The stable sort keeps the written order within a frame, which is the order in which Play posts
  // them.
  std::stable_sort(m_Events.begin(), m_Events.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
  return true;
}

// For example, Play(0) posts the input of frame 1; Play(1) then gives the shots of frame 1 and
// posts the input of frame 2, so every shot sees the input of the frames before it.
void CReplay::Play(long frame, p::HWND window, std::vector<Shot>& shots, bool& quit) {
  TakeShots(frame, shots, quit);
  for (; m_NextInput < m_Events.size() && m_Events[m_NextInput].frame <= frame + 1; ++m_NextInput) {
    if (IsInput(m_Events[m_NextInput])) Post(m_Events[m_NextInput], window);
  }
}

void CReplay::TakeShots(long frame, std::vector<Shot>& shots, bool& quit) {
  // Moves past input events too, reporting only shots and quits.
  for (; m_NextShot < m_Events.size() && m_Events[m_NextShot].frame <= frame; ++m_NextShot) {
    const Event& event = m_Events[m_NextShot];
    if (event.action == "shot") shots.push_back({event.text, event.reference});
    if (event.action == "quit") quit = true;
  }
}

// True when all input has been posted and no shot or quit remains at or after the shot cursor.
bool CReplay::IsDone() const {
  return m_NextInput >= m_Events.size() &&
         std::all_of(m_Events.begin() + static_cast<std::ptrdiff_t>(m_NextShot), m_Events.end(), IsInput);
}

void CReplay::Post(const Event& event, p::HWND window) {
  p::CWindowSystem& windows = p::GetWindowSystem();
  if (FindPointerAction(event.action)) {
    PostPointer(event, window);
  } else if (IsKeyAction(event.action)) {
    PostKey(event, window);
  } else if (event.action == "char") {
    windows.PostMessage(window, p::WM_CHAR, std::strtoul(event.text.c_str(), nullptr, 0), 1);
  } else if (event.action == "text") {
    // Sends one WM_CHAR for each wide unit of the UTF-8 text.
    for (const wchar_t character : p::Utf8ToWide(event.text)) {
      windows.PostMessage(window, p::WM_CHAR, static_cast<p::WPARAM>(character), 1);
    }
  } else if (event.action == "leave") {
    windows.PostMessage(window, p::WM_MOUSELEAVE, 0, 0);
  } else if (event.action == "close") {
    windows.PostMessage(window, p::WM_CLOSE, 0, 0);
  }
}

void CReplay::PostPointer(const Event& event, p::HWND window) {
  p::CWindowSystem& windows = p::GetWindowSystem();
  // Post calls this only for actions that FindPointerAction found, so the lookup returns an entry.
  const PointerAction& action = *FindPointerAction(event.action);
  const p::POINT client = GameAreaToClient({event.x, event.y});
  // The pointer is where the event happened, for whoever asks the system where it is.
  p::POINT screen = client;
  const bool onScreen = windows.ClientToScreen(window, screen);
  if (onScreen) windows.SetCursorPos(screen.x, screen.y);
  // For example, "down" adds MK_LBUTTON and "up" clears it. MK_SHIFT and MK_CONTROL come from
  // PostKey, so mouse messages also report held modifiers.
  m_Buttons = (m_Buttons | action.pressed) & ~action.released;
  if (action.message == p::WM_MOUSEWHEEL) {
    // The wheel message carries screen coordinates.
    const auto delta = static_cast<unsigned>(static_cast<std::uint16_t>(event.steps * p::WHEEL_DELTA));
    windows.PostMessage(window, action.message, p::MakeWParam(static_cast<unsigned>(m_Buttons), delta),
                        onScreen ? p::MakeLParam(screen.x, screen.y) : p::MakeLParam(client.x, client.y));
    return;
  }
  windows.PostMessage(window, action.message, m_Buttons, p::MakeLParam(client.x, client.y));
}

void CReplay::PostKey(const Event& event, p::HWND window) {
  p::CWindowSystem& windows = p::GetWindowSystem();
  const p::WPARAM code = std::strtoul(event.text.c_str(), nullptr, 0);
  // "key" both presses and releases; "keydown" and "keyup" do only one of the two.
  const bool down = event.action != "keyup";
  const bool up = event.action != "keydown";
  if (down) {
    // Set before the system check, so pressing Alt is itself sent as WM_SYSKEYDOWN.
    m_Buttons |= ModifierFlag(code);
    if (code == p::VK_MENU) m_AltHeld = true;
  }
  // Alt combinations and F10 are system keys, as the window system reports them.
  const bool system = m_AltHeld || code == p::VK_F10;
  // This bit is set only while Alt is held.
  const p::LPARAM alt = m_AltHeld ? 1 << 29 : 0;
  if (down) windows.PostMessage(window, system ? p::WM_SYSKEYDOWN : p::WM_KEYDOWN, code, 1 | alt);
  if (up) {
    windows.PostMessage(window, system ? p::WM_SYSKEYUP : p::WM_KEYUP, code,
                        static_cast<p::LPARAM>(static_cast<std::int32_t>(0xC0000001u)) | alt);
    // Cleared after the key-up is posted, so releasing Alt is still sent as WM_SYSKEYUP.
    m_Buttons &= ~ModifierFlag(code);
    if (code == p::VK_MENU) m_AltHeld = false;
  }
}

}  // namespace game
