#include "platform/Termination.h"

#include <signal.h>

#include <SDL.h>

namespace tarn::platform {
namespace {

volatile sig_atomic_t g_Signal = 0;

// A second signal, while the first is still being handled, ends the process at once.
void NoteSignal(int number) {
  if (g_Signal != 0) {
    signal(number, SIG_DFL);
    raise(number);
    return;
  }
  g_Signal = number;
}

}  // namespace

void InstallTerminationSignals() {
  // SDL would turn the signals into a quit event, which the game treats as a close request
  // that its scripts may refuse.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = &NoteSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // The terminal the game was started from closes, or the session ends: the game ends as cleanly,
  // unless it was started to outlive its terminal (nohup).
  struct sigaction hangup {};
  if (sigaction(SIGHUP, nullptr, &hangup) == 0 && hangup.sa_handler != SIG_IGN) sigaction(SIGHUP, &action, nullptr);
  // A reader of the log or the output that goes away (game 2>&1 | head) must not end the game:
  // the write fails instead, and the game goes on without those lines.
  signal(SIGPIPE, SIG_IGN);
}

int TerminationSignal() { return g_Signal; }

}  // namespace tarn::platform
