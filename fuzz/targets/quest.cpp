// The quest description "quest.xml" with its levels, scenes, objects, groups and areas:
// any file loads or is refused; once a loaded quest has been saved, saving it loaded again
// gives the same bytes, and so does the play state of each level (the "lite" form a saved
// game keeps).
#include "FuzzSupport.h"
#include "core/Settings.h"
#include "misc/FileWatcher.h"
#include "misc/XmlElement.h"
#include "misc/XmlWriter.h"
#include "qe/Level.h"
#include "qe/Quest.h"

namespace {

std::string SaveLite(const qe::CLevel& level) {
  tarn::misc::CXmlWriter writer(true);
  {
    tarn::misc::CXmlElement root(writer, "Quest");
    level.Save(root, true);
  }
  TARN_FUZZ_CHECK(writer.SaveToFile(L"lite.xml"));
  return tarn::fuzz::ReadFile("lite.xml");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // As in the game: clips the quest names are read without a thread watching their files.
  static const bool unwatched = (tarn::misc::CFileWatcher::SetWatchingDisabled(true), true);
  (void)unwatched;
  tarn::fuzz::ClearWorkFolder();
  tarn::fuzz::WriteFile("quest.xml", data, size);
  qe::CQuest first;
  if (!first.Load(L"quest.xml")) return 0;
  // The first save writes each number with three decimals when its fraction is not 0, and
  // without any otherwise: -1.9999925 is written "-2.000", and "-2" once read back. After
  // that one save, the numbers are as they are written.
  TARN_FUZZ_CHECK(first.Save(L"one.xml"));
  qe::CQuest second;
  TARN_FUZZ_CHECK(second.Load(L"one.xml"));
  TARN_FUZZ_CHECK(second.Save(L"two.xml"));
  qe::CQuest third;
  TARN_FUZZ_CHECK(third.Load(L"two.xml"));
  TARN_FUZZ_CHECK(third.Save(L"three.xml"));
  TARN_FUZZ_CHECK(tarn::fuzz::ReadFile("two.xml") == tarn::fuzz::ReadFile("three.xml"));

  for (const auto& level : second.GetLevelList()) {
    const std::string lite = SaveLite(*level);
    tarn::core::CSettings tree;
    TARN_FUZZ_CHECK(tree.LoadXml(L"lite.xml"));
    qe::CLevel again;
    again.Load(tree.GetChildRef(L"level", true), true);
    TARN_FUZZ_CHECK(SaveLite(again) == lite);
  }
  return 0;
}
