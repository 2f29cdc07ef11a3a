#include "lua/ErrorSink.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <unordered_map>

#include "corvane/Host.h"
#include "log/LogClient.h"
#include "log/LogLevel.h"
#include "log/SubSystemLogClient.h"
#include "platform/Clock.h"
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

// Errors that come again and again (a hook that fails on every frame or every click, with the
// same text and traceback) are shown the first time; then each is counted and summed up at most
// once a second. At most kRemembered texts are kept, so a program that keeps failing in new ways
// costs no more; a text beyond them is shown every time.
class Repeats {
 public:
  // True when the text was shown before: the repeat is counted (and summed up when due).
  bool Count(core::CSubSystemLogClient& channel, int level, const std::string& text) {
    const std::lock_guard<std::mutex> lock(m_Mutex);
    const double now = platform::SteadyClock().Milliseconds();
    const auto found = m_Seen.find(text);
    if (found == m_Seen.end()) {
      if (m_Seen.size() < kRemembered) m_Seen.emplace(text, Seen{&channel, level, 0, now});
      return false;
    }
    Seen& seen = found->second;
    ++seen.pending;
    if (now - seen.written >= kSummaryPeriod) Write(text, seen, now);
    return true;
  }

  void Flush() {
    const std::lock_guard<std::mutex> lock(m_Mutex);
    const double now = platform::SteadyClock().Milliseconds();
    for (auto& [text, seen] : m_Seen)
      if (seen.pending > 0) Write(text, seen, now);
  }

 private:
  static constexpr std::size_t kRemembered = 4096;
  static constexpr double kSummaryPeriod = 1000.0;

  struct Seen {
    core::CSubSystemLogClient* channel;
    int level;
    unsigned long pending;  // repeats not written yet
    double written;         // when the text or its last summary was written
  };

  static void Write(const std::string& text, Seen& seen, double now) {
    const std::string line = text.substr(0, text.find('\n')) + " ... and " + std::to_string(seen.pending) +
                             (seen.pending == 1 ? " more time" : " more times");
    core::GetLogClient().ShowOnStderr(seen.level, line);
    seen.channel->LogString(seen.level, line);
    seen.pending = 0;
    seen.written = now;
  }

  std::mutex m_Mutex;
  std::unordered_map<std::string, Seen> m_Seen;
};

Repeats& SeenTexts() {
  static Repeats repeats;
  return repeats;
}

// Calls from native code into scripts now running on this thread, and whether one of them saw
// a lookup find nothing.
thread_local int t_ScriptCalls = 0;
thread_local bool t_LookupMissed = false;

// As deep as Lua lets one state nest its own calls (ScriptCallScope::kTooDeep says it).
constexpr int kMaxScriptCalls = 200;

// An error that the nil of a failed lookup causes further on: __cast given it, or a call or an
// index of an unnamed nil (what a lookup gave, used at once). A nil that a script named
// ("local 'x' (a nil value)") may be a mistake of its own, and is reported.
bool FollowsALookupMiss(const std::string& text) {
  if (!t_LookupMissed) return false;
  for (const char* consequence :
       {"LuaCast: missings parameters", "attempt to index a nil value", "attempt to call a nil value"})
    if (text.find(consequence) != std::string::npos) return true;
  return false;
}

void Notify(const std::string& text) {
  if (const ScriptErrorObserver observer = Observer()) observer(text);
}

// Logged at Info alone: the lookup miss before it is the mistake, said as it was met. Gives the
// line logged.
std::string ReportFollowOn(core::CSubSystemLogClient& channel, const std::string& text) {
  const std::string line = text.substr(0, text.find('\n')) + " (it follows from the lookup that found nothing)";
  if (!SeenTexts().Count(channel, core::LogLevel::Info, line)) channel.LogString(core::LogLevel::Info, line);
  return line;
}

// Line `number` (from 1) of a script's source: its file ("@path"), or the text of a chunk run
// from a string; empty for a chunk named by "=" and for a line that is not there.
std::string SourceLine(const char* source, int number) {
  std::string text;
  if (*source == '@') {
    std::ifstream file(std::filesystem::u8path(source + 1), std::ios::binary);
    std::ostringstream read;
    read << file.rdbuf();
    text = read.str();
  } else if (*source != '=') {
    text = source;
  }
  std::size_t start = 0;
  for (int line = 1; line < number; ++line) {
    start = text.find('\n', start);
    if (start == std::string::npos) return std::string();
    ++start;
  }
  return text.substr(start, text.find('\n', start) - start);
}

bool WritesQuoted(const std::string& line, std::string_view id) {
  for (const char quote : {'"', '\''}) {
    const std::string quoted = quote + std::string(id) + quote;
    if (line.find(quoted) != std::string::npos) return true;
  }
  return false;
}

std::string Trimmed(std::string_view raw) {
  std::string text(raw);
  while (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

}  // namespace

void ReportScriptError(std::string_view raw) {
  const std::string text = Trimmed(raw);
  if (FollowsALookupMiss(text)) return Notify(ReportFollowOn(GetLog(), text));
  if (!SeenTexts().Count(GetLog(), core::LogLevel::Error, text)) {
    core::GetLogClient().ShowOnStderr(core::LogLevel::Error, text);
    GetLog().LogString(core::LogLevel::Error, text);
    platform::ShowMessageDialog(text, "Lua Error!", platform::MB_OK);
  }
  Notify(text);
}

void ReportLookupMiss(core::CSubSystemLogClient& channel, int level, std::string_view what, std::string_view id,
                      bool followsAnother) {
  const std::string position = ScriptPositionNaming(corvane::GetCallingThread(), id);
  if (position.empty()) {
    channel.LogString(level, std::string(what));
    return;
  }
  const std::string text = position + ": " + std::string(what);
  if (followsAnother) {
    ReportFollowOn(channel, text);
    return;
  }
  t_LookupMissed = t_ScriptCalls > 0;
  if (!SeenTexts().Count(channel, level, text)) {
    core::GetLogClient().ShowOnStderr(level, text);
    channel.LogString(level, text);
  }
}

void FlushScriptErrorRepeats() { SeenTexts().Flush(); }

ScriptCallScope::ScriptCallScope() { ++t_ScriptCalls; }

bool ScriptCallScope::TooDeep() const { return t_ScriptCalls > kMaxScriptCalls; }

const char* const ScriptCallScope::kTooDeep = "C stack overflow (calls into scripts nest more than 200 deep)";

ScriptCallScope::~ScriptCallScope() {
  if (--t_ScriptCalls == 0) t_LookupMissed = false;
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

std::string ScriptPositionNaming(lua_State* L, std::string_view id) {
  if (!L || id.empty()) return ScriptPosition(L);
  lua_Debug frame;
  for (int level = 0; lua_getstack(L, level, &frame); ++level) {
    lua_getinfo(L, "Sl", &frame);
    if (IsLuaFrame(frame) && WritesQuoted(SourceLine(frame.source, frame.currentline), id))
      return std::string(frame.short_src) + ":" + std::to_string(frame.currentline);
  }
  return ScriptPosition(L);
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
