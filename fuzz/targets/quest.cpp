// The quest description "quest.xml" with its levels, scenes, objects, groups and areas:
// any file loads or is refused, and a loaded quest saved, loaded and saved again gives the
// same bytes.
#include "FuzzSupport.h"
#include "qe/Quest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  tarn::fuzz::ClearWorkFolder();
  tarn::fuzz::WriteFile("quest.xml", data, size);
  qe::CQuest first;
  if (!first.Load(L"quest.xml")) return 0;
  TARN_FUZZ_CHECK(first.Save(L"one.xml"));
  qe::CQuest second;
  TARN_FUZZ_CHECK(second.Load(L"one.xml"));
  TARN_FUZZ_CHECK(second.Save(L"two.xml"));
  TARN_FUZZ_CHECK(tarn::fuzz::ReadFile("one.xml") == tarn::fuzz::ReadFile("two.xml"));
  return 0;
}
