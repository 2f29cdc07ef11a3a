// The image pack "images.pak": any file opens or is refused, and every file the input's
// own directory names maps in full inside the pack.
#include "FuzzSupport.h"
#include "misc/FilePak.h"

#include <vector>

namespace {

// The names a pack's directory holds, read as the format lays them out; reading stops at
// the first entry that does not fit.
std::vector<std::wstring> DirectoryNames(const std::uint8_t* data, std::size_t size) {
  const auto u32 = [&](std::size_t at) {
    return std::uint32_t(data[at]) | std::uint32_t(data[at + 1]) << 8 | std::uint32_t(data[at + 2]) << 16 |
           std::uint32_t(data[at + 3]) << 24;
  };
  std::vector<std::wstring> names;
  if (size < 8) return names;
  std::size_t at = 8;
  for (std::uint32_t n = u32(4); n > 0 && names.size() < 64 && at + 12 <= size; --n) {
    const std::size_t length = u32(at + 8);
    at += 12;
    if (length > (size - at) / 2) break;
    std::wstring name;
    for (std::size_t i = 0; i < length; ++i) name += wchar_t(data[at + 2 * i] | data[at + 2 * i + 1] << 8);
    names.push_back(name);
    at += 2 * length;
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tarn::misc::CFilePak;
  tarn::fuzz::WriteFile("images.pak", data, size);
  CFilePak pak;
  pak.Open(L"images.pak");
  if (!pak.IsOpen()) return 0;
  const std::wstring prefix = tarn::misc::CurrentDirectoryPrefix();
  for (const std::wstring& name : DirectoryNames(data, size)) {
    CFilePak::FileView view;
    if (!pak.GetFile(prefix + name, view)) continue;
    TARN_FUZZ_CHECK(view.GetSize() <= size);
    unsigned sum = 0;
    for (std::size_t i = 0; i < view.GetSize(); ++i) sum += view.GetData()[i];
    (void)sum;
  }
  return 0;
}
