#include "game/EffectClock.h"

#include "app/Application.h"
#include "platform/Clock.h"

namespace game {
namespace {
const tarn::platform::IClock* g_Clock = nullptr;
}

float EffectNow() {
  if (g_Clock) return static_cast<float>(g_Clock->Milliseconds());
  if (tarn::core::g_Application) return tarn::core::g_Application->GetTimeManager().GetTime();
  return 0.0f;
}

void SetEffectClock(const tarn::platform::IClock* clock) { g_Clock = clock; }

}  // namespace game
