#include "corvane/Containers.h"

namespace corvane::impl {

int KeepAlivePolicy::AfterCall(CHost&, lua_State* L, ObjectHolder*, bool, int results) {
  if (results != 1 || !ToHolder(L, -1)) return results;
  int source = m_Source == 0 ? lua_upvalueindex(1) : m_Source;
  if (lua_type(L, source) != LUA_TUSERDATA) return results;
  if (source < 0 && source > LUA_REGISTRYINDEX) source = lua_gettop(L) + source + 1;
  PushHolderEnvironment(L, -1);
  lua_pushvalue(L, source);
  lua_rawseti(L, -2, 2);
  lua_pop(L, 1);
  return results;
}

}  // namespace corvane::impl
