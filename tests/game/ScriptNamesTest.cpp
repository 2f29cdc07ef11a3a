// Every name the host "main" publishes after the game's start-up registration (engine, game,
// quest engine), compared with the table in data/main_host_names.txt. The quest engine's
// own table "qe" has a check of its own and is left out here.
//
// One line per name, "<kind> <dotted name>", kinds: table (a namespace or scope), class,
// constructor (the class table can be called), constant, function, method, member and
// operator; methods, members and operators are written "<class>:<name>". A class table
// also holds its bases' constants; only its own are listed.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "app/Application.h"
#include "bindings/EngineApi.h"
#include "corvane/Host.h"
#include "game/GameApi.h"
#include "lua/Lua.h"
#include "qe/QuestEngineApi.h"

extern "C" {
#include <lua.h>
}

namespace game {
namespace {

using NameSet = std::set<std::string>;
constexpr char kClassTag[] = "__CORVANE_LUANAMESPACEDESCRIPTIONTAG";

NameSet GlobalNames(lua_State* L) {
  NameSet names;
  lua_pushnil(L);
  while (lua_next(L, LUA_GLOBALSINDEX)) {
    if (lua_type(L, -2) == LUA_TSTRING) names.insert(lua_tostring(L, -2));
    lua_pop(L, 1);
  }
  return names;
}

// The class a table describes, or null for a plain table (the table on the stack top).
corvane::impl::GenericClass* ClassOfTable(corvane::CHost& host, lua_State* L) {
  lua_getfield(L, -1, kClassTag);
  corvane::impl::GenericClass* cls = lua_isstring(L, -1) ? host.FindClassByName(lua_tostring(L, -1)) : nullptr;
  lua_pop(L, 1);
  return cls;
}

void AddClassNames(const corvane::impl::GenericClass& cls, const std::string& name, NameSet& out) {
  if (cls.HasConstructors()) out.insert("constructor " + name);
  for (const auto& method : cls.GetMethods()) out.insert("method " + name + ":" + method.first);
  for (const auto& member : cls.GetMembers()) out.insert("member " + name + ":" + member.first);
  for (int code = 0; code < corvane::impl::OperatorCount; ++code) {
    if (cls.FindOperator(code)) out.insert(std::string("operator ") + name + ":" + corvane::impl::MetamethodName(code));
  }
}

// Lists the table on the stack top, published under name, and everything inside it.
void ListTable(corvane::CHost& host, lua_State* L, const std::string& name, NameSet& out) {
  const corvane::impl::GenericClass* cls = ClassOfTable(host, L);
  out.insert((cls ? "class " : "table ") + name);
  if (cls) AddClassNames(*cls, name, out);
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    const std::string key = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : "<not a string>";
    const std::string full = name + "." + key;
    if (key == kClassTag) {
    } else if (lua_istable(L, -1)) {
      ListTable(host, L, full, out);
    } else if (lua_isfunction(L, -1)) {
      out.insert("function " + full);
    } else if (!cls || cls->GetConstants().count(key)) {
      out.insert("constant " + full);
    }
    lua_pop(L, 1);
  }
}

NameSet PublishedNames(tarn::lua::CLua& host, const NameSet& baseGlobals) {
  NameSet out;
  lua_State* L = host.GetLuaState();
  for (const std::string& global : GlobalNames(L)) {
    // The binding library's own storage, and the quest engine's table, are not listed.
    if (baseGlobals.count(global) || global == "qe" || global.rfind("__CORVANE", 0) == 0) continue;
    lua_getglobal(L, global.c_str());
    if (lua_istable(L, -1)) {
      ListTable(host, L, global, out);
    } else {
      out.insert((lua_isfunction(L, -1) ? "function " : "constant ") + global);
    }
    lua_pop(L, 1);
  }
  return out;
}

NameSet ExpectedNames() {
  std::ifstream in(std::string(TARN_TEST_DATA) + "/main_host_names.txt");
  NameSet names;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line[0] != '#') names.insert(line);
  }
  return names;
}

std::string Difference(const NameSet& a, const NameSet& b) {
  std::string text;
  for (const std::string& name : a) {
    if (!b.count(name)) text += "  " + name + "\n";
  }
  return text;
}

TEST(ScriptNames, TheMainHostPublishesExactlyTheTableOfNames) {
  tarn::core::CApplication application;  // what g_Application publishes
  const NameSet baseGlobals = GlobalNames(tarn::lua::CLua(L"", false).GetLuaState());
  tarn::lua::CLua host(L"main", false);
  tarn::bindings::BindEngineApi(host);
  BindGameApi(host);
  qe::BindQuestEngineApi(host);

  const NameSet expected = ExpectedNames();
  ASSERT_FALSE(expected.empty()) << "no table of names";
  const NameSet published = PublishedNames(host, baseGlobals);
  EXPECT_EQ(Difference(expected, published), "") << "expected but not published";
  EXPECT_EQ(Difference(published, expected), "") << "published but not expected";
  lua_getglobal(host.GetLuaState(), "qe");
  EXPECT_TRUE(lua_istable(host.GetLuaState(), -1)) << "the quest engine's table is there, beside the listed ones";
  lua_pop(host.GetLuaState(), 1);
}

}  // namespace
}  // namespace game
