#pragma once
// The native end of the scripts' cooperative threads: the host they run in, the timer
// they wait on, and the per-frame call that lets them resume.
#include <memory>
#include <string>

#include "lua/Lua.h"

namespace tarn::core {
class CTimer;
}

namespace qe {

class CLuaThreadManager {
 public:
  static CLuaThreadManager& Instance();

  void SetLua(tarn::lua::CLua& lua) { m_Lua = lua.GetRef(); }
  void Clear() { m_Lua = tarn::lua::CLuaRef(); }
  // The host, or null when none is set or it is gone.
  tarn::lua::CLua* GetLua() const { return m_Lua.Get(); }
  // The manager only watches the timer: a script may destroy it at any time.
  void SetTimer(const tarn::core::CTimer* timer);
  // The timer, or null when none is set or it was removed.
  const tarn::core::CTimer* GetTimer() const { return m_TimerLife.expired() ? nullptr : m_Timer; }
  // The threads' time in milliseconds; 0 without a timer.
  float GetElapsedTime() const;
  // Calls "ManageThreads" in the host; nothing without one.
  void Update();
  // Reports the message as every script error is: standard error, the "lua" log channel and
  // a box captioned "Lua Error!" while a window is shown.
  void Error(const std::string& message);

 private:
  tarn::lua::CLuaRef m_Lua;
  const tarn::core::CTimer* m_Timer = nullptr;
  // Tells whether m_Timer still exists, even after its memory went to a new timer.
  std::weak_ptr<tarn::core::CTimer> m_TimerLife;
};

#define g_LuaThreadManager (::qe::CLuaThreadManager::Instance())

}  // namespace qe
