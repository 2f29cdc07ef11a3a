#pragma once
// Reads a whole file that anyone may have put in its place: only a plain file is read (a
// folder, a pipe or a device such as /dev/zero is refused at once, never waited on), and only
// up to a limit, so that no file can hold the program up or fill its memory.
#include <cstddef>
#include <string>

namespace tarn::platform {

// An open, close-on-exec descriptor of the plain file at osPath (an operating-system path), for
// reading; -1 when it is none, and `problem` says why in a few words to follow a colon ("it is
// a folder", or the system's reason it cannot be opened).
int OpenPlainFile(const std::string& osPath, std::string& problem);

// The bytes of the plain file at osPath (an operating-system path) when it holds at most
// `limit` bytes. Otherwise false, and `problem` says why ("it is larger than 64 MiB", or as
// OpenPlainFile says).
bool ReadPlainFile(const std::string& osPath, std::size_t limit, std::string& bytes, std::string& problem);

// Reads from the open descriptor into `into` until `size` bytes are read or the file ends
// (a file shortened meanwhile gives what it still holds); `done` is the count read. 0, or the
// errno value of a read that failed.
int ReadUpTo(int fd, void* into, std::size_t size, std::size_t& done);

}  // namespace tarn::platform
