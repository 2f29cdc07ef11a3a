#include "qe/LuaThreadManager.h"

#include <cstdio>

#include "core/TimeManager.h"
#include "platform/MessageBox.h"

namespace qe {

CLuaThreadManager& CLuaThreadManager::Instance() {
  static CLuaThreadManager manager;
  return manager;
}

void CLuaThreadManager::SetTimer(const tarn::core::CTimer* timer) {
  m_Timer = timer;
  m_TimerLife = timer ? timer->GetTimeManager().Track(timer) : std::weak_ptr<tarn::core::CTimer>();
}

float CLuaThreadManager::GetElapsedTime() const {
  const tarn::core::CTimer* timer = GetTimer();
  return timer ? timer->GetTime() : 0.0f;
}

void CLuaThreadManager::Update() {
  if (tarn::lua::CLua* lua = m_Lua.Get()) lua->TryCallLuaFunction("ManageThreads");
}

void CLuaThreadManager::Error(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  tarn::platform::ShowMessageBox(message, "Lua Error!", tarn::platform::MB_OK);
}

}  // namespace qe
