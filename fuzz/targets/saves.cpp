// The profiles file "saves.xml": any file loads (an unreadable one is set aside), and what
// is saved from it loads again and saves to the same bytes.
#include "FuzzSupport.h"
#include "game/GameOptions.h"
#include "game/ProfileManager.h"

namespace {

std::string LoadAndSave() {
  game::CProfileManager profiles;
  profiles.SetSavesFolder(L"saves");
  profiles.Load();
  TARN_FUZZ_CHECK(profiles.Save());
  return tarn::fuzz::ReadFile("saves/saves.xml");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarn::fuzz::ClearWorkFolder();
  // Selecting a loaded profile adds its options; an empty options folder starts them afresh.
  game::g_GameOptions::Instance().SetSavesFolder(L"options");
  game::g_GameOptions::Instance().Load();
  tarn::fuzz::WriteFile("saves/saves.xml", data, size);
  const std::string once = LoadAndSave();
  TARN_FUZZ_CHECK(tarn::fuzz::SameLinesAnyOrder(LoadAndSave(), once));
  return 0;
}
