#pragma once
// What the controls take from the running engine: the timers that drive their fades and the
// playing of their sounds. Tests and tools without an application set their own.
#include <functional>
#include <string>

#include "core/Timer.h"

namespace tarn::core {
class CTimeManager;
}

namespace tarn::gui {

// Fade timers come from this time manager, or else from the application's (null: the
// application's).
void SetControlTimeManager(core::CTimeManager* manager);
// A new unnamed timer under the root timer; null when there is no time manager.
core::CTimer* NewControlTimer();

// Plays a sound id with every setting of the sound type (balance, volume, priority, repeat,
// speed); an empty id plays nothing.
void PlayControlSound(const std::wstring& id);
// Receives the sound ids in place of the audio manager (empty: the audio manager).
using SoundSinkT = std::function<void(const std::wstring&)>;
void SetControlSoundSink(SoundSinkT sink);

}  // namespace tarn::gui
