#pragma once
// A recorded session: input and screenshots at given frames, read from a text file, so that a
// headless run plays the same game the same way on every machine.
//
// One event a line: the frame number (1 is the first frame), an action and its arguments;
// "#" starts a comment. Positions are client pixels of the main window.
//   12 move X Y        the mouse moves to X Y
//   13 down X Y        the left button is pressed at X Y (rdown: the right button)
//   14 up X Y          the left button is released at X Y (rup: the right button)
//   20 key CODE        a key (virtual-key code, decimal or 0x hexadecimal) is pressed and released
//   21 text WORDS      the characters of the rest of the line are typed
//   30 shot FILE.png   the picture on screen as the frame begins is saved (relative to the replay's folder)
//   40 close           the main window is asked to close, as its close button does
//   50 quit            the program ends at once
#include <string>
#include <vector>

#include "platform/window/WinTypes.h"

namespace game {

class CReplay {
 public:
  struct Event {
    long frame = 0;
    std::string action;
    int x = 0;
    int y = 0;
    std::string text;  // typed text, key code, or screenshot path
  };

  // Reads the file; false with a message naming the line when it cannot be read.
  bool Load(const std::string& path, std::string& error);
  // Parses replay text; relative screenshot paths resolve against folder.
  bool Parse(const std::string& text, const std::string& folder, std::string& error);

  // Posts the input of this frame to the window; returns the screenshots to take and whether
  // to quit through the out arguments.
  void Play(long frame, tarn::platform::HWND window, std::vector<std::string>& screenshots, bool& quit);
  // The frame of the last event (0 without events).
  long GetLastFrame() const { return m_Events.empty() ? 0 : m_Events.back().frame; }
  // Every event has been played.
  bool IsDone() const { return m_Next >= m_Events.size(); }
  const std::vector<Event>& GetEvents() const { return m_Events; }

 private:
  void Post(const Event& event, tarn::platform::HWND window);

  std::vector<Event> m_Events;
  std::size_t m_Next = 0;
  tarn::platform::WPARAM m_Buttons = 0;  // the buttons held, as mouse messages report them
};

}  // namespace game
