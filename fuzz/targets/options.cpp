// The options file "options.xml": any file loads (an unreadable one is set aside), and what
// is saved from it loads again and saves to the same bytes.
#include "FuzzSupport.h"
#include "game/GameOptions.h"

namespace {

std::string LoadAndSave() {
  game::CGameOptions options;
  options.SetSavesFolder(L"saves");
  options.Load();
  TARN_FUZZ_CHECK(options.Save());
  return tarn::fuzz::ReadFile("saves/options.xml");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarn::fuzz::ClearWorkFolder();
  tarn::fuzz::WriteFile("saves/options.xml", data, size);
  const std::string once = LoadAndSave();
  TARN_FUZZ_CHECK(LoadAndSave() == once);
  return 0;
}
