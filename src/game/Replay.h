#pragma once
// A recorded session: input and screenshots at given frames, read from a text file, so that a
// headless run plays the same game the same way on every machine.
//
// One event a line: the frame number (1 is the first frame), an action and its arguments;
// "#" starts a comment. Positions are pixels of the game area (1024 by 768 as authored).
//   12 move X Y        the mouse moves to X Y
//   13 down X Y        the left button is pressed at X Y (rdown, mdown: the right, middle button)
//   14 up X Y          the left button is released at X Y (rup, mup)
//   15 dblclick X Y    the left button is pressed again at X Y, as the second click of a double click
//   16 wheel X Y N     the wheel turns N notches (positive: away from the player) with the pointer at X Y
//   20 key CODE        a key (virtual-key code, decimal or 0x hexadecimal) is pressed and released
//   20 keydown CODE    a key is pressed (keyup: released); Shift, Ctrl and Alt stay held until released
//   21 text WORDS      the characters of the rest of the line are typed
//   21 char CODE       one character, by its code (Enter 13, Backspace 8, a space 32)
//   30 shot FILE.png [REFERENCE.png]
//                      the picture on screen as the frame begins is saved, and compared with the
//                      reference when one is named (both relative to the replay's folder; the
//                      shot is written inside it, so its name is relative and holds no "..")
//   40 close           the main window is asked to close, as its close button does
//   50 quit            the program ends at once
//
// A frame begins with its shots (the picture the frame before drew); its input then reaches the
// game, in the order written, before the frame's update. So a shot at frame N shows what the input
// of the frames before N did.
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
    int steps = 0;          // wheel notches
    std::string text;       // typed text, key or character code, or screenshot path
    std::string reference;  // the reference picture of a shot; empty without one
  };
  struct Shot {
    std::string file;
    std::string reference;
  };

  // The last frame a line may name: some 19 days of play at 60 frames a second.
  static constexpr long kLastFrame = 100000000;
  // The largest replay file read: some 15 hours of a pointer moving in every frame.
  static constexpr std::size_t kMaxFileBytes = std::size_t{64} << 20;

  // Reads the file; false with a message when it is no plain file of at most kMaxFileBytes,
  // or naming the line that cannot be read.
  bool Load(const std::string& path, std::string& error);
  // Parses replay text; relative screenshot paths resolve against folder.
  bool Parse(const std::string& text, const std::string& folder, std::string& error);

  // Called as frame `frame` begins (0 before the first): gives the shots of this frame and
  // whether the replay ends the program here, and posts the input of the next frame to the
  // window, whose message loop hands it to the game before the next update.
  void Play(long frame, tarn::platform::HWND window, std::vector<Shot>& shots, bool& quit);
  // Gives the shots of the frames up to `frame` not given yet, and whether a quit is among them.
  void TakeShots(long frame, std::vector<Shot>& shots, bool& quit);
  // The frame of the last event (0 without events).
  long GetLastFrame() const { return m_Events.empty() ? 0 : m_Events.back().frame; }
  // Every event has been played.
  bool IsDone() const;
  const std::vector<Event>& GetEvents() const { return m_Events; }

 private:
  void Post(const Event& event, tarn::platform::HWND window);
  void PostPointer(const Event& event, tarn::platform::HWND window);
  void PostKey(const Event& event, tarn::platform::HWND window);

  std::vector<Event> m_Events;
  std::size_t m_NextShot = 0;   // the next shot or quit to give
  std::size_t m_NextInput = 0;  // the next input to post
  tarn::platform::WPARAM m_Buttons = 0;  // the buttons and keys held, as mouse messages report them
  bool m_AltHeld = false;
};

// Client pixels of the main window and pixels of the game area, as the game maps them (the
// letterbox offset and scale of the renderer; the same when there is none).
tarn::platform::POINT ClientToGameArea(tarn::platform::POINT client);
tarn::platform::POINT GameAreaToClient(tarn::platform::POINT area);

}  // namespace game
