#include "misc/ImagePackWriter.h"

#include <cstdint>

#include "platform/Text.h"

namespace tarn::misc {
namespace {

void AppendU32(std::string& out, std::uint64_t value) {
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>(value >> shift));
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
  const std::uint64_t headerLength = 4 + directory.size();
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
    platform::AppendUtf16Le(table, record.name + L"\n" + std::to_wstring(record.width) + L"\n" +
                                       std::to_wstring(record.height) + L"\n");
  }
  return table;
}

}  // namespace tarn::misc
