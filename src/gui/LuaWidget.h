#pragma once
// A widget whose behaviour is written in Lua: loading, drawing, updating, every input event
// and the actions of its children are first offered to functions of a Lua instance table,
// and the base widget's behaviour runs only when the script does not take them.
//
// The widget is scripted while its host is alive and its table name is not empty. The host
// is held through its liveness handle, so a host destroyed behind the widget's back simply
// turns the widget back into a plain one. A hook that raises or returns something that is not
// a boolean or number is reported by the host and counts as false; a missing one counts as
// false too, and is reported once per table.
#include <string>

#include "gui/ScriptHookReport.h"
#include "gui/Widget.h"
#include "lua/Lua.h"

namespace tarn::gui {

class CLuaWidget : public CWidget {
 public:
  CLuaWidget(std::wstring id, std::uint32_t layer, int broadcastMask);
  ~CLuaWidget() override;

  // The host registered under id, or none (said in the log when the id is not empty).
  void SetLua(const std::wstring& id);
  lua::CLua* GetLua() const { return m_Lua.Get(); }
  // Stores the class table's name and, with a host, asks name.__CreateInstance() for the
  // name of a fresh instance table, which replaces it when not empty.
  void SetOverloadTable(const std::string& name);
  const std::string& GetOverloadTable() const { return m_Table; }
  bool IsScripted() const { return m_Lua && !m_Table.empty(); }

  void OnChildAction(const std::wstring& action, CWidget* sender) override;
  bool OnChar(wchar_t ch, int modifiers, int keyData, bool broadcast) override;
  bool OnKeyDown(int key, int modifiers, int keyData, bool broadcast) override;
  bool OnKeyUp(int key, int modifiers, int keyData, bool broadcast) override;
  bool OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  bool OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                 bool broadcast) override;
  bool OnDoubleClick(const misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseWheel(const misc::IntVector& point, int steps, int modifiers, bool broadcast) override;
  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
  void DoDraw(graphics::CRenderer& renderer) override;
  void DoUpdate() override;

 private:
  // Calls table name + suffix with the widget first. Asking for a bool, true only for a
  // result that is true (a boolean true or a number whose integer part is not zero).
  template <class R = bool, class Self, class... A>
  R CallHook(const char* suffix, Self self, const A&... args);
  // A function of the table that does not exist, reported once per table, naming the widget
  // and its window.
  // The widget as the log names it: `lua_widget "dial" of window "menu"`.
  std::wstring Owner() const;
  void ReportMissing(lua::CLua& host, const std::string& table, const char* suffix);

  lua::CLuaRef m_Lua;
  std::string m_Table;
  CScriptHookReport m_HookReport;
};

}  // namespace tarn::gui
