/*
 * Hands out timers for animated clip objects from a time manager chosen at each call: the one set
 * through SetTimeManager comes first, then the running application's, and otherwise there is none.
 */
#include "clips/AnimTimers.h"

#include "app/Application.h"
#include "core/TimeManager.h"

namespace tarn::misc::anim {
namespace {

core::CTimeManager* g_TimeManager = nullptr;

core::CTimeManager* TimeManager() {
  if (g_TimeManager) return g_TimeManager;
  return core::g_Application ? &core::g_Application->GetTimeManager() : nullptr;
}

}  // namespace

void SetTimeManager(core::CTimeManager* manager) { g_TimeManager = manager; }

core::CTimer* NewTimer(core::CTimer* parent) {
  core::CTimeManager* manager = TimeManager();
  return manager ? manager->AttachTimer(std::wstring(), parent) : nullptr;
}

}  // namespace tarn::misc::anim
