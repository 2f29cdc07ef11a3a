/*
 * Writes the input messages that reach the main window into a replay file, one line each as "frame
 * action arguments", in the words that CReplay reads back. Pointer moves and typed characters are
 * held back: only the last move of a frame is written, and the characters of a frame are joined
 * into one text line. Any other event first writes whatever is held back, so lines keep the order
 * in which the messages came. Open must succeed first; until then, and after Close, nothing is
 * written. Pressing the shot key saves the last presented picture as a PNG and writes a shot line
 * naming it.
 */
#include "game/Recorder.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "app/Application.h"
#include "game/Replay.h"
#include "platform/Text.h"
#include "platform/video/VideoSystem.h"
#include "platform/window/WindowSystem.h"

namespace game {
namespace {

namespace p = tarn::platform;

// Tests for two id ranges, keyboard messages and mouse messages, so it counts every id that lies
// between the ends of each range.
bool IsInput(p::UINT message) {
  return (message >= p::WM_KEYDOWN && message <= p::WM_SYSKEYUP) ||
         (message >= p::WM_MOUSEMOVE && message <= p::WM_MOUSEWHEEL);
}

bool IsKey(p::UINT message) {
  return message == p::WM_KEYDOWN || message == p::WM_KEYUP || message == p::WM_SYSKEYDOWN ||
         message == p::WM_SYSKEYUP;
}

// A file name that a replay line can hold: no blanks.
std::string WithoutBlanks(std::string name) {
  for (char& character : name) {
    if (character == ' ' || character == '\t') character = '-';
  }
  return name;
}

// Written as "X Y" in game-area pixels, so the replay can map the point back onto whatever window
// size it runs in.
std::string Position(p::POINT client) {
  const p::POINT area = ClientToGameArea(client);
  return std::to_string(area.x) + " " + std::to_string(area.y);
}

}  // namespace

// On failure m_File is reset, so WriteLine and Close do nothing until a later Open succeeds.
bool CRecorder::Open(const std::string& path, std::string& error) {
  m_File = std::make_unique<p::SafeFile>(path);
  const std::filesystem::path file(path);
  const std::string heading = "# Recorded with --record; replay it with --headless --replay " + file.filename().string();
  if (!m_File->IsOk() || !m_File->Write(heading + "\n")) {
    m_File.reset();
    error = "The recording " + path + " cannot be written";
    return false;
  }
  m_Path = path;
  m_Folder = file.parent_path().string();
  // Used in shot file names; e.g. "my run.txt" gives "my-run", because CReplay splits a line at
  // whitespace.
  m_Name = WithoutBlanks(file.stem().string());
  return true;
}

bool CRecorder::OnMessage(long frame, p::HWND window, p::UINT message, p::WPARAM wParam, p::LPARAM lParam) {
  // Input that an inactive game does not take is not part of the session.
  if (IsInput(message) && tarn::core::g_Application && !tarn::core::g_Application->PassesToGui(message)) return false;
  // CReplay rejects any line at frame 0 or below, so input that arrives before the first frame is
  // written at frame 1.
  frame = std::max(frame, 1L);
  // Both the press and the release are swallowed, so the game never sees the shot key.
  if (IsKey(message) && wParam == kShotKey) {
    // A key held down repeats its press: one shot a press.
    const bool repeat = (static_cast<std::uint32_t>(lParam) & (1u << 30)) != 0;
    if ((message == p::WM_KEYDOWN || message == p::WM_SYSKEYDOWN) && !repeat) TakeShot(frame);
    return true;
  }
  const p::POINT client{p::GetXLParam(lParam), p::GetYLParam(lParam)};
  switch (message) {
    case p::WM_MOUSEMOVE:
      // A move replaces the held move of the same frame. A move in a new frame, or one arriving
      // while text is held, first writes what is held, so at most one of the two is ever pending.
      if (m_PendingMove.empty() || m_PendingFrame != frame) FlushPending();
      m_PendingFrame = frame;
      m_PendingMove = "move " + Position(client);
      break;
    case p::WM_LBUTTONDOWN: Write(frame, "down " + Position(client)); break;
    case p::WM_LBUTTONUP: Write(frame, "up " + Position(client)); break;
    case p::WM_LBUTTONDBLCLK: Write(frame, "dblclick " + Position(client)); break;
    case p::WM_RBUTTONDOWN: Write(frame, "rdown " + Position(client)); break;
    case p::WM_RBUTTONUP: Write(frame, "rup " + Position(client)); break;
    case p::WM_MBUTTONDOWN: Write(frame, "mdown " + Position(client)); break;
    case p::WM_MBUTTONUP: Write(frame, "mup " + Position(client)); break;
    // Wheel messages are handled on their own because their position has to be converted from
    // screen coordinates.
    case p::WM_MOUSEWHEEL: RecordWheel(frame, window, wParam, lParam); break;
    case p::WM_KEYDOWN:
    case p::WM_SYSKEYDOWN: Write(frame, "keydown " + std::to_string(wParam)); break;
    case p::WM_KEYUP:
    case p::WM_SYSKEYUP: Write(frame, "keyup " + std::to_string(wParam)); break;
    case p::WM_CHAR: RecordCharacter(frame, static_cast<wchar_t>(wParam)); break;
    case p::WM_MOUSELEAVE: Write(frame, "leave"); break;
    case p::WM_CLOSE: Write(frame, "close"); break;
    default: break;
  }
  // False lets the message go on to the game.
  return false;
}

void CRecorder::RecordWheel(long frame, p::HWND window, p::WPARAM wParam, p::LPARAM lParam) {
  // The high word is read as signed before dividing. Integer division drops partial turns: -240
  // gives -2 steps, while 60 gives 0 and the message is not written.
  const int steps = static_cast<std::int16_t>(p::HiWord(wParam)) / p::WHEEL_DELTA;
  if (steps == 0) return;
  // The wheel message carries screen coordinates.
  p::POINT client{p::GetXLParam(lParam), p::GetYLParam(lParam)};
  p::GetWindowSystem().ScreenToClient(window, client);
  Write(frame, "wheel " + Position(client) + " " + std::to_string(steps));
}

void CRecorder::RecordCharacter(long frame, wchar_t character) {
  // A line of text cannot start with a blank nor hold a control character: those go by code.
  const bool control = character <= L' ' || (character >= 0x7F && character <= 0x9F);
  if (control) {
    // For example Enter is written as "char 13".
    Write(frame, "char " + std::to_string(static_cast<unsigned long>(character)));
    return;
  }
  if (m_PendingText.empty() || m_PendingFrame != frame) FlushPending();
  m_PendingFrame = frame;
  // Each UTF-16 unit is converted on its own.
  m_PendingText += p::WideToUtf8(std::wstring(1, character));
}

void CRecorder::TakeShot(long frame) {
  const p::video::Frame picture = p::video::LastPresentedFrame();
  if (picture.width == 0 || picture.height == 0) {
    std::fprintf(stderr, "No shot: nothing has been drawn yet.\n");
    return;
  }
  // Shots are numbered from 1, e.g. "run-2.png" for the second, with the reference
  // "reference/run-2.png". Both are relative, so CReplay resolves them against the replay's
  // folder.
  const std::string name = m_Name + "-" + std::to_string(m_Shots + 1) + ".png";
  const std::string reference = "reference/" + name;
  const std::string path = (std::filesystem::path(m_Folder) / reference).string();
  std::error_code ignored;
  // A failure here is ignored and shows up when SavePng fails.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  if (!p::video::SavePng(path, picture)) {
    std::fprintf(stderr, "No shot: the reference picture %s cannot be written.\n", path.c_str());
    return;
  }
  // The count grows only after a successful save, so a failed shot's number is used by the next
  // one.
  ++m_Shots;
  Write(frame, "shot " + name + " " + reference);
  std::fprintf(stderr, "Shot %d at frame %ld: %s\n", m_Shots, frame, path.c_str());
}

// Writes what is held back first, so it appears in the file before this event.
void CRecorder::Write(long frame, const std::string& event) {
  FlushPending();
  WriteLine(frame, event);
}

void CRecorder::WriteLine(long frame, const std::string& event) {
  // A failed write loses the temporary file; Close then says so.
  if (m_File) m_File->Write(std::to_string(frame) + ' ' + event + '\n');
}

void CRecorder::FlushPending() {
  if (!m_PendingMove.empty()) WriteLine(m_PendingFrame, m_PendingMove);
  if (!m_PendingText.empty()) WriteLine(m_PendingFrame, "text " + m_PendingText);
  m_PendingMove.clear();
  m_PendingText.clear();
}

// Returns true when there is no file, whether Open failed or Close already ran. A quit is written
// after any held event; without one, the held event is written on its own.
bool CRecorder::Close(long quitFrame, std::string& error) {
  if (!m_File) return true;
  if (quitFrame > 0) {
    Write(quitFrame, "quit");
  } else {
    FlushPending();
  }
  const bool written = m_File->Commit();
  m_File.reset();
  if (!written) {
    error = "The recording " + m_Path + " could not be written completely";
    return false;
  }
  return true;
}

}  // namespace game
