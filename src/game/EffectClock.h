#pragma once
// The clock of the game's GUI effects: the application's time manager clock (float ms),
// or a clock set by hand so that effects can be stepped without waiting.
namespace tarn::platform {
class IClock;
}

namespace game {

// Milliseconds of the effect clock; 0 without an application and without a set clock.
float EffectNow();
// Replaces the application's clock for effects; null goes back to the application's.
void SetEffectClock(const tarn::platform::IClock* clock);

}  // namespace game
