#pragma once
// A script host with the engine published into it; errors are recorded, not shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/EngineApi.h"
#include "corvane/Types.h"
#include "lua/Lua.h"

extern "C" {
#include <lua.h>
}

namespace tarn::bindings::test {

class ScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lua::CLua::SetErrorObserver([this](const std::string& text) { errors.push_back(Message(text)); });
    host = std::make_unique<lua::CLua>(L"bindings_test", false);
    BindEngineApi(*host);
  }
  void TearDown() override {
    host.reset();
    lua::CLua::SetErrorObserver(nullptr);
  }
  // Runs a chunk; true when it ran without any reported error.
  bool Run(const std::string& code) {
    errors.clear();
    return host->Run(code) && errors.empty();
  }
  // The value of an expression as Lua's tostring gives it, or "error: ..." text.
  std::string Eval(const std::string& expression) {
    errors.clear();
    lua_State* L = host->GetLuaState();
    if (!host->Run("__result = tostring((" + expression + "))") || !errors.empty()) {
      return "error: " + (errors.empty() ? std::string() : errors.back());
    }
    lua_getglobal(L, "__result");
    std::string result = lua_tostring(L, -1);
    lua_pop(L, 1);
    return result;
  }
  // The native object behind the value of an expression (null when it is no object).
  const void* ObjectOf(const std::string& expression) {
    lua_State* L = host->GetLuaState();
    if (!host->Run("__object = " + expression)) return nullptr;
    lua_getglobal(L, "__object");
    const auto* holder = static_cast<const corvane::impl::ObjectHolder*>(lua_touserdata(L, -1));
    const void* object = holder && holder->magic == corvane::impl::kHolderMagic ? holder->object : nullptr;
    lua_pop(L, 1);
    return object;
  }
  std::string LastError() const { return errors.empty() ? std::string() : errors.back(); }
  // An error report without the position of the test's chunk ([string "..."]:LINE: ) and
  // without the traceback, which the script host adds to every report from a running script.
  static std::string Message(const std::string& text) {
    std::string message = text.substr(0, text.find("\nstack traceback:"));
    const std::size_t end = message.rfind("\"]:");
    if (message.compare(0, 9, "[string \"") == 0 && end != std::string::npos) {
      const std::size_t colon = message.find(": ", end + 3);
      if (colon != std::string::npos) message.erase(0, colon + 2);
    }
    return message;
  }

  std::unique_ptr<lua::CLua> host;
  std::vector<std::string> errors;
};

}  // namespace tarn::bindings::test
