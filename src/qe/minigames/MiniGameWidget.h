#pragma once
// The container of a mini-game: a widget whose input events, size query, per-frame update
// and child notifications go to Lua functions named by the widget, in a host chosen by id.
// A hook that is not set, fails or reports the event as not handled leaves the plain
// widget's behaviour in place. The end of the game goes to the parent as "end_game".
//
// A hook's Lua name is the group name followed directly by the hook's name (the group is
// typically a table name and a dot). The host is held through its liveness handle, so a
// host destroyed behind the widget's back turns every hook off.
#include <string>

#include "gui/Widget.h"
#include "lua/Lua.h"

namespace tminigames {

class CMiniGameWidget : public tarn::gui::CWidget {
 public:
  CMiniGameWidget();
  explicit CMiniGameWidget(std::wstring id);
  ~CMiniGameWidget() override;

  void SetOnCharScriptName(const std::string& name) { m_OnChar = name; }
  const std::string& GetOnCharScriptName() const { return m_OnChar; }
  void SetOnKeyDownScriptName(const std::string& name) { m_OnKeyDown = name; }
  const std::string& GetOnKeyDownScriptName() const { return m_OnKeyDown; }
  void SetOnKeyUpScriptName(const std::string& name) { m_OnKeyUp = name; }
  const std::string& GetOnKeyUpScriptName() const { return m_OnKeyUp; }
  void SetOnMouseMoveScriptName(const std::string& name) { m_OnMouseMove = name; }
  const std::string& GetOnMouseMoveScriptName() const { return m_OnMouseMove; }
  void SetOnMouseDownScriptName(const std::string& name) { m_OnMouseDown = name; }
  const std::string& GetOnMouseDownScriptName() const { return m_OnMouseDown; }
  void SetOnMouseUpScriptName(const std::string& name) { m_OnMouseUp = name; }
  const std::string& GetOnMouseUpScriptName() const { return m_OnMouseUp; }
  void SetOnDoubleClickScriptName(const std::string& name) { m_OnDoubleClick = name; }
  const std::string& GetOnDoubleClickScriptName() const { return m_OnDoubleClick; }
  void SetOnMouseWheelScriptName(const std::string& name) { m_OnMouseWheel = name; }
  const std::string& GetOnMouseWheelScriptName() const { return m_OnMouseWheel; }
  void SetOnUpdateScriptName(const std::string& name) { m_OnUpdate = name; }
  const std::string& GetOnUpdateScriptName() const { return m_OnUpdate; }
  void SetGroupScriptName(const std::string& name) { m_Group = name; }
  const std::string& GetGroupScriptName() const { return m_Group; }
  void SetOnPreferredSizeScriptName(const std::string& name) { m_OnPreferredSize = name; }
  const std::string& GetOnPreferredSizeScriptName() const { return m_OnPreferredSize; }
  void SetOnChildActionScriptName(const std::string& name) { m_OnChildAction = name; }
  const std::string& GetOnChildActionScriptName() const { return m_OnChildAction; }

  // Stores the load hook's name and chooses the host registered under hostId (the current
  // one stays when its id matches); with a host and a name, calls that function at once
  // with the widget, without the group prefix.
  void SetOnLoadScriptName(const std::string& name, const std::wstring& hostId);
  const std::string& GetOnLoadScriptName() const { return m_OnLoad; }
  tarn::lua::CLua* GetScriptHost() const { return m_Lua.Get(); }

  // Tells the parent, if any, that the game has ended.
  void OnEndGame();
  virtual void SetGameResult(float result);
  float GetGameResult() const { return m_GameResult; }

  tarn::misc::FloatVector GetPreferredSize() const override;
  void OnChildAction(const std::wstring& action, tarn::gui::CWidget* sender) override;
  bool OnChar(wchar_t ch, int modifiers, int keyData, bool broadcast) override;
  bool OnKeyDown(int key, int modifiers, int keyData, bool broadcast) override;
  bool OnKeyUp(int key, int modifiers, int keyData, bool broadcast) override;
  bool OnMouseMove(const tarn::misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseDown(const tarn::misc::IntVector& point, MouseButtons button, int modifiers,
                   bool broadcast) override;
  bool OnMouseUp(const tarn::misc::IntVector& point, MouseButtons button, int modifiers,
                 bool broadcast) override;
  bool OnDoubleClick(const tarn::misc::IntVector& point, int modifiers, bool broadcast) override;
  bool OnMouseWheel(const tarn::misc::IntVector& point, int steps, int modifiers, bool broadcast) override;
  void Load(const tarn::core::CSettingsGroup& node, const tarn::core::CSettingsGroup& templates) override;
  void DoUpdate() override;

 private:
  // The live hook's full Lua name, or empty when the hook is off.
  std::string HookName(const std::string& hook) const;
  // Calls an input hook with the widget first; true only when it handled the event.
  template <class... A>
  bool CallInputHook(const std::string& hook, const A&... args);

  std::string m_OnChar;
  std::string m_OnKeyDown;
  std::string m_OnKeyUp;
  std::string m_OnMouseMove;
  std::string m_OnMouseDown;
  std::string m_OnMouseUp;
  std::string m_OnDoubleClick;
  std::string m_OnMouseWheel;
  std::string m_OnUpdate;
  std::string m_Group;
  std::string m_OnPreferredSize;
  std::string m_OnChildAction;
  float m_GameResult = 0.0f;
  std::string m_OnLoad;
  tarn::lua::CLuaRef m_Lua;
};

}  // namespace tminigames
