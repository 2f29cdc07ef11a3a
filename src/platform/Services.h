#pragma once
// The services a run of the program uses, chosen in one place at start-up: the window system,
// the clock, the audio output and whether presented pictures are kept. A run on a display has
// an SDL window, the steady clock and the audio device; a headless run has the headless window
// system (its message queue fed by hand), a stepped clock and the null audio output, which
// mixes in the stepped clock's time, and keeps its pictures for screenshots.
#include "platform/Clock.h"

namespace tarn::platform {

struct ServiceChoice {
  // An SDL window on the display; otherwise the headless window system.
  bool window = true;
  // A clock that moves only when stepped, one frame period per frame, so that a run repeats
  // exactly; otherwise the steady clock.
  bool steppedClock = false;
  // The audio device when one opens; otherwise the null output, which mixes and discards in
  // real time, or in the time of a stepped clock (TARN_AUDIO_OUTPUT=null asks for it too).
  bool audioDevice = true;
  // Every presented picture is copied, for screenshots and the checks of a replay.
  bool keepFrames = false;

  static ServiceChoice Headless() { return {false, true, false, true}; }
};

// Installs the chosen services; false, with nothing installed, when a window is asked for and
// no display can be opened. Install them before anything reads the clock: objects keep the
// clock they were built with.
bool InstallServices(const ServiceChoice& choice);
// The stepped clock while one is installed, else null; the frame pacer steps it.
CManualClock* GetSteppedClock();
// Puts the default services back (the headless window system, the steady clock, the audio
// device, no kept pictures) and ends what SDL keeps for the process: the last call of a program.
void EndServices();

}  // namespace tarn::platform
