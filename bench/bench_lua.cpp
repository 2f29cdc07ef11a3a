// Cost of calls from Lua into bound native code against the same calls written by hand
// with the plain Lua C interface.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "corvane/Corvane.h"

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

namespace {

constexpr int kCalls = 1000000;

struct Accumulator {
  double Add(double a, double b) {
    total += a + b;
    return total;
  }
  double total = 0;
};

int Pick(int value) { return value + 1; }
int Pick(const char* text) { return text ? 1 : 0; }
int Pick(Accumulator& a) { return static_cast<int>(a.total); }

// The hand-written forms.
int HandAdd(lua_State* L) {
  auto* object = static_cast<Accumulator*>(lua_touserdata(L, 1));
  lua_pushnumber(L, object->Add(luaL_checknumber(L, 2), luaL_checknumber(L, 3)));
  return 1;
}
int HandPick(lua_State* L) {
  lua_pushnumber(L, Pick(static_cast<int>(luaL_checknumber(L, 1))));
  return 1;
}

// Runs a preloaded loop and returns nanoseconds per call.
double TimeOnce(lua_State* L, const char* loop) {
  if (luaL_loadstring(L, loop) != 0) {
    std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
    return 0;
  }
  lua_pushinteger(L, kCalls);
  auto start = std::chrono::steady_clock::now();
  if (lua_pcall(L, 1, 0, 0) != 0) {
    std::fprintf(stderr, "%s\n", lua_tostring(L, -1));
    lua_pop(L, 1);
    return 0;
  }
  auto elapsed = std::chrono::steady_clock::now() - start;
  return std::chrono::duration<double, std::nano>(elapsed).count() / kCalls;
}

// The fastest of several runs, which is the least disturbed by the rest of the machine.
double Time(lua_State* L, const char* loop) {
  double best = 0;
  for (int run = 0; run < 5; ++run) {
    double ns = TimeOnce(L, loop);
    if (run == 0 || ns < best) best = ns;
  }
  return best;
}

}  // namespace

int main() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  auto owner = std::make_unique<corvane::CHost>(L);
  corvane::CHost& host = *owner;
  {
    auto* ns = corvane::MakeNamespace("");
    ns->AddClass(&(new corvane::impl::CustomClass<Accumulator>("Accumulator"))
                      ->Constructor<>()
                      .Method("Add", &Accumulator::Add));
    ns->AddFunction(corvane::MakeFunction("Pick", static_cast<int (*)(int)>(&Pick)));
    ns->AddFunction(corvane::MakeFunction("Pick", static_cast<int (*)(const char*)>(&Pick)));
    ns->AddFunction(corvane::MakeFunction("Pick", static_cast<int (*)(Accumulator&)>(&Pick)));
    host.RegisterNamespace(ns);

    Accumulator hand;
    auto** slot = static_cast<Accumulator**>(lua_newuserdata(L, sizeof(Accumulator*)));
    *slot = &hand;
    lua_pop(L, 1);
    // A full userdata holding the object itself, with an __index table of C functions.
    new (lua_newuserdata(L, sizeof(Accumulator))) Accumulator();
    lua_newtable(L);
    lua_newtable(L);
    lua_pushcfunction(L, &HandAdd);
    lua_setfield(L, -2, "Add");
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    lua_setglobal(L, "hand");
    lua_pushcfunction(L, &HandPick);
    lua_setglobal(L, "HandPick");
    luaL_dostring(L, "bound = Accumulator()");

    // Warm up, then measure each form in the same run.
    Time(L, "local n = ... for i = 1, n / 10 do bound.Add(i, 2) hand:Add(i, 2) Pick(i) HandPick(i) end");
    double boundMethod = Time(L, "local n, o = ..., bound for i = 1, n do o.Add(i, 2) end");
    double handMethod = Time(L, "local n, o = ..., hand for i = 1, n do o:Add(i, 2) end");
    double boundFunction = Time(L, "local n, f = ..., Pick for i = 1, n do f(i) end");
    double handFunction = Time(L, "local n, f = ..., HandPick for i = 1, n do f(i) end");
    // A new object per call: construction, first look-up and collection included.
    double temporary = Time(L, "local n, A = ..., Accumulator for i = 1, n do A().Add(i, 2) end");

    std::printf("figure bound_method_call %.1f ns\n", boundMethod);
    std::printf("figure hand_method_call %.1f ns\n", handMethod);
    std::printf("figure bound_overloaded_call %.1f ns\n", boundFunction);
    std::printf("figure hand_function_call %.1f ns\n", handFunction);
    std::printf("figure bound_temporary_object_call %.1f ns\n", temporary);
    std::printf("ratio bound_method_call %.2f\n", handMethod > 0 ? boundMethod / handMethod : 0.0);
    std::printf("ratio bound_overloaded_call %.2f\n", handFunction > 0 ? boundFunction / handFunction : 0.0);
  }
  lua_close(L);
  owner.reset();
  return 0;
}
