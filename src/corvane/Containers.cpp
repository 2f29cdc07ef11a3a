#include "corvane/Containers.h"

namespace corvane::impl {

void KeepAlivePolicy::BeforeCall(CHost&, lua_State* L, ObjectHolder*, bool) {
  if (m_Source >= 1 && m_Source <= lua_gettop(L) && !ToHolder(L, m_Source)) {
    RaiseError("argument " + std::to_string(m_Source) + " must be an object: the result refers to it");
  }
}

int KeepAlivePolicy::AfterCall(CHost&, lua_State* L, ObjectHolder*, bool, int results) {
  if (results != 1 || !ToHolder(L, -1)) return results;
  int source = m_Source == 0 ? lua_upvalueindex(1) : m_Source;
  if (lua_type(L, source) != LUA_TUSERDATA) return results;
  KeepValueAlive(L, -1, source);
  return results;
}

}  // namespace corvane::impl
