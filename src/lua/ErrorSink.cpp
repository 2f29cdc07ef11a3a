#include "lua/ErrorSink.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_set>

#include "core/LogClient.h"
#include "core/LogLevel.h"
#include "core/SubSystemLogClient.h"
#include "platform/MessageBox.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace tarn::lua {
namespace {

constexpr int kMaxTracebackLines = 20;
constexpr const char* kTracebackHeader = "stack traceback:";

ScriptErrorObserver& Observer() {
  static ScriptErrorObserver observer;
  return observer;
}

bool IsLuaFrame(const lua_Debug& frame) { return std::strcmp(frame.what, "C") != 0 && frame.currentline > 0; }

// The level of the innermost Lua function running in L, from level `from` on; -1 when none.
int InnermostLuaLevel(lua_State* L, int from) {
  lua_Debug frame;
  for (int level = from; lua_getstack(L, level, &frame); ++level) {
    lua_getinfo(L, "Sl", &frame);
    if (IsLuaFrame(frame)) return level;
  }
  return -1;
}

void AddFrame(lua_State* L, luaL_Buffer& buffer, const lua_Debug& frame) {
  if (frame.currentline > 0)
    lua_pushfstring(L, "\n\t%s:%d:", frame.short_src, frame.currentline);
  else
    lua_pushfstring(L, "\n\t%s:", frame.short_src);
  luaL_addvalue(&buffer);
  if (frame.name && *frame.name)
    lua_pushfstring(L, " in function '%s'", frame.name);
  else if (*frame.what == 'm')
    lua_pushliteral(L, " in main chunk");
  else if (*frame.what == 't')
    lua_pushliteral(L, " (tail call)");
  else
    lua_pushfstring(L, " in function <%s:%d>", frame.short_src, frame.linedefined);
  luaL_addvalue(&buffer);
}

// Pushes the traceback of L from level on, or an empty text when no frame is worth a line.
// Unnamed native frames are the engine's own ways into Lua and are left out. Only Lua's
// functions build the text, so an error raised meanwhile leaves nothing behind.
void PushTraceback(lua_State* L, int level) {
  luaL_Buffer buffer;
  luaL_buffinit(L, &buffer);
  int lines = 0;
  lua_Debug frame;
  for (; lua_getstack(L, level, &frame); ++level) {
    lua_getinfo(L, "Sln", &frame);
    if (*frame.what == 'C' && !frame.name) continue;
    if (lines == 0) luaL_addstring(&buffer, kTracebackHeader);
    if (++lines > kMaxTracebackLines) {
      luaL_addstring(&buffer, "\n\t...");
      break;
    }
    AddFrame(L, buffer, frame);
  }
  luaL_pushresult(&buffer);
}

int TracebackBody(lua_State* L) {
  const int level = static_cast<int>(lua_tointeger(L, 1));
  lua_settop(L, 0);
  PushTraceback(L, level + 1);  // past this function's own frame
  return 1;
}

// The traceback of L from level on, built under a protected call.
std::string Traceback(lua_State* L, int level) {
  if (!lua_checkstack(L, 4)) return std::string();
  lua_pushcfunction(L, &TracebackBody);
  lua_pushinteger(L, level);
  std::string text;
  if (lua_pcall(L, 1, 1, 0) == 0 && lua_type(L, -1) == LUA_TSTRING) text = lua_tostring(L, -1);
  lua_pop(L, 1);
  return text;
}

// Whether the same text was reported before. A hook that fails on every frame or every click
// fails with the same text and traceback each time: it is reported the first time only. At
// most kRemembered texts are kept, so a program that keeps failing in new ways costs no more.
bool ReportedBefore(const std::string& text) {
  constexpr std::size_t kRemembered = 4096;
  static std::mutex mutex;
  static std::unordered_set<std::size_t> reported;
  const std::lock_guard<std::mutex> lock(mutex);
  const std::size_t key = std::hash<std::string>()(text);
  if (reported.count(key)) return true;
  if (reported.size() < kRemembered) reported.insert(key);
  return false;
}

}  // namespace

void ReportScriptError(std::string_view raw) {
  std::string text(raw);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  if (ReportedBefore(text)) {
    if (const ScriptErrorObserver observer = Observer()) observer(text);
    return;
  }
  core::GetLogClient().ShowOnStderr(core::LogLevel::Error, text);
  GetLog().LogString(core::LogLevel::Error, text);
  platform::ShowMessageDialog(text, "Lua Error!", platform::MB_OK);
  if (const ScriptErrorObserver observer = Observer()) observer(text);
}

void SetScriptErrorObserver(ScriptErrorObserver observer) { Observer() = std::move(observer); }

int AddTraceback(lua_State* L) {
  const int type = lua_type(L, 1);
  if (type != LUA_TSTRING && type != LUA_TNUMBER) return 1;
  std::size_t length = 0;
  const char* message = lua_tolstring(L, 1, &length);
  if (std::strstr(message, kTracebackHeader)) return 1;
  PushTraceback(L, 1);
  if (lua_objlen(L, -1) == 0) {
    lua_pop(L, 1);
    return 1;
  }
  lua_pushliteral(L, "\n");
  lua_insert(L, -2);
  lua_concat(L, 3);
  return 1;
}

std::string ScriptPosition(lua_State* L) {
  if (!L) return std::string();
  const int level = InnermostLuaLevel(L, 0);
  if (level < 0) return std::string();
  lua_Debug frame;
  lua_getstack(L, level, &frame);
  lua_getinfo(L, "Sl", &frame);
  return std::string(frame.short_src) + ":" + std::to_string(frame.currentline);
}

std::string WithScriptPosition(lua_State* L, std::string_view text) {
  const int level = L ? InnermostLuaLevel(L, 0) : -1;
  if (level < 0) return std::string(text);
  std::string result = ScriptPosition(L) + ": ";
  result.append(text);
  while (!result.empty() && result.back() == '\n') result.pop_back();
  const std::string traceback = Traceback(L, level);
  if (!traceback.empty()) result += "\n" + traceback;
  return result;
}

}  // namespace tarn::lua
