/*
 * Writes two kinds of log report about Lua script hooks. One is a warning when a draw hook leaves
 * render states pushed or pops more than it pushed. The other is an error that names a missing
 * hook together with every other hook its table lacks. CScriptHookReport remembers only the last
 * table it reported, and it stays silent until a different table comes.
 */
#include "gui/ScriptHookReport.h"

#include <vector>

#include "log/LogLevel.h"
#include "log/SubSystemLogClient.h"
#include "lua/Lua.h"
#include "platform/Text.h"

namespace tarn::gui {
namespace {

// "A, B and C" of the hooks (suffixes such as ".DoDraw") that table lacks.
std::string MissingHooks(lua::CLua& host, const std::string& table, std::initializer_list<const char*> hooks) {
  std::vector<std::string> missing;
  for (const char* hook : hooks)
    if (!lua::HasGlobal(host, (table + hook).c_str())) missing.emplace_back(hook + 1);
  std::string text;
  for (std::size_t i = 0; i < missing.size(); ++i) {
    // The last two names are joined by " and " and the others by commas. Three names give "A, B
    // and C", and a single name gets no separator.
    if (i > 0) text += i + 1 == missing.size() ? " and " : ", ";
    text += missing[i];
  }
  return text;
}

}  // namespace

void ReportUnbalancedStates(int unbalanced, const std::string& hook, const std::wstring& owner) {
  if (unbalanced == 0) return;
  const std::wstring where = owner + L": " + platform::Utf8ToWide(hook);
  if (unbalanced > 0) {
    GetLog().LogStringOnce(core::Warning, where + L" left " + std::to_wstring(unbalanced) +
                                              L" render state(s) pushed (PushState without PopState); "
                                              L"they are popped, so that what is drawn next does not take them");
  } else {
    GetLog().LogStringOnce(core::Warning, where + L" called PopState " + std::to_wstring(-unbalanced) +
                                              L" time(s) more than PushState; those pops are ignored, so "
                                              L"that the drawing around it keeps its states");
  }
}

void CScriptHookReport::Missing(lua::CLua& host, const std::string& table, const char* suffix,
                                const std::wstring& owner, std::initializer_list<const char*> hooks,
                                const char* whatFollows) {
  // Only the last table is remembered. Reporting A, then B, then A again writes three reports.
  if (m_Reported && m_Table == table) return;
  m_Reported = true;
  m_Table = table;
  std::string text = "CallLuaFunction: error - can't find function " + table + suffix + ". " +
                     platform::WideToUtf8(owner) + ": ";
  // Three cases: the owner names no table, the table exists but lacks hooks, or no global of that
  // name exists at this moment.
  if (table.empty()) {
    text += "its lua_overload_table names no Lua table";
  } else if (lua::HasGlobal(host, table.c_str())) {
    text += "its Lua table " + table + " (lua_overload_table) lacks " + MissingHooks(host, table, hooks);
  } else {
    text += "there is no Lua table " + table + " (lua_overload_table) in the script host \"" +
            platform::WideToUtf8(host.GetId()) + "\" now";
  }
  // whatFollows comes from the caller and says what happens to the events that have no hook.
  text += std::string("; ") + whatFollows + " (said once for this table)";
  host.Error("%s", text.c_str());
}

}  // namespace tarn::gui
