// Clip definitions "properties\clips.xml": the clip manager reads them, and every clip it
// holds loads as an instance that plays for a few frames.
#include "FuzzSupport.h"
#include "clips/AnimTimers.h"
#include "clips/Clip.h"
#include "clips/ClipManager.h"
#include "core/TimeManager.h"
#include "platform/Clock.h"

namespace {

// Walks the settings tree depth first and plays each Clip element through three 250 ms steps. The
// budget is passed by reference, so it caps plays across the whole recursion.
void PlayClips(const tarn::core::CSettingsGroup& group, tarn::platform::CManualClock& clock,
               tarn::core::CTimeManager& timers, int& budget) {
  for (const auto* child = group.GetFirstChildRef(); child && budget > 0; child = child->GetNextSiblingRef()) {
    if (child->GetId() == L"Clip") {
      --budget;
      tarn::misc::anim::CClip clip;
      clip.Load(*child);
      clip.Play();
      for (int frame = 0; frame < 3; ++frame) {
        clock.Advance(250.0);
        timers.Update();
        clip.Update();
      }
    }
    // Every child is recursed into, Clip or not, so nested Clip elements also play.
    PlayClips(*child, clock, timers, budget);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tarn::misc::anim::CClipManager;
  tarn::fuzz::ClearWorkFolder();
  tarn::fuzz::WriteFile("properties/clips.xml", data, size);
  tarn::platform::CManualClock clock(1000.0);
  tarn::core::CTimeManager timers(clock);
  // The time manager is installed before clips load and cleared at the end, because clock and
  // timers are locals of this call.
  tarn::misc::anim::SetTimeManager(&timers);
  CClipManager::Instance().LoadClips();
  // At most 16 clips play per input.
  int budget = 16;
  PlayClips(CClipManager::Instance().GetClipsRoot(), clock, timers, budget);
  CClipManager::Instance().FindClip("a");
  tarn::misc::anim::SetTimeManager(nullptr);
  return 0;
}
