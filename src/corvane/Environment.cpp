/*
 * Keeps state for each holder in its userdata's environment table, marked with a private key so
 * that a table set elsewhere is not taken for one. That table holds one kept-alive parent value
 * and the method closures cached by name. PromoteHolder then gives the holder its own copy of the
 * metatable whose __index is that table, so cached methods resolve without a C call. Misses fall
 * to the environment's metatable, whose fallback uses ReplaceByHolder to put the holder back in
 * the environment's place.
 */
#include "corvane/Environment.h"

namespace corvane::impl {

namespace {

// Keys of the library's own entries; scripts cannot make these light userdata.
char g_MarkerKey;
char g_ParentKey;
char g_HolderKey;
char g_FallbackKey;

// Pseudo-indices such as LUA_REGISTRYINDEX lie below the range and are kept; with 5 values on the
// stack, -1 becomes 5.
int Absolute(lua_State* L, int index) {
  return index < 0 && index > LUA_REGISTRYINDEX ? lua_gettop(L) + index + 1 : index;
}

bool IsOwnEnvironment(lua_State* L, int index) {
  if (!lua_istable(L, index)) return false;
  int table = Absolute(L, index);
  lua_pushlightuserdata(L, &g_MarkerKey);
  lua_rawget(L, table);
  bool own = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  return own;
}

void PushFallbackMetatable(lua_State* L, lua_CFunction fallback) {
  lua_pushlightuserdata(L, &g_FallbackKey);
  lua_rawget(L, LUA_REGISTRYINDEX);
  // The first fallback passed is the one kept in the registry; later calls reuse that table
  // whatever function they pass.
  if (lua_istable(L, -1)) return;
  lua_pop(L, 1);
  lua_createtable(L, 0, 1);
  lua_pushliteral(L, "__index");
  lua_pushcfunction(L, fallback);
  lua_rawset(L, -3);
  lua_pushlightuserdata(L, &g_FallbackKey);
  lua_pushvalue(L, -2);
  lua_rawset(L, LUA_REGISTRYINDEX);
}

}  // namespace

void PushHolderEnvironment(lua_State* L, int holderIndex) {
  holderIndex = Absolute(L, holderIndex);
  lua_getfenv(L, holderIndex);
  if (IsOwnEnvironment(L, -1)) return;
  lua_pop(L, 1);
  lua_createtable(L, 0, 2);
  lua_pushlightuserdata(L, &g_MarkerKey);
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  lua_pushvalue(L, -1);
  lua_setfenv(L, holderIndex);
}

void KeepValueAlive(lua_State* L, int holderIndex, int valueIndex) {
  holderIndex = Absolute(L, holderIndex);
  valueIndex = Absolute(L, valueIndex);
  PushHolderEnvironment(L, holderIndex);
  // There is one slot per holder, so a second call replaces the value kept before.
  lua_pushlightuserdata(L, &g_ParentKey);
  lua_pushvalue(L, valueIndex);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

bool FindCachedMethod(lua_State* L, int holderIndex, int keyIndex) {
  lua_getfenv(L, holderIndex);
  if (!lua_istable(L, -1)) return false;
  lua_pushlightuserdata(L, &g_MarkerKey);
  lua_rawget(L, -2);
  if (!lua_toboolean(L, -1)) return false;
  lua_pushvalue(L, keyIndex);
  lua_rawget(L, -3);
  // On a hit the environment, the marker and the closure stay pushed, with the closure on top for
  // the caller to return; on a miss one or two values are left, which callers drop by resetting
  // the top.
  return lua_type(L, -1) == LUA_TFUNCTION;
}

void CacheMethod(lua_State* L, int holderIndex, int keyIndex) {
  holderIndex = Absolute(L, holderIndex);
  keyIndex = Absolute(L, keyIndex);
  PushHolderEnvironment(L, holderIndex);
  lua_pushvalue(L, keyIndex);
  // Index -3 is the value that was on top on entry (the closure to cache), now below the
  // environment and the key.
  lua_pushvalue(L, -3);
  lua_rawset(L, -3);
  lua_pop(L, 1);
}

void PromoteHolder(lua_State* L, int holderIndex, lua_CFunction fallback) {
  holderIndex = Absolute(L, holderIndex);
  int top = lua_gettop(L);
  lua_getfenv(L, holderIndex);
  int environment = lua_gettop(L);
  if (!IsOwnEnvironment(L, environment) || !lua_getmetatable(L, holderIndex)) {
    lua_settop(L, top);
    return;
  }
  int shared = lua_gettop(L);
  lua_pushliteral(L, "__index");
  lua_rawget(L, shared);
  // A table as __index means this holder already has its own copy.
  bool promoted = lua_istable(L, -1);
  lua_pop(L, 1);
  if (promoted) {
    lua_settop(L, top);
    return;
  }
  // A copy of the class metatable (the same metamethod values, so that comparisons
  // between objects still find equal metamethods) whose __index is the environment.
  lua_createtable(L, 0, 8);
  int own = lua_gettop(L);
  lua_pushnil(L);
  while (lua_next(L, shared) != 0) {
    // The key is duplicated below the value so that rawset takes the pair and leaves the key for
    // lua_next.
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, own);
  }
  lua_pushliteral(L, "__index");
  lua_pushvalue(L, environment);
  lua_rawset(L, own);
  lua_pushlightuserdata(L, &g_HolderKey);
  lua_pushvalue(L, holderIndex);
  // This back reference lets the fallback, which Lua calls with the environment as its table, find
  // the holder again.
  lua_rawset(L, environment);
  PushFallbackMetatable(L, fallback);
  lua_setmetatable(L, environment);
  lua_setmetatable(L, holderIndex);
  lua_settop(L, top);
}

bool ReplaceByHolder(lua_State* L, int envIndex) {
  if (!lua_istable(L, envIndex)) return false;
  lua_pushlightuserdata(L, &g_HolderKey);
  lua_rawget(L, envIndex);
  if (lua_type(L, -1) != LUA_TUSERDATA) {
    lua_pop(L, 1);
    return false;
  }
  lua_replace(L, envIndex);
  return true;
}

}  // namespace corvane::impl
