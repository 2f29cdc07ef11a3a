#pragma once
// The report of the script hooks that the Lua table of a window or of a script widget leaves
// out. Such an owner calls a function of its table for every event, so a missing function
// would be reported on every frame: it is reported once per owner and table, together with
// every other hook that the table lacks.
#include <initializer_list>
#include <string>

namespace tarn::lua {
class CLua;
}

namespace tarn::gui {

// Says once in the log that a draw hook (such as "Dial.DoDraw" of `lua_widget "dial"`) left
// its render states unbalanced, as CRenderer::CScriptStateGuard::Close tells: the count of the
// states it left pushed, or minus its pops beyond its own pushes; nothing when 0.
void ReportUnbalancedStates(int unbalanced, const std::string& hook, const std::wstring& owner);

class CScriptHookReport {
 public:
  // Reports that table + suffix did not exist when the owner (named as the log names it, such
  // as `window "menu"`) called it, unless this report already named that table. hooks are the
  // suffixes that the owner calls; what follows says what becomes of the events without them.
  void Missing(lua::CLua& host, const std::string& table, const char* suffix, const std::wstring& owner,
               std::initializer_list<const char*> hooks, const char* whatFollows);

 private:
  std::string m_Table;
  bool m_Reported = false;
};

}  // namespace tarn::gui
