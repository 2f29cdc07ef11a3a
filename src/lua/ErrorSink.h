#pragma once
// The one place where every script error of the program is reported, and the tracebacks
// that say where a script was when it failed.
#include <functional>
#include <string>
#include <string_view>

struct lua_State;

namespace tarn::core {
class CSubSystemLogClient;
}

namespace tarn::lua {

// Reports one error, once on each destination: the "lua" log channel at level Error;
// standard error (the text itself, or the log's own line when the log shows it there);
// and a "Lua Error!" box while a window is shown (never when headless: standard error has it).
// The same text again is counted, not shown again: at most about once a second (of the
// process clock) one line gives its first line and "... and N more times", and
// FlushScriptErrorRepeats writes what is still counted. An error that follows from a lookup
// that found nothing in the same call from native code (see ReportLookupMiss: __cast of nil,
// "attempt to index a nil value") is logged at Info only, as following from it, and is still
// a script error to the observer.
void ReportScriptError(std::string_view text);

// A lookup that a script made found nothing (a window, widget, level, scene or sound id): the
// text goes to the channel at the level and to standard error, prefixed with the script line
// that names the id (else the line running), and the script goes on with nil or an empty object:
// no script error, though what follows from it may be one. Repeats are counted as
// ReportScriptError counts them. Without a running script the text is only logged.
// followsAnother: the lookup failed because of an earlier one (a widget looked up in a window
// loaded from no definition): logged at Info only.
void ReportLookupMiss(core::CSubSystemLogClient& channel, int level, std::string_view text, std::string_view id,
                      bool followsAnother = false);

// Writes the repeats that are counted and not written yet ("... and N more times").
void FlushScriptErrorRepeats();

// Marks a call from native code into scripts; when the outermost one returns, what a lookup
// miss noted (see ReportLookupMiss) is forgotten.
class ScriptCallScope {
 public:
  ScriptCallScope();
  ~ScriptCallScope();
  // True when this call nests deeper than calls into scripts may go on one thread: Lua bounds
  // the nesting of each state, but scripts that call through one host after another would
  // otherwise nest until the thread's stack runs out. The caller makes no call then.
  bool TooDeep() const;
  static const char* const kTooDeep;
  ScriptCallScope(const ScriptCallScope&) = delete;
  ScriptCallScope& operator=(const ScriptCallScope&) = delete;
};

// Called with every script error after it was reported, repeats and what follows from a lookup
// miss too (for the program's run checks and for tests); an empty observer removes it.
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

// The position of the innermost running Lua function whose current line writes the id as a
// quoted string: the line that names it, though a shared helper (a function that loads a
// window by id) makes the call. ScriptPosition when no line writes it.
std::string ScriptPositionNaming(lua_State* L, std::string_view id);

}  // namespace tarn::lua
