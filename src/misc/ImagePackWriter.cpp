/*
 * Builds an image pack and a surface table for a game folder on disk. BuildFolderPack walks the
 * folder through FindPictures, reads each picture's size with PictureSize and then its bytes. It
 * passes the results to BuildImagePack and BuildSurfaceTable, which take the pictures in the same
 * sorted order and name them with PackName. Every integer in the pack is a 32-bit little-endian
 * value written by AppendU32.
 */
#include "misc/ImagePackWriter.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "misc/imagelib/ImageLoader.h"
#include "platform/SafeFile.h"
#include "platform/Text.h"

namespace tarn::misc {
namespace {

namespace fs = std::filesystem;

void AppendU32(std::string& out, std::uint64_t value) {
  // A larger value loses its high bits, so BuildImagePack rejects such values before it builds the
  // pack.
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
}

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    // Only ASCII letters are lowered, so the extension tests ignore case: ".PNG" matches ".png".
    return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  });
  return text;
}

// The path relative to the game folder with "\" between its parts.
std::wstring PackName(const fs::path& relative) {
  std::wstring name;
  for (const fs::path& part : relative) {
    if (!name.empty()) name += L'\\';
    name += platform::Utf8ToWide(part.string());
  }
  return name;
}

bool PictureSize(const fs::path& file, bool isGif, int& width, int& height) {
  const std::wstring path = platform::Utf8ToWide(file.string());
  if (!isGif) return imagelib::GetImageSize(path, width, height);
  imagelib::ImageData image;
  if (!imagelib::LoadImageFile(path, 1, image)) return false;
  width = image.width;
  height = image.height;
  return true;
}

std::vector<fs::path> FindPictures(const fs::path& root) {
  std::vector<fs::path> pictures;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    // The path as the game folder names it: a linked picture keeps the link's own name.
    const fs::path relative = entry.path().lexically_relative(root);
    const std::string extension = Lower(entry.path().extension().string());
    // Only the top-level out_img_files folder, where the pack is written, is left out.
    if (entry.is_regular_file() && *relative.begin() != "out_img_files" &&
        (extension == ".png" || extension == ".jpg" || extension == ".gif"))
      pictures.push_back(relative);
  }
  // Sorting fixes the order of the pack and the table, whatever order the directory walk returns.
  std::sort(pictures.begin(), pictures.end());
  return pictures;
}

// Whether the folder's pack holds more than the header of an empty one.
bool PackHoldsPictures(const fs::path& root) {
  std::error_code error;
  const std::uintmax_t size = fs::file_size(root / "out_img_files" / "images.pak", error);
  // An empty pack from BuildImagePack is exactly 8 bytes: its header length and its file count.
  return !error && size > 8;
}

}  // namespace

bool BuildImagePack(const std::vector<PackedFile>& files, std::string& pack) {
  std::string directory;
  std::uint64_t offset = 0;
  for (const PackedFile& file : files) {
    std::string name;
    platform::AppendUtf16Le(name, file.name);
    AppendU32(directory, offset);
    AppendU32(directory, file.bytes.size());
    AppendU32(directory, name.size());
    directory += name;
    offset += file.bytes.size();
  }
  // headerLength counts the count word and the directory, but not itself, and offsets start at 0
  // where the file bytes begin. Example: one 10-byte file named "a" gives a 14-byte entry,
  // headerLength 18 and a 32-byte pack.
  const std::uint64_t headerLength = 4 + directory.size();
  // The check comes before pack.clear(), so a failure leaves pack as it was.
  if (offset > UINT32_MAX || headerLength > UINT32_MAX - 4) return false;
  pack.clear();
  pack.reserve(static_cast<std::size_t>(headerLength + 4 + offset));
  AppendU32(pack, headerLength);
  AppendU32(pack, files.size());
  pack += directory;
  for (const PackedFile& file : files) pack += file.bytes;
  return true;
}

std::string BuildSurfaceTable(const std::vector<SurfaceRecord>& records) {
  std::string table;
  for (const SurfaceRecord& record : records) {
    // Each record is three lines: name, width and height. For example, "a\b.png", 640, 480 give
    // "a\b.png\n640\n480\n", stored in UTF-16LE.
    platform::AppendUtf16Le(table, record.name + L"\n" + std::to_wstring(record.width) + L"\n" +
                                       std::to_wstring(record.height) + L"\n");
  }
  return table;
}

FolderPackResult BuildFolderPack(const std::string& osRoot) {
  FolderPackResult result;
  const fs::path root(osRoot);
  std::error_code error;
  // A missing folder returns the default result: nothing written and every count 0.
  if (!fs::is_directory(root, error)) return result;
  std::vector<PackedFile> packed;
  std::vector<SurfaceRecord> records;
  for (const fs::path& relative : FindPictures(root)) {
    // The table ends each of its lines with a line feed: one inside a path would shift every
    // later record by a line.
    if (relative.string().find('\n') != std::string::npos) {
      result.unlisted.push_back(relative.string());
      continue;
    }
    const bool isGif = Lower(relative.extension().string()) == ".gif";
    int width = 0, height = 0;
    if (!PictureSize(root / relative, isGif, width, height)) {
      result.skipped.push_back(relative.string());
      continue;
    }
    // The record is added before the GIF check, so GIF pictures are listed with their size but not
    // packed.
    records.push_back({PackName(relative), width, height});
    if (isGif) continue;
    std::ifstream in(root / relative, std::ios::binary);
    packed.push_back({PackName(relative), {std::istreambuf_iterator<char>(in), {}}});
  }
  if (records.empty() && PackHoldsPictures(root)) {
    result.keptOldPack = true;
    return result;
  }
  std::string pack;
  if (!BuildImagePack(packed, pack)) return result;
  fs::create_directories(root / "out_img_files", error);
  // Both files are written in full before either replaces its old one: a pack beside the
  // table of another would give its pictures the wrong sizes.
  platform::SafeFile packFile((root / "out_img_files" / "images.pak").string());
  platform::SafeFile tableFile((root / "surfaces.dat").string());
  if (!packFile.Write(pack)) {
    result.unwritten = "out_img_files/images.pak";
  } else if (!tableFile.Write(BuildSurfaceTable(records))) {
    result.unwritten = "surfaces.dat";
  } else {
    result.written = packFile.Commit() && tableFile.Commit();
  }
  // The counts are set only once writing has been tried; the early returns leave them at 0.
  result.packed = packed.size();
  result.listed = records.size();
  return result;
}

}  // namespace tarn::misc
