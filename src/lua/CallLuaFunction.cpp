#include "lua/CallLuaFunction.h"

#include <cstring>
#include <exception>
#include <string_view>

#include "lua/ErrorSink.h"

extern "C" {
#include <lauxlib.h>
}

namespace tarn::lua {

namespace {

struct CallContext {
  corvane::CHost* host;
  const char* name;
  detail::PushArgsFn push;
  const void* args;
  int count;
  int results;
  bool found;
};

// Pushes the arguments; a C++ exception becomes an error message on the stack (false),
// so that no C++ object is alive when the caller raises it.
bool PushArgumentsCaught(lua_State* L, CallContext& context) {
  try {
    context.push(*context.host, L, context.args);
    return true;
  } catch (const std::exception& e) {
    lua_pushstring(L, e.what());
  } catch (...) {
    lua_pushliteral(L, "CallLuaFunction: unknown native exception");
  }
  return false;
}

int ProtectedBody(lua_State* L) {
  auto* context = static_cast<CallContext*>(lua_touserdata(L, 1));
  lua_pop(L, 1);
  if (!PushGlobalByPath(L, context->name)) {
    context->found = false;
    return 0;
  }
  context->found = true;
  if (!lua_checkstack(L, context->count + 8)) return luaL_error(L, "CallLuaFunction: stack overflow");
  if (!PushArgumentsCaught(L, *context)) return lua_error(L);
  lua_call(L, context->count, context->results);
  return context->results;
}

}  // namespace

bool PushGlobalByPath(lua_State* L, const char* name) {
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  const char* rest = name;
  for (const char* dot = std::strchr(rest, '.'); dot; dot = std::strchr(rest, '.')) {
    char part[256];
    std::size_t length = std::min<std::size_t>(static_cast<std::size_t>(dot - rest), sizeof(part) - 1);
    std::memcpy(part, rest, length);
    part[length] = '\0';
    lua_getfield(L, -1, part);
    lua_remove(L, -2);
    int type = lua_type(L, -1);
    if (type != LUA_TTABLE && type != LUA_TUSERDATA) {
      lua_pop(L, 1);
      return false;
    }
    rest = dot + 1;
  }
  lua_getfield(L, -1, rest);
  lua_remove(L, -2);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    return false;
  }
  return true;
}

namespace {

int HasGlobalBody(lua_State* L) {
  const char* name = static_cast<const char*>(lua_touserdata(L, 1));
  lua_pushboolean(L, PushGlobalByPath(L, name));
  return 1;
}

}  // namespace

bool HasGlobal(corvane::CHost& host, const char* name) {
  lua_State* L = host.GetLuaState();
  const int top = lua_gettop(L);
  lua_pushcfunction(L, &HasGlobalBody);
  lua_pushlightuserdata(L, const_cast<char*>(name));
  const corvane::CallingThreadScope calling;
  const bool found = lua_pcall(L, 1, 1, 0) == 0 && lua_toboolean(L, -1);
  lua_settop(L, top);
  return found;
}

namespace detail {

namespace {

// Pushes "file:line" of the Lua function that the dotted name finds, or nothing.
int DefinedAtBody(lua_State* L) {
  const char* name = static_cast<const char*>(lua_touserdata(L, 1));
  lua_settop(L, 0);
  if (!PushGlobalByPath(L, name) || !lua_isfunction(L, -1)) return 0;
  lua_Debug info;
  lua_getinfo(L, ">S", &info);
  if (info.linedefined <= 0) return 0;  // a C function
  lua_pushfstring(L, "%s:%d", info.short_src, info.linedefined);
  return 1;
}

// Where the script function of that name is defined, for an error that names it from outside.
std::string DefinedAt(corvane::CHost& host, const char* name) {
  lua_State* L = host.GetLuaState();
  const int top = lua_gettop(L);
  std::string where;
  lua_pushcfunction(L, &DefinedAtBody);
  lua_pushlightuserdata(L, const_cast<char*>(name));
  if (lua_pcall(L, 1, 1, 0) == 0 && lua_type(L, -1) == LUA_TSTRING) where = lua_tostring(L, -1);
  lua_settop(L, top);
  return where;
}

// Whether the message begins with the place Lua gives an error raised on a script line
// ("scripts/main.lua:16: ...", "[string \"...\"]:1: ...").
bool SaysItsPlace(std::string_view message) {
  for (std::size_t colon = message.find(':'); colon != std::string_view::npos; colon = message.find(':', colon + 1)) {
    std::size_t end = colon + 1;
    while (end < message.size() && message[end] >= '0' && message[end] <= '9') ++end;
    if (end > colon + 1 && end < message.size() && message[end] == ':') return true;
  }
  return false;
}

// An error that no Lua line says the place of (calling what is not a function, an error value
// that is not a text) is told with the function that native code called. A traceback of the
// scripts that made the native call may follow: the naming goes before it.
std::string NamingTheCall(corvane::CHost& host, const char* name, const std::string& text) {
  const std::size_t traceback = text.find("\nstack traceback:");
  const std::size_t headEnd = traceback == std::string::npos ? text.size() : traceback;
  const std::string_view head(text.data(), headEnd);
  if (SaysItsPlace(head.substr(0, head.find('\n')))) return text;
  const std::string where = DefinedAt(host, name);
  return text.substr(0, headEnd) + " (calling " + name + (where.empty() ? "" : ", " + where) + ")" +
         text.substr(headEnd);
}

}  // namespace

CallStatus ProtectedCall(corvane::CHost& host, const char* name, PushArgsFn push, const void* args, int count,
                         int results, bool reportMissing) {
  lua_State* L = host.GetLuaState();
  const ScriptCallScope call;
  if (call.TooDeep()) {
    host.Error("CallLuaFunction: %s: %s is not called", ScriptCallScope::kTooDeep, name);
    return CallStatus::Failed;
  }
  int top = lua_gettop(L);
  CallContext context{&host, name, push, args, count, results, false};
  lua_pushcfunction(L, &AddTraceback);
  lua_pushcfunction(L, &ProtectedBody);
  lua_pushlightuserdata(L, &context);
  int status = 0;
  {
    const corvane::CallingThreadScope calling;
    status = lua_pcall(L, 1, LUA_MULTRET, top + 1);
  }
  if (status != 0) {
    std::string text = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER
                           ? std::string(lua_tostring(L, -1))
                           : std::string("(error object is not a string)");
    lua_settop(L, top);
    host.ReportRaised(NamingTheCall(host, name, text));
    return CallStatus::Failed;
  }
  lua_remove(L, top + 1);  // the handler
  if (!context.found) {
    lua_settop(L, top);
    if (reportMissing) host.ReportMissingFunction(name);
    return CallStatus::Missing;
  }
  lua_settop(L, top + results);
  return CallStatus::Done;
}

void ReportUnconvertible(corvane::CHost& host, const char* name, const char* returned, std::string wanted) {
  // A result is a copy: "const" of its parameter-style name says nothing here.
  if (wanted.rfind("const ", 0) == 0) wanted.erase(0, 6);
  const std::string where = DefinedAt(host, name);
  host.Error("CallLuaFunction: return value can't be converted to desired type. %s%s%s%s returned %s, not %s.", name,
             where.empty() ? "" : " (", where.c_str(), where.empty() ? "" : ")", returned, wanted.c_str());
}

}  // namespace detail
}  // namespace tarn::lua
