#pragma once
// The standard streams of a program started without some of them.
namespace tarn::platform {

// Opens /dev/null as standard input, output and error where the program was started with one of
// them closed. A file or socket the program opens next would otherwise take that number, and what
// is written to the stream would go into it: the log into the single-instance lock, a script's
// print into the connection to the display, and a redirection of standard error would close the
// lock. Called first, before anything is opened.
void OpenMissingStandardStreams();

}  // namespace tarn::platform
