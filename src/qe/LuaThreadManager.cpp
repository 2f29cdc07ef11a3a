#include "qe/LuaThreadManager.h"

#include <cstdio>

#include "core/Timer.h"
#include "platform/MessageBox.h"

namespace qe {

CLuaThreadManager& CLuaThreadManager::Instance() {
  static CLuaThreadManager manager;
  return manager;
}

float CLuaThreadManager::GetElapsedTime() const { return m_Timer ? m_Timer->GetTime() : 0.0f; }

void CLuaThreadManager::Update() {
  if (tarn::lua::CLua* lua = m_Lua.Get()) lua->TryCallLuaFunction("ManageThreads");
}

void CLuaThreadManager::Error(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  tarn::platform::ShowMessageBox(message, "Lua Error!", tarn::platform::MB_OK);
}

}  // namespace qe
