/*
 * Offers each widget event to functions of a Lua instance table first, and falls back to the base
 * widget when the hook answers false or does not exist. Load binds the host and the table, then
 * lets the table's Load hook see the settings. Every later hook goes through CallHook, which keeps
 * the widget alive during the call and hands missing functions to the hook report. Owner and
 * WindowIdOf name the widget and its window in those reports.
 */
#include "gui/LuaWidget.h"

#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "gui/ControlServices.h"
#include "gui/KeepAlive.h"
#include "gui/Window.h"

namespace tarn::gui {
namespace {

// The id of the window the widget is in, or of the window whose definition makes it now.
std::wstring WindowIdOf(const CWidget& widget) {
  // Walks up the parents until a window is found; a parent that is neither a window nor a widget
  // ends the walk.
  for (const CBaseWidget* at = widget.GetParentWidget(); at;) {
    if (const auto* window = dynamic_cast<const CBaseWindow*>(at)) return window->GetId();
    const auto* child = dynamic_cast<const CWidget*>(at);
    at = child ? child->GetParentWidget() : nullptr;
  }
  // No window above (for example, while a window definition is still building the widget) gives
  // the id of the window now loading.
  return CWindow::GetLoadingId();
}

}  // namespace

CLuaWidget::CLuaWidget(std::wstring id, std::uint32_t layer, int broadcastMask)
    : CWidget(std::move(id), layer, broadcastMask) {}

CLuaWidget::~CLuaWidget() = default;

void CLuaWidget::SetLua(const std::wstring& id) {
  lua::CLua* host = FindScriptHost(id, GetId());
  // An unknown id leaves an empty handle, which makes IsScripted false and every hook a no-op.
  m_Lua = host ? host->GetRef() : lua::CLuaRef();
}

void CLuaWidget::SetOverloadTable(const std::string& name) {
  // The class name is stored first, so without a host the table name is still kept, and a later
  // host finds it.
  m_Table = name;
  lua::CLua* host = m_Lua.Get();
  if (!host) return;
  const lua::CallResult<std::string> instance =
      lua::TryCallLuaHook<std::string>(*host, (name + ".__CreateInstance").c_str());
  // A missing constructor is reported against the class name. For example, "Dial.__CreateInstance"
  // answering "Dial_3" sends every later hook to "Dial_3.OnKeyDown" and so on.
  if (instance.missing) ReportMissing(*host, name, ".__CreateInstance");
  if (!instance.value.empty()) m_Table = instance.value;
}

std::wstring CLuaWidget::Owner() const {
  std::wstring owner = L"lua_widget \"" + GetId() + L"\"";
  const std::wstring window = WindowIdOf(*this);
  // With no window id, the log name is only the widget part.
  if (!window.empty()) owner += L" of window \"" + window + L"\"";
  return owner;
}

void CLuaWidget::ReportMissing(lua::CLua& host, const std::string& table, const char* suffix) {
  // Hands the reporter every suffix this widget calls, plus a note of what runs instead, along
  // with the table and the owner's log name.
  m_HookReport.Missing(host, table, suffix, Owner(),
                       {".__CreateInstance", ".Load", ".OnChar", ".OnKeyDown", ".OnKeyUp", ".OnMouseMove",
                        ".OnMouseDown", ".OnMouseUp", ".OnDoubleClick", ".OnMouseWheel", ".OnChildAction",
                        ".DoDraw", ".DoUpdate"},
                       "the widget's own behaviour takes the events that would call them");
}

template <class R, class Self, class... A>
R CLuaWidget::CallHook(const char* suffix, Self self, const A&... args) {
  lua::CLua* host = m_Lua.Get();
  // An unscripted widget answers the default value of R (false for bool), so every caller falls
  // through to the base behaviour.
  if (!host || m_Table.empty()) return R();
  // The script may drop the widget's last owner; the widget outlives the call.
  CKeepAlive keep(*this);
  const std::string name = m_Table + suffix;
  const lua::CallResult<R> result = lua::TryCallLuaHook<R>(*host, name.c_str(), self, args...);
  // A missing function still yields a default result; it is only reported.
  if (result.missing) ReportMissing(*host, m_Table, suffix);
  // For void hooks there is no value to return; `if constexpr` keeps `result.value` from being
  // named for them.
  if constexpr (!std::is_void_v<R>) return result.value;
}

void CLuaWidget::OnChildAction(const std::wstring& action, CWidget* sender) {
  // A true answer means the script took the action, and the base widget never sees it.
  if (CallHook(".OnChildAction", this, action, sender)) return;
  CWidget::OnChildAction(action, sender);
}

bool CLuaWidget::OnChar(wchar_t ch, int modifiers, int keyData, bool broadcast) {
  // The character goes to Lua as its integer code.
  const int code = static_cast<int>(ch);
  // The `||` short-circuits, so the base handler runs only when the hook is missing, fails or
  // answers false.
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
  // The button enum goes to Lua as a plain number.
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
  // The base load runs first, so the widget's common settings are in place before the script is
  // bound.
  CWidget::Load(node, templates);
  SetLua(node.GetValue(L"lua"));
  // The host must be set before the table, since SetOverloadTable needs the host to create the
  // instance.
  SetOverloadTable(node.GetNarrowString(L"lua_overload_table"));
  // Runs last, so the hook sees both the bound host and the final instance table, along with the
  // raw settings nodes.
  CallHook<void>(".Load", this, &node, &templates);
}

void CLuaWidget::DoDraw(graphics::CRenderer& renderer) {
  // The draw hook gets the widget through a const pointer.
  const CLuaWidget* self = this;
  // The guard records the renderer state the script may change. Close answers what was left
  // unbalanced.
  graphics::CRenderer::CScriptStateGuard states(renderer);
  const bool handled = CallHook(".DoDraw", self, &renderer);
  // Reports unbalanced state whether or not the hook handled drawing, before deciding on the
  // fallback.
  ReportUnbalancedStates(states.Close(), m_Table + ".DoDraw", Owner());
  if (handled) return;
  CWidget::DoDraw(renderer);
}

// The base update does nothing, so whatever the hook answers changes nothing: it owes no
// result, and one written without a return is no error every frame.
void CLuaWidget::DoUpdate() { CallHook<void>(".DoUpdate", this); }

}  // namespace tarn::gui
