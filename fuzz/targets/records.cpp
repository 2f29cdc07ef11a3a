// The record table "records.xml": any file loads (an unreadable one is set aside), and what
// is saved from it loads again and saves to the same bytes.
#include "FuzzSupport.h"
#include "game/RecordTable.h"

namespace {

std::string LoadAndSave() {
  game::CRecordTable records;
  records.SetSavesFolder(L"saves");
  records.Load();
  TARN_FUZZ_CHECK(records.Save());
  return tarn::fuzz::ReadFile("saves/records.xml");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarn::fuzz::ClearWorkFolder();
  tarn::fuzz::WriteFile("saves/records.xml", data, size);
  const std::string once = LoadAndSave();
  TARN_FUZZ_CHECK(LoadAndSave() == once);
  return 0;
}
