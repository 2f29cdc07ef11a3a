#pragma once
// The one place where every script error of the program is reported, and the tracebacks
// that say where a script was when it failed.
#include <functional>
#include <string>
#include <string_view>

struct lua_State;

namespace tarn::lua {

// Reports one error, once on each destination: the "lua" log channel at level Error;
// standard error (the text itself, or the log's own line when the log is mirrored there);
// and a "Lua Error!" box while a window is shown (never when headless: standard error has it).
// A text reported before is not reported again (the observer still hears of it).
void ReportScriptError(std::string_view text);

// Called with every reported text after it was reported (for the program's start-up check
// and for tests); an empty observer removes it.
using ScriptErrorObserver = std::function<void(const std::string& text)>;
void SetScriptErrorObserver(ScriptErrorObserver observer);

// A message handler for lua_pcall: a text error gets the traceback of where it was raised
// appended; other error values, and texts that carry a traceback already, stay as they are.
int AddTraceback(lua_State* L);

// For an error that native code finds while a script runs in L: the text prefixed with the
// position of the innermost running Lua function ("scripts/main.lua:12: ") and followed by the
// traceback from there; the text unchanged when no Lua function runs in L.
std::string WithScriptPosition(lua_State* L, std::string_view text);

// "scripts/main.lua:12" of the innermost running Lua function in L, or an empty text.
std::string ScriptPosition(lua_State* L);

}  // namespace tarn::lua
