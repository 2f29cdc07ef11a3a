// The global functions that every binding host sets in its Lua state.
#include <string>

#include "corvane/Convert.h"
#include "corvane/Dispatch.h"
#include "corvane/Environment.h"
#include "corvane/Host.h"

extern "C" {
#include <lauxlib.h>
}

namespace corvane::impl {

namespace {

// Must equal the tag Host.cpp writes into class tables with their full name.
const char* const kTag = "__CORVANE_LUANAMESPACEDESCRIPTIONTAG";

// Returns its first argument unchanged. Without a flag an object holder becomes const, and with a
// flag its truth decides; the mark is on the holder, so every script reference to that holder sees
// it. A value that is not a holder is returned as it is, and no argument gives nil.
int ConstBody(CHost&, lua_State* L) {
  int count = lua_gettop(L);
  if (count == 0) {
    lua_pushnil(L);
    return 1;
  }
  if (ObjectHolder* holder = ToHolder(L, 1)) {
    holder->isConst = count < 2 ? 1 : lua_toboolean(L, 2) ? 1 : 0;
  }
  lua_settop(L, 1);
  return 1;
}

enum class TypeText { Script, Extended, Rtti };

// Describes the last argument, not the first: __get_type(a, b) answers for b. In the Extended
// form, a const object that the script owns gives "<name> const owned".
int TypeBody(lua_State* L, TypeText kind) {
  int count = lua_gettop(L);
  if (count == 0) {
    lua_pushliteral(L, "nil");
    return 1;
  }
  int type = lua_type(L, count);
  if (type == LUA_TLIGHTUSERDATA) {
    lua_pushliteral(L, "raw pointer");
    return 1;
  }
  ObjectHolder* holder = ToHolder(L, count);
  if (!holder) {
    lua_pushstring(L, lua_typename(L, type));
    return 1;
  }
  std::string text = kind == TypeText::Rtti ? holder->cls->GetRttiName() : holder->cls->GetFullName();
  if (kind == TypeText::Extended) {
    if (holder->isConst) text += " const";
    if (holder->owned) text += " owned";
  }
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

// The target class name: a string or number, or the tag of a class table.
bool TargetName(lua_State* L, std::string& name) {
  int type = lua_type(L, 2);
  if (type == LUA_TSTRING || type == LUA_TNUMBER) {
    // lua_tostring turns a number argument into a string in place on the stack, so 5 is looked up
    // as the name "5".
    name = lua_tostring(L, 2);
    return true;
  }
  if (type == LUA_TTABLE) {
    // A raw read: a table without the tag, or with a tag that is not a string, gives false.
    lua_pushstring(L, kTag);
    lua_rawget(L, 2);
    bool found = lua_type(L, -1) == LUA_TSTRING;
    if (found) name = lua_tostring(L, -1);
    lua_pop(L, 1);
    return found;
  }
  return false;
}

// The result shares the source's life cell: it is the same object seen as another class.
int PushCastResult(CHost& host, lua_State* L, GenericClass* target, void* object, bool isConst, bool counted,
                   LifeCell* life) {
  if (!object) {
    lua_pushnil(L);
    return 1;
  }
  // If NewHolder gives null, nothing is pushed and the call returns no results.
  ObjectHolder* holder = NewHolder(host, L, target);
  if (!holder) return 0;
  holder->object = object;
  holder->isConst = isConst;
  // A reference is taken only when the target class is counted, and it is recorded so that the
  // result's Finalize releases it.
  if (counted && target->IsCounted()) {
    target->AddRef(object);
    holder->counted = 1;
  }
  // A source without a life cell lets the target's own life marking decide.
  ShareLife(holder, life ? life : target->LifeOf(object));
  // The source holder may be what keeps the object (a script-owned object, or one that
  // lives inside another): the result keeps the source alive.
  KeepValueAlive(L, -1, 1);
  return 1;
}

int CastBody(CHost& host, lua_State* L) {
  // The source must be an object holder at argument 1 with a second argument present; each Error
  // is followed by a return in case an override returns.
  ObjectHolder* source = lua_gettop(L) >= 2 ? ToHolder(L, 1) : nullptr;
  if (!source) {
    host.Error("LuaCast: missings parameters");
    return 0;
  }
  std::string name;
  if (!TargetName(L, name)) {
    host.Error("LuaCast: can't retreive target type name");
    return 0;
  }
  // An unknown class name is an error here, whereas __cast_unsafe returns nil.
  GenericClass* target = host.FindClassByName(name);
  if (!target) {
    host.Error("LuaCast: can't target generic class for %s", name.c_str());
    return 0;
  }
  if (IsGone(source)) {
    host.Error("LuaCast: the %s object was destroyed", source->cls->GetFullName().c_str());
    return 0;
  }
  // A cast that finds no route gives null, which PushCastResult turns into nil.
  void* object = source->cls->SafeCast(host, source->object, target);
  return PushCastResult(host, L, target, object, source->isConst, true, source->life);
}

int CastUnsafeBody(CHost& host, lua_State* L) {
  ObjectHolder* source = lua_gettop(L) >= 2 ? ToHolder(L, 1) : nullptr;
  // A light userdata is accepted as a source only so that it can be reported below with the class
  // name.
  bool raw = lua_gettop(L) >= 2 && lua_type(L, 1) == LUA_TLIGHTUSERDATA;
  if (!source && !raw) {
    host.Error("LuaCastUnsafe: missings parameters");
    return 0;
  }
  std::string name;
  if (!TargetName(L, name)) {
    host.Error("LuaCastUnsafe: can't retreive target type name");
    return 0;
  }
  GenericClass* target = host.FindClassByName(name);
  // The class is checked before the raw pointer case, so a raw pointer with an unknown name gives
  // nil, not an error.
  if (!target) {
    lua_pushnil(L);
    return 1;
  }
  // A script can never prove what a raw pointer or an unrelated class points at, and a
  // wrong guess reads memory as another type: only casts the safe cast allows are made.
  if (raw) {
    host.Error("LuaCastUnsafe: a raw pointer can't be taken for an object of %s", name.c_str());
    return 0;
  }
  if (IsGone(source)) {
    host.Error("LuaCastUnsafe: the %s object was destroyed", source->cls->GetFullName().c_str());
    return 0;
  }
  void* object = source->cls->SafeCast(host, source->object, target);
  return PushCastResult(host, L, target, object, source->isConst, true, source->life);
}

int GetRttiType(lua_State* L) {
  return Guarded(L, [](CHost&, lua_State* L) { return TypeBody(L, TypeText::Rtti); });
}
int GetType(lua_State* L) {
  return Guarded(L, [](CHost&, lua_State* L) { return TypeBody(L, TypeText::Script); });
}
int GetTypeEx(lua_State* L) {
  return Guarded(L, [](CHost&, lua_State* L) { return TypeBody(L, TypeText::Extended); });
}
int CastUnsafe(lua_State* L) { return Guarded(L, &CastUnsafeBody); }
int Const(lua_State* L) { return Guarded(L, &ConstBody); }
int Cast(lua_State* L) { return Guarded(L, &CastBody); }

}  // namespace

const Doc kHostGlobalsDocs[] = {
    {"__get_type", "(value) → string: the full class name of an object (\"tarn.gui.CWidget\"), "
                   "\"raw pointer\" for a light userdata, else Lua's type name; \"nil\" without a value"},
    {"__get_typeex", "(value) → string: as __get_type, with \" const\" behind an object given out as "
                     "const and then \" owned\" behind one that the script owns"},
    {"__get_rtti_type", "(value) → string: as __get_type, with the native type of the class's "
                        "description in place of the class name"},
    {"__cast", "(object, class table or full class name) → the same object seen as that class "
               "(a base to a derived class, a holder to what it holds, ...), nil when it is not one"},
    {"__cast_unsafe", "(object, class table or full class name) → as __cast, but nil when no class "
                      "has the name"},
    {"__const", "(object [, flag]) → the object: marks it const (flag false: no longer const), so "
                "that only [const] methods can be called on it"},
    {"___CORVANE_HOST_PTR", "the binding library's own: the host of this Lua state; leave it alone"},
    {"__CORVANE_LUAOPERATORCLOSURESSTORAGE",
     "the binding library's own: the metatables of the objects by class; leave it alone"},
};

DocSpan HostGlobalsDocs() { return Docs(kHostGlobalsDocs); }

void SetHostGlobals(CHost&, lua_State* L) {
  static const luaL_Reg kFunctions[] = {
      {"__get_rtti_type", &GetRttiType}, {"__get_type", &GetType}, {"__get_typeex", &GetTypeEx},
      {"__cast_unsafe", &CastUnsafe},    {"__const", &Const},      {"__cast", &Cast}};
  // rawset into the globals overwrites any value a script already set under these names.
  for (const luaL_Reg& entry : kFunctions) {
    lua_pushstring(L, entry.name);
    lua_pushcfunction(L, entry.func);
    lua_rawset(L, LUA_GLOBALSINDEX);
  }
}

}  // namespace corvane::impl
