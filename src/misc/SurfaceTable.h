#pragma once
// The surface table "surfaces.dat": UTF-16LE text without byte-order mark, records of
// three LF-ended lines: the picture's path relative to the game folder, its width and its
// height as decimal text.
#include <functional>
#include <string>
#include <string_view>

namespace tarn::misc {

using SurfaceRecordSinkT = std::function<void(const std::wstring& fullPath, int width, int height)>;

// Reads the table at fileName and hands every record to sink with prefix + its path. A
// missing table gives nothing. A last record without its final LF is dropped, an odd last
// byte ignored, and a record whose size is not a sane picture size is logged and skipped.
void ReadSurfaceTable(std::wstring_view fileName, const std::wstring& prefix,
                      const SurfaceRecordSinkT& sink);

// Parses table bytes already in memory, as ReadSurfaceTable does.
void ParseSurfaceTable(const unsigned char* bytes, std::size_t size, const std::wstring& prefix,
                       const SurfaceRecordSinkT& sink);

}  // namespace tarn::misc
