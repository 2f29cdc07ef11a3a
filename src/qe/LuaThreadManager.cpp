/*
 * Keeps one instance holding the scripts' host and a watched timer, and forwards the per-frame
 * update and error reports.
 */
#include "qe/LuaThreadManager.h"

#include "core/TimeManager.h"
#include "lua/ErrorSink.h"

namespace qe {

CLuaThreadManager& CLuaThreadManager::Instance() {
  static CLuaThreadManager manager;
  return manager;
}

void CLuaThreadManager::SetTimer(const tarn::core::CTimer* timer) {
  m_Timer = timer;
  // The weak pointer lets GetTimer notice a removed timer; a null timer clears both.
  m_TimerLife = timer ? timer->GetTimeManager().Track(timer) : std::weak_ptr<tarn::core::CTimer>();
}

float CLuaThreadManager::GetElapsedTime() const {
  const tarn::core::CTimer* timer = GetTimer();
  return timer ? timer->GetTime() : 0.0f;
}

void CLuaThreadManager::Update() {
  if (tarn::lua::CLua* lua = m_Lua.Get()) lua->TryCallLuaFunction("ManageThreads");
}

void CLuaThreadManager::Error(const std::string& message) { tarn::lua::ReportScriptError(message); }

}  // namespace qe
