#pragma once
// Termination requests from outside the game: SIGTERM, SIGINT and SIGHUP, and the loss of the display.
namespace tarn::platform {

// From now on SIGTERM, SIGINT and SIGHUP only note the request; the main loop ends the game on it.
// SIGPIPE is ignored. Called before the window system starts, so that it does not take the signals
// for itself.
void InstallTerminationSignals();

// The signal that asked the program to end (once noted it stays), or 0.
int TerminationSignal();

}  // namespace tarn::platform
