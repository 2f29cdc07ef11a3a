#pragma once
// Overload resolution and the C functions that Lua calls (internal to the library).
#include <string>
#include <vector>

#include "corvane/GenericClass.h"
#include "corvane/Host.h"

namespace corvane::impl {

// Runs body with the state's host; a C++ exception becomes a Lua error raised once the
// body's frame is gone.
using Body = int (*)(CHost& host, lua_State* L);
int Guarded(lua_State* L, Body body);

// An extraction that cannot go on; the call is stopped and the text reported.
class ExtractFailure : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An object argument whose object has gone (the text names the argument and its class).
class GoneArgument : public ExtractFailure {
 public:
  using ExtractFailure::ExtractFailure;
};

// Runs one chosen overload inside a temporaries scope with its policy hooks.
int RunOverload(CHost& host, lua_State* L, Callable& callable, int first, ObjectHolder* self,
                ObjectHolder* origin);

int DispatchFunction(CHost& host, lua_State* L, const std::vector<Callable*>& overloads);
int DispatchMethod(CHost& host, lua_State* L, GenericClass& cls, ObjectHolder* self,
                   ObjectHolder* origin, const std::string& name,
                   const std::vector<Callable*>& overloads);
int DispatchConstructor(CHost& host, lua_State* L, GenericClass& cls,
                        const std::vector<Callable*>& constructors);

// Applies the shared metatable of the holder's class to the userdata on the stack top.
bool ApplyMetatable(CHost& host, lua_State* L, GenericClass* cls);

// C functions of class tables and global function closures.
int ConstructorCall(lua_State* L);
int GlobalFunctionDispatcher(lua_State* L);

}  // namespace corvane::impl
