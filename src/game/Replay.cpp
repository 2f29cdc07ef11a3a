#include "game/Replay.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "platform/Text.h"
#include "platform/window/WindowSystem.h"

namespace game {
namespace {

namespace p = tarn::platform;

p::LPARAM PackPosition(int x, int y) {
  return static_cast<p::LPARAM>((static_cast<unsigned>(y) & 0xFFFFu) << 16 | (static_cast<unsigned>(x) & 0xFFFFu));
}

bool IsPointerAction(const std::string& action) {
  return action == "move" || action == "down" || action == "up" || action == "rdown" || action == "rup";
}

}  // namespace

bool CReplay::Load(const std::string& path, std::string& error) {
  std::ifstream file(path);
  if (!file) {
    error = "The replay " + path + " cannot be read";
    return false;
  }
  std::stringstream text;
  text << file.rdbuf();
  const std::size_t slash = path.rfind('/');
  return Parse(text.str(), slash == std::string::npos ? "." : path.substr(0, slash), error);
}

bool CReplay::Parse(const std::string& text, const std::string& folder, std::string& error) {
  m_Events.clear();
  m_Next = 0;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    Event event;
    if (!(words >> event.frame)) {
      if (line.find_first_not_of(" \t") == std::string::npos || line.find_first_not_of(" \t") == line.find('#')) {
        continue;
      }
      error = "Line " + std::to_string(number) + " of the replay has no frame number";
      return false;
    }
    std::string rest;
    words >> event.action;
    std::getline(words, rest);
    // Typed text may hold "#"; everywhere else it starts a comment.
    if (event.action != "text") rest = rest.substr(0, rest.find('#'));
    std::istringstream arguments(rest);
    bool ok = event.frame > 0;
    if (IsPointerAction(event.action)) {
      ok = ok && static_cast<bool>(arguments >> event.x >> event.y);
    } else if (event.action == "key" || event.action == "shot") {
      ok = ok && static_cast<bool>(arguments >> event.text);
      if (event.action == "shot" && !event.text.empty() && event.text.front() != '/') {
        event.text = folder + "/" + event.text;
      }
      if (event.action == "key") {
        try {
          std::size_t used = 0;
          const unsigned long code = std::stoul(event.text, &used, 0);
          ok = ok && used == event.text.size() && code > 0 && code < 256;
        } catch (const std::exception&) {
          ok = false;
        }
      }
    } else if (event.action == "text") {
      std::getline(arguments >> std::ws, event.text);
    } else {
      ok = ok && (event.action == "close" || event.action == "quit");
    }
    if (!ok) {
      error = "Line " + std::to_string(number) + " of the replay cannot be read: " + line;
      return false;
    }
    m_Events.push_back(std::move(event));
  }
  std::stable_sort(m_Events.begin(), m_Events.end(), [](const Event& a, const Event& b) { return a.frame < b.frame; });
  return true;
}

void CReplay::Play(long frame, p::HWND window, std::vector<std::string>& screenshots, bool& quit) {
  for (; m_Next < m_Events.size() && m_Events[m_Next].frame <= frame; ++m_Next) {
    const Event& event = m_Events[m_Next];
    if (event.action == "shot") {
      screenshots.push_back(event.text);
    } else if (event.action == "quit") {
      quit = true;
    } else {
      Post(event, window);
    }
  }
}

void CReplay::Post(const Event& event, p::HWND window) {
  p::CWindowSystem& windows = p::GetWindowSystem();
  if (IsPointerAction(event.action)) {
    // The pointer is where the event happened, for whoever asks the system where it is.
    p::POINT screen{event.x, event.y};
    if (windows.ClientToScreen(window, screen)) windows.SetCursorPos(screen.x, screen.y);
    const p::LPARAM position = PackPosition(event.x, event.y);
    constexpr p::WPARAM kRightButton = 0x0002;
    if (event.action == "down") m_Buttons |= p::MK_LBUTTON;
    if (event.action == "up") m_Buttons &= ~p::MK_LBUTTON;
    if (event.action == "rdown") m_Buttons |= kRightButton;
    if (event.action == "rup") m_Buttons &= ~kRightButton;
    if (event.action == "move") windows.PostMessage(window, p::WM_MOUSEMOVE, m_Buttons, position);
    if (event.action == "down") windows.PostMessage(window, p::WM_LBUTTONDOWN, m_Buttons, position);
    if (event.action == "up") windows.PostMessage(window, p::WM_LBUTTONUP, m_Buttons, position);
    if (event.action == "rdown") windows.PostMessage(window, p::WM_RBUTTONDOWN, m_Buttons, position);
    if (event.action == "rup") windows.PostMessage(window, p::WM_RBUTTONUP, m_Buttons, position);
  } else if (event.action == "key") {
    const p::WPARAM code = std::stoul(event.text, nullptr, 0);
    windows.PostMessage(window, p::WM_KEYDOWN, code, 1);
    windows.PostMessage(window, p::WM_KEYUP, code, static_cast<p::LPARAM>(0xC0000001u));
  } else if (event.action == "text") {
    for (const wchar_t character : p::Utf8ToWide(event.text)) {
      windows.PostMessage(window, p::WM_CHAR, static_cast<p::WPARAM>(character), 1);
    }
  } else if (event.action == "close") {
    windows.PostMessage(window, p::WM_CLOSE, 0, 0);
  }
}

}  // namespace game
