// Settings XML from memory and from a file: the tree reader accepts or refuses every input
// the same way both ways.
#include "FuzzSupport.h"
#include "core/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarn::core::CSettings memory;
  const bool parsed = memory.ParseXml(reinterpret_cast<const char*>(data), size);
  tarn::fuzz::WriteFile("settings.xml", data, size);
  tarn::core::CSettings file;
  TARN_FUZZ_CHECK(file.LoadXml(L"settings.xml") == parsed);
  return 0;
}
