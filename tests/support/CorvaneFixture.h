#pragma once
// A Lua state with a binding host that records its errors instead of raising them, the
// way the engine's script host reports and goes on.
#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "corvane/Corvane.h"

extern "C" {
#include <lauxlib.h>
#include <lualib.h>
}

namespace corvane::test {

class RecordingHost : public CHost {
 public:
  using CHost::CHost;
  void Error(const char* format, ...) override {
    char buffer[65536];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    errors.push_back(buffer);
  }
  std::vector<std::string> errors;
};

class LuaFixture : public ::testing::Test {
 protected:
  LuaFixture() : L(luaL_newstate()) {
    luaL_openlibs(L);
    host = std::make_unique<RecordingHost>(L);
  }
  ~LuaFixture() override {
    lua_close(L);
    host.reset();
  }

  // Runs a chunk; returns the Lua error text, or "" on success.
  std::string Run(const std::string& code) {
    int top = lua_gettop(L);
    std::string result;
    if (luaL_dostring(L, code.c_str()) != 0) {
      result = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(error)";
    }
    lua_settop(L, top);
    return result;
  }
  // Evaluates an expression to a string ("nil" for nil).
  std::string Eval(const std::string& expression) {
    int top = lua_gettop(L);
    std::string result;
    if (luaL_dostring(L, ("return tostring((" + expression + "))").c_str()) != 0) {
      result = "error: " + std::string(lua_isstring(L, -1) ? lua_tostring(L, -1) : "?");
    } else {
      result = lua_tostring(L, -1);
    }
    lua_settop(L, top);
    return result;
  }
  std::string LastError() const { return host->errors.empty() ? std::string() : host->errors.back(); }
  void Collect() { lua_gc(L, LUA_GCCOLLECT, 0); }

  lua_State* L;
  std::unique_ptr<RecordingHost> host;
};

}  // namespace corvane::test
