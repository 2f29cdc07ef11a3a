#pragma once
// Where the timers of clip objects come from: the time manager set here, or else the
// application's. Tests and tools that run without an application set their own.
#include "core/Timer.h"

namespace tarn::core {
class CTimeManager;
}

namespace tarn::misc::anim {

void SetTimeManager(core::CTimeManager* manager);
// A new unnamed timer under parent (the time manager's root when null); null when there is
// no time manager.
core::CTimer* NewTimer(core::CTimer* parent = nullptr);

}  // namespace tarn::misc::anim
