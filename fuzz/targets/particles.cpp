// Particle templates "properties\particle.xml": every template read makes a system that
// emits and moves its particles for a while within its own bounds.
#include "FuzzSupport.h"
#include "core/Settings.h"
#include "core/TimeManager.h"
#include "graphics/ParticleSystem.h"
#include "platform/Clock.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tarn::graphics::CParticleSystem;
  tarn::fuzz::ClearWorkFolder();
  tarn::fuzz::WriteFile("properties/particle.xml", data, size);
  tarn::core::CSettings root;
  // The run stops here when the particle file is refused.
  if (!tarn::graphics::LoadParticles(root, false)) return 0;
  tarn::platform::CManualClock clock;
  tarn::core::CTimeManager timers(clock);
  int made = 0;
  for (const auto* group = root.GetFirstChildRef(); group; group = group->GetNextSiblingRef()) {
    // made counts systems across all groups, so at most eight are built in all. Once it reaches 8
    // the inner loop of every later group ends at once.
    for (const auto* element = group->GetFirstChildRef(); element && made < 8; element = element->GetNextSiblingRef()) {
      // made is incremented before naming, so every timer name is unique, "p1" to "p8".
      CParticleSystem system(timers.AttachTimer(L"p" + std::to_wstring(++made), nullptr));
      system.Load(*element);
      system.SetLocation(10.0f, 20.0f);
      system.Advance(0.5f, 0.1f);
      for (int frame = 0; frame < 3; ++frame) {
        // The manual clock is stepped before the timers update, so each of the three frames sees
        // 40 ms pass.
        clock.Advance(40.0);
        timers.Update();
        system.Update();
      }
      TARN_FUZZ_CHECK(system.GetParticles().size() <= static_cast<std::size_t>(CParticleSystem::MaxStoreSize));
    }
  }
  return 0;
}
