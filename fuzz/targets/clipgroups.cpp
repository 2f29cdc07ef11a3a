// The clip groups "clips/groups.xml" over two clip definitions "clips/{A}.xml" and
// "clips/{B}.xml": the clip manager arranges the definitions in the groups the input lays
// out; each definition is found by its clip id however the groups go, and loads as a clip.
#include "FuzzSupport.h"
#include "clips/Clip.h"
#include "clips/ClipManager.h"
#include "core/Settings.h"
#include "misc/FileWatcher.h"

namespace {

void SetUp() {
  tarn::misc::CFileWatcher::SetWatchingDisabled(true);
  tarn::fuzz::WriteFile("clips/{A}.xml",
                        "<?xml version=\"1.0\"?><Clip id=\"clip_a\" w=\"10\" h=\"10\">"
                        "<image id=\"i\" vis=\"true\" p=\"1 2\"><kp t=\"0\"/><kp t=\"100\" a=\"1\"/></image></Clip>");
  tarn::fuzz::WriteFile("clips/{B}.xml",
                        "<?xml version=\"1.0\"?><Clip id=\"clip_b\"><clip id=\"n\" vis=\"true\" clip_id=\"clip_a\"/>"
                        "</Clip>");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tarn::misc::anim::CClipManager;
  static const bool ready = (SetUp(), true);
  (void)ready;
  tarn::fuzz::WriteFile("clips/groups.xml", data, size);
  CClipManager& clips = CClipManager::Instance();
  clips.LoadClips();
  for (const char* id : {"clip_a", "clip_b"}) {
    TARN_FUZZ_CHECK(clips.FindClip(id).GetValue(L"id") == std::wstring(id, id + 6));
    tarn::misc::anim::CClip clip;
    clip.Load(id);
  }
  return 0;
}
