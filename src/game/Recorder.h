#pragma once
// Records what is played as a replay (see Replay.h): the input that reaches the main window,
// each with the frame at which a replay gives it back, and, each time the player presses the
// shot key, a shot whose reference picture is the picture on screen then. Replayed headless,
// the session so checks that the game still plays and looks the same.
//
// Moves of the pointer within one frame are kept as the last of them, and characters typed
// within one frame as one text line. The shot key itself does not reach the game.
//
// The file is written as the saves are (platform/SafeFile.h): into a temporary file beside it,
// which replaces the replay when the recording ends, so that a link standing at its name is
// never followed.
#include <memory>
#include <string>

#include "platform/SafeFile.h"

#include "platform/window/WinTypes.h"

namespace game {

class CRecorder {
 public:
  // The key that takes a shot while recording: F12.
  static constexpr tarn::platform::UINT kShotKey = 0x7B;

  // Starts the replay file; the reference pictures go into the folder "reference" beside it.
  // False with a message when the file cannot be written.
  bool Open(const std::string& path, std::string& error);
  // A message that reached the main window before frame `frame`'s update. True when it was
  // the shot key, which the game does not get.
  bool OnMessage(long frame, tarn::platform::HWND window, tarn::platform::UINT message,
                 tarn::platform::WPARAM wParam, tarn::platform::LPARAM lParam);
  // Ends the file; a quit at `quitFrame` when not 0 (the program was ended from outside the
  // game). False with a message when the file could not be written.
  bool Close(long quitFrame, std::string& error);
  int GetShotCount() const { return m_Shots; }

 private:
  void TakeShot(long frame);
  void RecordWheel(long frame, tarn::platform::HWND window, tarn::platform::WPARAM wParam,
                   tarn::platform::LPARAM position);
  void RecordCharacter(long frame, wchar_t character);
  // An event after those pending; WriteLine writes it alone.
  void Write(long frame, const std::string& event);
  void WriteLine(long frame, const std::string& event);
  void FlushPending();

  std::unique_ptr<tarn::platform::SafeFile> m_File;
  std::string m_Path;
  std::string m_Folder;  // the replay's folder
  std::string m_Name;    // the replay's file name without its extension, for its shots
  int m_Shots = 0;
  // A move or a run of typed characters that a later event of the same frame may extend.
  long m_PendingFrame = 0;
  std::string m_PendingMove;
  std::string m_PendingText;
};

}  // namespace game
