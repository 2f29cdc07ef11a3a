/*
 * Routes a mini-game widget's events to Lua functions, looked up by name in the chosen host.
 * HookName joins the group and a hook's name only while the host handle is live and the hook is
 * set, and every caller treats an empty result as no hook. Input events go through CallInputHook
 * and reach the plain widget's handler only when no hook took them, while child actions reach
 * both. Load reads the group first, then picks the host and runs the load function.
 */
#include "qe/minigames/MiniGameWidget.h"

#include <algorithm>

#include "core/SettingsGroup.h"
#include "gui/ControlServices.h"
#include "gui/KeepAlive.h"
#include "platform/Text.h"

namespace tminigames {

using tarn::gui::CKeepAlive;
using tarn::gui::CWidget;
using tarn::misc::FloatVector;
using tarn::misc::IntVector;

CMiniGameWidget::CMiniGameWidget() : CMiniGameWidget(std::wstring()) {}

CMiniGameWidget::CMiniGameWidget(std::wstring id) : CWidget(std::move(id), 0, 0) {}

CMiniGameWidget::~CMiniGameWidget() = default;

void CMiniGameWidget::SetOnLoadScriptName(const std::string& name, const std::wstring& hostId) {
  m_OnLoad = name;
  // The host is looked up again only when none is held or the held one has another id; an id that
  // names no host leaves an empty handle, so all hooks go off.
  tarn::lua::CLua* current = m_Lua.Get();
  if (!current || current->GetId() != hostId) {
    tarn::lua::CLua* host = tarn::lua::CLua::GetLua(hostId);
    m_Lua = host ? host->GetRef() : tarn::lua::CLuaRef();
  }
  tarn::lua::CLua* host = m_Lua.Get();
  // Nothing is called without a host or a name, yet both the name and the new host choice are
  // kept.
  if (!host || m_OnLoad.empty()) return;
  CKeepAlive keep(*this);
  host->CallLuaFunction<void>(m_OnLoad.c_str(), this);
}

void CMiniGameWidget::OnEndGame() {
  // With no parent the end of the game is dropped.
  if (tarn::gui::CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(L"end_game", this);
}

void CMiniGameWidget::SetGameResult(float result) { m_GameResult = result; }

std::string CMiniGameWidget::HookName(const std::string& hook) const {
  // For example, group "mg." and hook "Tick" give "mg.Tick"; an empty group leaves the hook name
  // as it is.
  if (!m_Lua.Get() || hook.empty()) return std::string();
  return m_Group + hook;
}

template <class... A>
bool CMiniGameWidget::CallInputHook(const std::string& hook, const A&... args) {
  const std::string name = HookName(hook);
  if (name.empty()) return false;
  // The script may drop the widget's last owner; the widget outlives the call.
  CKeepAlive keep(*this);
  // Get() is not null here because HookName returns a name only while the host is live.
  return m_Lua.Get()->CallLuaFunction<bool>(name.c_str(), this, args...);
}

FloatVector CMiniGameWidget::GetPreferredSize() const {
  FloatVector size = CWidget::GetPreferredSize();
  const std::string name = HookName(m_OnPreferredSize);
  if (name.empty()) return size;
  // With a base size of 100 by 40 and a hook answer of 80 by 60 the result is 100 by 60, so the
  // hook can only grow the widget.
  const FloatVector wanted = m_Lua.Get()->CallLuaFunction<FloatVector>(name.c_str(), this);
  return FloatVector(std::max(size.X, wanted.X), std::max(size.Y, wanted.Y));
}

void CMiniGameWidget::OnChildAction(const std::wstring& action, CWidget* sender) {
  const std::string name = HookName(m_OnChildAction);
  if (!name.empty()) {
    CKeepAlive keep(*this);
    m_Lua.Get()->CallLuaFunction<void>(name.c_str(), this, action, sender);
  }
  // Runs after the hook in every case; the hook's call does not replace the plain handling.
  CWidget::OnChildAction(action, sender);
}

bool CMiniGameWidget::OnChar(wchar_t ch, int modifiers, int keyData, bool broadcast) {
  // The character goes to Lua as a UTF-8 string of one character.
  const std::string text = tarn::platform::WideToUtf8(std::wstring(1, ch));
  // The plain handler runs only when the hook is off or answered false.
  return CallInputHook(m_OnChar, text, modifiers, keyData, broadcast) ||
         CWidget::OnChar(ch, modifiers, keyData, broadcast);
}

bool CMiniGameWidget::OnKeyDown(int key, int modifiers, int keyData, bool broadcast) {
  return CallInputHook(m_OnKeyDown, key, modifiers, keyData, broadcast) ||
         CWidget::OnKeyDown(key, modifiers, keyData, broadcast);
}

bool CMiniGameWidget::OnKeyUp(int key, int modifiers, int keyData, bool broadcast) {
  return CallInputHook(m_OnKeyUp, key, modifiers, keyData, broadcast) ||
         CWidget::OnKeyUp(key, modifiers, keyData, broadcast);
}

bool CMiniGameWidget::OnMouseMove(const IntVector& point, int modifiers, bool broadcast) {
  return CallInputHook(m_OnMouseMove, point, modifiers, broadcast) ||
         CWidget::OnMouseMove(point, modifiers, broadcast);
}

bool CMiniGameWidget::OnMouseDown(const IntVector& point, MouseButtons button, int modifiers, bool broadcast) {
  // The button is passed to Lua as its number.
  const int buttonNumber = button;
  return CallInputHook(m_OnMouseDown, point, buttonNumber, modifiers, broadcast) ||
         CWidget::OnMouseDown(point, button, modifiers, broadcast);
}

bool CMiniGameWidget::OnMouseUp(const IntVector& point, MouseButtons button, int modifiers, bool broadcast) {
  const int buttonNumber = button;
  return CallInputHook(m_OnMouseUp, point, buttonNumber, modifiers, broadcast) ||
         CWidget::OnMouseUp(point, button, modifiers, broadcast);
}

bool CMiniGameWidget::OnDoubleClick(const IntVector& point, int modifiers, bool broadcast) {
  return CallInputHook(m_OnDoubleClick, point, modifiers, broadcast) ||
         CWidget::OnDoubleClick(point, modifiers, broadcast);
}

bool CMiniGameWidget::OnMouseWheel(const IntVector& point, int steps, int modifiers, bool broadcast) {
  return CallInputHook(m_OnMouseWheel, point, steps, modifiers, broadcast) ||
         CWidget::OnMouseWheel(point, steps, modifiers, broadcast);
}

void CMiniGameWidget::Load(const tarn::core::CSettingsGroup& node, const tarn::core::CSettingsGroup& templates) {
  CWidget::Load(node, templates);
  // The group is set before the load function runs below.
  node.GetValueIfExists(L"script_name_group", m_Group);
  // A "lua" that names no host turns every hook off: said once, as for windows and script widgets.
  tarn::gui::FindScriptHost(node.GetValue(L"lua"), node.GetValue(L"id"));
  SetOnLoadScriptName(node.GetNarrowString(L"on_load_script"), node.GetString(L"lua"));
}

void CMiniGameWidget::DoUpdate() {
  const std::string name = HookName(m_OnUpdate);
  if (name.empty()) return;
  CKeepAlive keep(*this);
  m_Lua.Get()->CallLuaFunction<void>(name.c_str(), this);
}

}  // namespace tminigames
