#pragma once
// The environment table of an object holder: what the holder keeps alive (the object
// it lives in) and the method closures made for it, so that a method is looked up once
// per object.
extern "C" {
#include <lua.h>
}

namespace corvane::impl {

// Pushes the holder's own environment table, creating it on first use.
void PushHolderEnvironment(lua_State* L, int holderIndex);
// Makes the holder at holderIndex keep the value at valueIndex alive.
void KeepValueAlive(lua_State* L, int holderIndex, int valueIndex);
// Pushes the method closure cached for the key on the top and returns true; otherwise
// returns false (values it pushed may stay: the caller resets the stack).
bool FindCachedMethod(lua_State* L, int holderIndex, int keyIndex);
// Stores the closure on the stack top under the key in the holder's environment; the
// closure stays on the top.
void CacheMethod(lua_State* L, int holderIndex, int keyIndex);
// Gives a holder that calls its methods again a metatable of its own whose __index is
// its environment, so that Lua finds the cached closures without calling into C; names
// not cached there fall back to the class lookup (fallback: the C function that gets the
// environment and the key).
void PromoteHolder(lua_State* L, int holderIndex, lua_CFunction fallback);
// Replaces the environment at index envIndex by the holder it belongs to; false if none.
bool ReplaceByHolder(lua_State* L, int envIndex);

}  // namespace corvane::impl
