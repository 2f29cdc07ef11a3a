// Achievement files: the input as a profile's progress file ("<GUID>.ach", written back:
// load, save, load, save gives the same bytes) and as the definitions file.
#include "FuzzSupport.h"
#include "game/Achievements.h"

namespace {

const char kDefinitions[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Achievements>"
    "<ach id=\"one\" max_progress=\"1\" score=\"10\" image=\"i\" title=\"t\" description=\"d\"/>"
    "<ach id=\"three\" max_progress=\"3\" show_progress_step=\"1\" score=\"30\" image=\"i\" title=\"t\" "
    "description=\"d\"/>"
    "</Achievements>";

std::string LoadAndSave(const game::CAchievements& owner) {
  game::CProfileAchievements progress(owner);
  progress.Load(L"saves\\guid.ach");
  TARN_FUZZ_CHECK(progress.Save(L"saves\\guid.ach"));
  progress.AddProgress("three", 1);
  progress.GetScore();
  return tarn::fuzz::ReadFile("saves/guid.ach");
}

// The definitions the progress files are read against, loaded once.
const game::CAchievements& Owner() {
  static const game::CAchievements* const owner = [] {
    tarn::fuzz::WriteFile("properties/achievements.xml", kDefinitions);
    auto* loaded = new game::CAchievements();  // lives until the process ends
    loaded->LoadSettings();
    return loaded;
  }();
  return *owner;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const game::CAchievements& owner = Owner();
  tarn::fuzz::ClearWorkFolder();
  tarn::fuzz::WriteFile("saves/guid.ach", data, size);
  const std::string once = LoadAndSave(owner);
  TARN_FUZZ_CHECK(tarn::fuzz::SameLinesAnyOrder(LoadAndSave(owner), once));

  tarn::fuzz::WriteFile("properties/achievements.xml", data, size);
  game::CAchievements definitions;
  definitions.LoadSettings();
  for (const auto& [id, settings] : definitions.GetSettings()) definitions.GetAchievementSettings(id.c_str());
  return 0;
}
