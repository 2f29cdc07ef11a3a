#include "gui/LuaWidget.h"

#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "gui/ControlServices.h"
#include "gui/KeepAlive.h"

namespace tarn::gui {

CLuaWidget::CLuaWidget(std::wstring id, std::uint32_t layer, int broadcastMask)
    : CWidget(std::move(id), layer, broadcastMask) {}

CLuaWidget::~CLuaWidget() = default;

void CLuaWidget::SetLua(const std::wstring& id) {
  lua::CLua* host = lua::CLua::GetLua(id);
  m_Lua = host ? host->GetRef() : lua::CLuaRef();
}

void CLuaWidget::SetOverloadTable(const std::string& name) {
  m_Table = name;
  lua::CLua* host = m_Lua.Get();
  if (!host) return;
  std::string instance = host->CallLuaFunction<std::string>((name + ".__CreateInstance").c_str());
  if (!instance.empty()) m_Table = std::move(instance);
}

template <class R, class Self, class... A>
R CLuaWidget::CallHook(const char* suffix, Self self, const A&... args) {
  lua::CLua* host = m_Lua.Get();
  if (!host || m_Table.empty()) return R();
  // The script may drop the widget's last owner; the widget outlives the call.
  CKeepAlive keep(*this);
  const std::string name = m_Table + suffix;
  return host->CallLuaFunction<R>(name.c_str(), self, args...);
}

void CLuaWidget::OnChildAction(const std::wstring& action, CWidget* sender) {
  if (CallHook(".OnChildAction", this, action, sender)) return;
  CWidget::OnChildAction(action, sender);
}

bool CLuaWidget::OnChar(wchar_t ch, int modifiers, int keyData, bool broadcast) {
  const int code = static_cast<int>(ch);
  return CallHook(".OnChar", this, code, modifiers, keyData, broadcast) ||
         CWidget::OnChar(ch, modifiers, keyData, broadcast);
}

bool CLuaWidget::OnKeyDown(int key, int modifiers, int keyData, bool broadcast) {
  return CallHook(".OnKeyDown", this, key, modifiers, keyData, broadcast) ||
         CWidget::OnKeyDown(key, modifiers, keyData, broadcast);
}

bool CLuaWidget::OnKeyUp(int key, int modifiers, int keyData, bool broadcast) {
  return CallHook(".OnKeyUp", this, key, modifiers, keyData, broadcast) ||
         CWidget::OnKeyUp(key, modifiers, keyData, broadcast);
}

bool CLuaWidget::OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) {
  return CallHook(".OnMouseMove", this, point, modifiers, broadcast) ||
         CWidget::OnMouseMove(point, modifiers, broadcast);
}

bool CLuaWidget::OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                             bool broadcast) {
  const int buttonNumber = button;
  return CallHook(".OnMouseDown", this, point, buttonNumber, modifiers, broadcast) ||
         CWidget::OnMouseDown(point, button, modifiers, broadcast);
}

bool CLuaWidget::OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                           bool broadcast) {
  const int buttonNumber = button;
  return CallHook(".OnMouseUp", this, point, buttonNumber, modifiers, broadcast) ||
         CWidget::OnMouseUp(point, button, modifiers, broadcast);
}

bool CLuaWidget::OnDoubleClick(const misc::IntVector& point, int modifiers, bool broadcast) {
  return CallHook(".OnDoubleClick", this, point, modifiers, broadcast) ||
         CWidget::OnDoubleClick(point, modifiers, broadcast);
}

bool CLuaWidget::OnMouseWheel(const misc::IntVector& point, int steps, int modifiers,
                              bool broadcast) {
  return CallHook(".OnMouseWheel", this, point, steps, modifiers, broadcast) ||
         CWidget::OnMouseWheel(point, steps, modifiers, broadcast);
}

void CLuaWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) {
  CWidget::Load(node, templates);
  // SetLua, with a word in the log when the name is no host's.
  lua::CLua* named = FindScriptHost(node.GetValue(L"lua"), node.GetValue(L"id"));
  m_Lua = named ? named->GetRef() : lua::CLuaRef();
  SetOverloadTable(node.GetNarrowString(L"lua_overload_table"));
  lua::CLua* host = m_Lua.Get();
  if (!host || m_Table.empty()) return;
  CKeepAlive keep(*this);
  host->CallLuaFunction((m_Table + ".Load").c_str(), this, &node, &templates);
}

void CLuaWidget::DoDraw(graphics::CRenderer& renderer) {
  const CLuaWidget* self = this;
  if (CallHook(".DoDraw", self, &renderer)) return;
  CWidget::DoDraw(renderer);
}

// The base update does nothing, so whatever the hook answers changes nothing: it owes no
// result, and one written without a return is no error every frame.
void CLuaWidget::DoUpdate() { CallHook<void>(".DoUpdate", this); }

}  // namespace tarn::gui
