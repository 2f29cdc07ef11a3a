#include "lua/Lua.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "lua/ErrorSink.h"
#include "misc/FileWatcher.h"
#include "platform/Path.h"
#include "platform/Text.h"

extern "C" {
#include <lauxlib.h>
#include <lfs.h>
#include <lualib.h>
}

namespace tarn::lua {

namespace {

constexpr unsigned kWatchInterval = 1000;

// The host of each id: the first one made while the id had none. The entry goes with any host
// of its id, so it never names a host that is gone.
std::unordered_map<std::wstring, CLua*>& Registry() {
  static std::unordered_map<std::wstring, CLua*> registry;
  return registry;
}

// os.setlocale, but for the numbers and the character classes: the engine and Lua itself read
// and write numbers in the "C" form, and a comma for the decimal point would go into every file
// written afterwards. A change of those is refused as Lua refuses any locale it cannot set (nil);
// dates, collation and money follow what the script asks, and every query is answered.
int SetLocaleButNumbers(lua_State* state) {
  const char* category = luaL_optstring(state, 2, "all");
  if (!lua_isnoneornil(state, 1) &&
      (std::strcmp(category, "all") == 0 || std::strcmp(category, "numeric") == 0 ||
       std::strcmp(category, "ctype") == 0)) {
    lua_pushnil(state);
    return 1;
  }
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_insert(state, 1);
  lua_call(state, lua_gettop(state) - 1, 1);
  return 1;
}

// A standard file function whose first argument, a path, is taken as the engine takes the game's
// paths: with backslashes, and in another case than the names on disk, as content written on
// Windows has them. Other arguments, and a first one that is no string, go as they are.
int WithGamePath(lua_State* state) {
  if (lua_type(state, 1) == LUA_TSTRING) {
    std::size_t length = 0;
    const char* path = lua_tolstring(state, 1, &length);
    const std::string resolved = platform::ToOsPath(std::string_view(path, length));
    lua_pushlstring(state, resolved.data(), resolved.size());
    lua_replace(state, 1);
  }
  lua_pushvalue(state, lua_upvalueindex(1));
  lua_insert(state, 1);
  lua_call(state, lua_gettop(state) - 1, LUA_MULTRET);
  return lua_gettop(state);
}

// Wraps the function `name` of the table on top of the stack (or of the globals, with no table).
void WrapWithGamePath(lua_State* state, const char* name, bool global) {
  if (global) {
    lua_getglobal(state, name);
  } else {
    lua_getfield(state, -1, name);
  }
  if (!lua_isfunction(state, -1)) {
    lua_pop(state, 1);
    return;
  }
  lua_pushcclosure(state, &WithGamePath, 1);
  if (global) {
    lua_setglobal(state, name);
  } else {
    lua_setfield(state, -2, name);
  }
}

}  // namespace

CLua::CLua(const std::wstring& id, bool watchFiles)
    : CLua(id, watchFiles ? std::make_shared<misc::CFileWatcher>(true, kWatchInterval)
                          : std::shared_ptr<misc::CFileWatcher>()) {}

CLua::CLua(const std::wstring& id, std::shared_ptr<misc::CFileWatcher> watcher)
    : corvane::CHost(luaL_newstate()), m_Id(id), m_Watcher(std::move(watcher)),
      m_Self(std::make_shared<CLua*>(this)) {
  m_State = GetLuaState();
  Open();
  if (!m_Id.empty()) Registry().emplace(m_Id, this);
}

void CLua::Open() {
  luaL_openlibs(m_State);
  // The library opener leaves its table on the stack; a call drops it.
  lua_pushcfunction(m_State, &luaopen_lfs);
  if (lua_pcall(m_State, 0, 0, 0) != 0) lua_pop(m_State, 1);
  lua_getglobal(m_State, "os");
  if (lua_istable(m_State, -1)) {
    lua_getfield(m_State, -1, "setlocale");
    lua_pushcclosure(m_State, &SetLocaleButNumbers, 1);
    lua_setfield(m_State, -2, "setlocale");
  }
  lua_settop(m_State, 0);
  WrapWithGamePath(m_State, "dofile", true);
  WrapWithGamePath(m_State, "loadfile", true);
  lua_getglobal(m_State, "io");
  if (lua_istable(m_State, -1)) {
    WrapWithGamePath(m_State, "open", false);
    WrapWithGamePath(m_State, "lines", false);
  }
  lua_settop(m_State, 0);
}

CLua::~CLua() {
  *m_Self = nullptr;
  if (!m_Id.empty()) Registry().erase(m_Id);
  // Collecting the scripts' objects runs finalisers that still need the class registry.
  lua_close(m_State);
  m_State = nullptr;
  DetachState();
  m_Watcher.reset();
}

CLua* CLua::GetLua(const std::wstring& id) {
  auto it = Registry().find(id);
  return it == Registry().end() ? nullptr : it->second;
}

// Runs the chunk on the stack top with the traceback handler below it; the handler stays
// on the stack.
bool CLua::CallChunk() {
  const corvane::CallingThreadScope calling;
  lua_pushcfunction(m_State, &AddTraceback);
  lua_insert(m_State, -2);
  return lua_pcall(m_State, 0, LUA_MULTRET, lua_gettop(m_State) - 1) == 0;
}

void CLua::LoadScript(const std::wstring& path) {
  BusyScope busy(*this);
  const ScriptCallScope call;
  if (call.TooDeep()) {
    Error("%s: %s not loaded", ScriptCallScope::kTooDeep, platform::WideToUtf8(path).c_str());
  } else {
    int top = lua_gettop(m_State);
    std::string osPath = platform::ToOsPath(path);
    if (luaL_loadfile(m_State, osPath.c_str()) != 0 || !CallChunk()) ReportError();
    lua_settop(m_State, top);
  }
  if (m_Watcher) m_Watcher->WatchFile(path, 0);
}

bool CLua::Run(const std::string& text) { return Run(text, text); }

bool CLua::Run(const std::string& text, const std::string& chunkName) {
  BusyScope busy(*this);
  const ScriptCallScope call;
  if (call.TooDeep()) {
    Error("%s: the chunk is not run", ScriptCallScope::kTooDeep);
    return false;
  }
  int top = lua_gettop(m_State);
  bool ok = luaL_loadbuffer(m_State, text.data(), text.size(), chunkName.c_str()) == 0 && CallChunk();
  if (!ok) ReportError();
  lua_settop(m_State, top);
  return ok;
}

bool CLua::Run(const std::wstring& text) { return Run(platform::WideToUtf8(text)); }

void CLua::CheckFileChanges() {
  if (!m_Watcher || !m_Watcher->IsFilesChanged()) return;
  BusyScope busy(*this);
  std::vector<std::wstring> files = m_Watcher->GetChangedFiles();
  // Taken before the reload: a reloaded script that checks again finds nothing to load, and a
  // file saved again while it reloads is loaded once more at the next check.
  m_Watcher->ResetChanges();
  for (const std::wstring& file : files) LoadScript(file);
}

void CLua::Error(const char* format, ...) {
  thread_local char buffer[65536];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof(buffer), format, args);
  va_end(args);
  // Only a call from one of this host's scripts has a position to name.
  lua_State* calling = corvane::GetCallingThread();
  if (calling && corvane::GetHost(calling) != this) calling = nullptr;
  ReportScriptError(WithScriptPosition(calling, buffer));
}

void CLua::ReportRaised(const std::string& text) { ReportScriptError(text); }

void CLua::ReportMissingFunction(const char* name) {
  if (!m_MissingReported.insert(name).second) return;
  Error("CallLuaFunction: error - can't find function %s. The script host \"%s\" has no function %s, so its "
        "calls do nothing (said once for this host)",
        name, platform::WideToUtf8(m_Id).c_str(), name);
}

void CLua::ReportError() {
  int type = lua_type(m_State, -1);
  if (type == LUA_TSTRING || type == LUA_TNUMBER) {
    std::string text = lua_tostring(m_State, -1);
    lua_pop(m_State, 1);
    ReportScriptError(text);
  } else {
    if (type != LUA_TNONE) lua_pop(m_State, 1);
    ReportScriptError("(error object is not a string)");
  }
}

void CLua::SetErrorObserver(ErrorObserver observer) { SetScriptErrorObserver(std::move(observer)); }

}  // namespace tarn::lua
