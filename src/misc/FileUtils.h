#pragma once
// File utilities: writing, appending, deleting and checksumming files, joining paths and
// gzip compression. Paths are program paths (backslashes allowed, matched to existing
// names case-insensitively, see platform::ToOsPath). A write that replaces a whole file
// goes through a temporary file renamed over it, so a failure keeps the old file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarn::misc {

// Writes text, creating missing folders. Not wide: UTF-8 with a carriage return before
// every line feed. Wide: UTF-16LE, after the byte-order mark FF FE unless appending.
// False when the file could not be opened, written or closed.
bool WriteFile(std::wstring_view path, std::wstring_view text, bool append, bool wide);
// Writes length bytes, creating missing folders.
bool WriteFile(std::wstring_view path, const char* bytes, std::size_t length, bool append);

// Creates, with all missing levels, the folder that a file path lies in; nothing for a
// bare file name.
void CreateFolderForPath(std::wstring_view path);

// Deletes a file, or a folder with everything in it, for good. Symbolic links are
// removed, never followed. Refuses "", the root, the working folder and its parents.
bool ShDeleteFile(std::wstring_view path);

// folder and relative joined by one backslash, with "." and ".." segments resolved.
std::wstring AppendPath(std::wstring_view folder, std::wstring_view relative);
bool CheckExistPath(std::wstring_view path);

// The CRC-32 of the file's bytes (reflected polynomial 0xEDB88320, start 0, no final
// inversion) as a signed 32-bit value; -1 when the file cannot be read.
std::int32_t CalcFileCRC(std::wstring_view path);
// That CRC-32 carried on over more bytes (start with 0).
std::uint32_t UpdateCRC(std::uint32_t crc, const unsigned char* data, std::size_t size);

// gzip (level 6) of source into destination, and back; the two may be the same file.
// Uncompress copies data that is not gzip unchanged.
bool Compress(std::wstring_view source, std::wstring_view destination);
bool Uncompress(std::wstring_view source, std::wstring_view destination);

}  // namespace tarn::misc
