#pragma once
// Calling a global Lua function by dotted name from native code, with typed arguments
// and a typed result. A failure is reported through the host's error report and gives
// the default result; the Lua stack is left as it was found.
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "corvane/Convert.h"
#include "corvane/Host.h"

namespace tarn::lua {

template <class R>
struct CallResult {
  bool succeeded = false;
  bool missing = false;  // no function has the name
  R value{};
};
template <>
struct CallResult<void> {
  bool succeeded = false;
  bool missing = false;
};

// Pushes the value found by walking the dotted name from the globals table (metamethods
// apply, so it must run inside a protected call); false with nothing pushed when a part
// is missing or is not a table or userdata.
bool PushGlobalByPath(lua_State* L, const char* name);
// Whether the dotted name finds a value that is not nil, looked up under a protected call.
bool HasGlobal(corvane::CHost& host, const char* name);

namespace detail {

using PushArgsFn = void (*)(corvane::CHost& host, lua_State* L, const void* args);

enum class CallStatus { Done, Missing, Failed };

// Looks the name up, pushes the arguments and calls, all under one protected call whose
// errors carry a traceback. Done leaves `results` values on the stack above the old top;
// otherwise the stack is restored and the failure reported (a missing function only when
// reportMissing is set).
CallStatus ProtectedCall(corvane::CHost& host, const char* name, PushArgsFn push, const void* args, int count,
                         int results, bool reportMissing);
// Reports a result that does not convert, naming the function, where it is defined, what
// it returned (a Lua type name) and what was wanted.
void ReportUnconvertible(corvane::CHost& host, const char* name, const char* returned, std::string wanted);

template <class A>
void PushArgument(corvane::CHost& host, lua_State* L, const A& value) {
  using namespace corvane::impl;
  int pushed = 1;
  if constexpr (std::is_same_v<A, std::string>) {
    lua_pushlstring(L, value.data(), value.size());
  } else if constexpr (std::is_class_v<A>) {
    if constexpr (std::is_same_v<A, std::wstring>) {
      if (!host.FindClass<std::wstring>()) {
        PushText(host, L, value);
        return;
      }
    }
    pushed = PushCopy<A>(host, L, value, false);
  } else if constexpr (std::is_array_v<A>) {
    pushed = PushValue<const std::remove_extent_t<A>*>(host, L, value);
  } else {
    pushed = PushValue<const A&>(host, L, value);
  }
  if (pushed == 0) lua_pushnil(L);  // keeps later arguments in their positions
}

template <class... A>
void PushArguments(corvane::CHost& host, lua_State* L, const void* args) {
  const auto& tuple = *static_cast<const std::tuple<const A&...>*>(args);
  std::apply([&](const A&... a) { (PushArgument<A>(host, L, a), ...); }, tuple);
}

template <class R>
bool ConvertResult(corvane::CHost& host, lua_State* L, R& out) {
  using namespace corvane::impl;
  int index = lua_gettop(L);
  int type = lua_type(L, index);
  if constexpr (std::is_same_v<R, std::string>) {
    if (type == LUA_TUSERDATA && Param<const std::string&>::Rate(host, L, index, false) < kCostImpossible) {
      out = Param<const std::string&>::Get(Param<const std::string&>::Extract(host, L, index));
      return true;
    }
    if (type != LUA_TSTRING && type != LUA_TNUMBER) return false;
    std::size_t length = 0;
    const char* text = lua_tolstring(L, index, &length);
    out.assign(text, length);
    return true;
  } else if constexpr (std::is_pointer_v<R>) {
    if (type == LUA_TNIL) {
      out = nullptr;
      return true;
    }
    if (Param<R>::Rate(host, L, index, false) >= kCostImpossible) return false;
    out = Param<R>::Get(Param<R>::Extract(host, L, index));
    return true;
  } else {
    if (Param<R>::Rate(host, L, index, true) >= kCostImpossible) return false;
    corvane::impl::TemporariesScope scope(host);
    auto storage = Param<R>::Extract(host, L, index);
    out = Param<R>::Get(storage);
    return true;
  }
}

template <class R, class... A>
CallResult<R> Call(bool reportMissing, corvane::CHost& host, const char* name, const A&... args) {
  static_assert(sizeof...(A) <= 10, "at most ten arguments");
  corvane::CHost::BusyScope busy(host);  // a script may release the host meanwhile
  CallResult<R> result;
  lua_State* L = host.GetLuaState();
  int top = lua_gettop(L);
  std::tuple<const A&...> packed(args...);
  constexpr int kResults = std::is_void_v<R> ? 0 : 1;
  const CallStatus status =
      ProtectedCall(host, name, &PushArguments<A...>, &packed, sizeof...(A), kResults, reportMissing);
  if (status != CallStatus::Done) {
    result.missing = status == CallStatus::Missing;
    return result;
  }
  if constexpr (std::is_void_v<R>) {
    result.succeeded = true;
  } else {
    bool converted = false;
    const char* returned = lua_typename(L, lua_type(L, -1));
    try {
      converted = detail::ConvertResult<R>(host, L, result.value);
    } catch (const std::exception&) {
      converted = false;
    }
    lua_settop(L, top);
    if (!converted) {
      result.value = R{};
      std::string wanted;
      corvane::impl::Param<R>::Describe(host, wanted);
      ReportUnconvertible(host, name, returned, std::move(wanted));
      return result;
    }
    result.succeeded = true;
  }
  lua_settop(L, top);
  return result;
}

}  // namespace detail

template <class R = void, class... A>
CallResult<R> TryCallLuaFunction(corvane::CHost& host, const char* name, const A&... args) {
  return detail::Call<R>(true, host, name, args...);
}

// As TryCallLuaFunction, except that a function that does not exist is not reported: the
// result says so, and the caller words the report (a script hook the script left out).
template <class R = void, class... A>
CallResult<R> TryCallLuaHook(corvane::CHost& host, const char* name, const A&... args) {
  return detail::Call<R>(false, host, name, args...);
}

template <class R = void, class... A>
R CallLuaFunction(corvane::CHost& host, const char* name, const A&... args) {
  if constexpr (std::is_void_v<R>) {
    TryCallLuaFunction<void>(host, name, args...);
  } else {
    return TryCallLuaFunction<R>(host, name, args...).value;
  }
}

}  // namespace tarn::lua
