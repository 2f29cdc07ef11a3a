// Every name that scripts find under "qe", listed from a host registered as the game
// registers it and compared with the table kept in data/qe_names.txt: a missing or an
// unexpected name fails.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>

#include "bindings/EngineApi.h"
#include "corvane/Host.h"
#include "game/GameApi.h"
#include "lua/Lua.h"
#include "qe/QuestEngineApi.h"
#include "qe/minigames/MiniGamesApi.h"

extern "C" {
#include <lua.h>
}

namespace qe {
namespace {

using NamesT = std::set<std::string>;

constexpr const char* kClassTag = "__CORVANE_LUANAMESPACEDESCRIPTIONTAG";

// The class description behind the table at the top of the stack, or null for a plain table.
corvane::impl::GenericClass* ClassOfTable(tarn::lua::CLua& host, lua_State* L) {
  lua_pushstring(L, kClassTag);
  lua_rawget(L, -2);
  corvane::impl::GenericClass* cls =
      lua_isstring(L, -1) ? host.FindClassByName(lua_tostring(L, -1)) : nullptr;
  lua_pop(L, 1);
  return cls;
}

void ListClass(const corvane::impl::GenericClass& cls, const std::string& name, NamesT& names) {
  names.insert("class " + name);
  if (cls.HasConstructors()) names.insert("constructor " + name);
  for (const auto& entry : cls.GetMethods()) names.insert("method " + name + ":" + entry.first);
  for (const auto& entry : cls.GetMembers()) names.insert("property " + name + "." + entry.first);
  for (const auto& entry : cls.GetConstants()) names.insert("constant " + name + "." + entry.first);
}

// Walks the table at the top of the stack, named name.
void ListTable(tarn::lua::CLua& host, lua_State* L, const std::string& name, NamesT& names) {
  const corvane::impl::GenericClass* cls = ClassOfTable(host, L);
  if (cls) {
    ListClass(*cls, name, names);
  } else {
    names.insert("scope " + name);
  }
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    const std::string key = lua_type(L, -2) == LUA_TSTRING ? lua_tostring(L, -2) : "?";
    const std::string full = name + "." + key;
    if (lua_istable(L, -1)) {
      ListTable(host, L, full, names);
    } else if (lua_isfunction(L, -1)) {
      names.insert("function " + full);
    } else if (!cls && key != kClassTag) {
      names.insert("constant " + full);  // class constants come from the description
    }
    lua_pop(L, 1);
  }
}

NamesT PublishedNames(tarn::lua::CLua& host, const char* table) {
  NamesT names;
  lua_State* L = host.GetLuaState();
  lua_getglobal(L, table);
  if (lua_istable(L, -1)) ListTable(host, L, table, names);
  lua_pop(L, 1);
  return names;
}

NamesT ExpectedNames() {
  NamesT names;
  std::ifstream in(std::string(TARN_TEST_DATA) + "/qe_names.txt");
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') names.insert(line);
  return names;
}

std::string Difference(const NamesT& a, const NamesT& b) {
  std::string text;
  for (const std::string& name : a)
    if (!b.count(name)) text += "  " + name + "\n";
  return text;
}

void ExpectTheTable(tarn::lua::CLua& host) {
  const NamesT expected = ExpectedNames();
  ASSERT_FALSE(expected.empty()) << "the table of names is missing";
  const NamesT published = PublishedNames(host, "qe");
  EXPECT_EQ(Difference(expected, published), "") << "missing names";
  EXPECT_EQ(Difference(published, expected), "") << "unexpected names";
}

TEST(PublishedNames, TheMainHostAfterTheGamesRegistrationHasTheWholeTable) {
  tarn::lua::CLua host(L"main", false);
  tarn::bindings::BindEngineApi(host);
  game::BindGameApi(host);
  BindQuestEngineApi(host);
  ExpectTheTable(host);
}

TEST(PublishedNames, ALevelHostPreparedAsStartLevelDoesHasTheWholeTable) {
  tarn::lua::CLua host(L"names_level", false);
  tarn::bindings::BindEngineApi(host);
  BindQuestEngineApi(host);
  tminigames::BindMiniGamesApi(host);
  ExpectTheTable(host);
}

}  // namespace
}  // namespace qe
