#pragma once
// The window the game builds its screens from: it can hand every event to a Lua table,
// carries a stretchable 3 x 3 background, shows tool tips, can be dragged with the mouse,
// and plays sounds and effects when it is shown and hidden.
#include <string>

#include "graphics/Image.h"
#include "gui/BaseWindow.h"
#include "gui/ImageWidget.h"
#include "gui/LabelWidget.h"
#include "gui/ScriptHookReport.h"
#include "lua/Lua.h"

namespace tarn::gui {

class CToolTipHelperWidget;

class CWindow : public CBaseWindow {
 public:
  CWindow();
  CWindow(const graphics::CImage& background, std::wstring id);
  ~CWindow() override;

  void SetSize(float width, float height) override;
  misc::FloatVector GetPreferredSize() const override;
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
  bool OnMouseWheel(const misc::IntVector& point, int steps, int modifiers,
                    bool broadcast) override;

  void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;
  // The id of the window whose definition is being loaded now (its widgets are made before
  // they join it), or an empty text.
  static const std::wstring& GetLoadingId();
  // ` of window "ID"` for the window being loaded, for log lines about its widgets; empty
  // outside a window's load.
  static std::wstring OfLoadingWindow();
  // Logs a mistake of a window's definition on the "gui" channel, once per text: a window is
  // loaded anew for every showing, and would say the same mistake each time.
  static void ReportDefinitionMistake(int level, const std::wstring& text);
  void DoDraw(graphics::CRenderer& renderer) override;
  void DoUpdate() override;
  void AddChildWindow(const WindowPtrT& window) override;
  void RemoveChildWindow() override;
  void OnShow() override;
  bool OnHide() override;

  bool IsCanDrag() const { return m_Moveable; }
  void SetCanDrag(bool moveable) { m_Moveable = moveable; }
  bool IsDragging() const { return m_Dragging; }
  // source: the helper whose tip it is; the tip is hidden once that helper has left the window.
  void ShowToolTip(const misc::IntVector& point, const std::wstring& text,
                   CToolTipHelperWidget* source = nullptr);
  void HideToolTip();

  // The CBaseWindow handlers, for scripts that want the default from inside a hook.
  bool SuperOnChar(wchar_t ch, int modifiers, int keyData, bool broadcast);
  bool SuperOnKeyDown(int key, int modifiers, int keyData, bool broadcast);
  bool SuperOnKeyUp(int key, int modifiers, int keyData, bool broadcast);
  bool SuperOnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast);
  bool SuperOnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                        bool broadcast);
  bool SuperOnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                      bool broadcast);
  bool SuperOnDoubleClick(const misc::IntVector& point, int modifiers, bool broadcast);
  bool SuperOnMouseWheel(const misc::IntVector& point, int steps, int modifiers, bool broadcast);
  void SuperOnChildAction(const std::wstring& action, CWidget* sender);

  // Reports, as a call of it would, the first hook that the window's table lacks: for a check of
  // the game folder, which loads every window but calls none of its hooks.
  void CheckScriptHooks();
  // The script host (held by its liveness handle) and the table that implements the window.
  void SetScript(lua::CLua* host, const std::string& table, const std::string& actionScript);
  void SetTileSteps(int x, int y);
  const boost::intrusive_ptr<CImageWidget>& GetBackground() const { return m_Background; }
  const boost::intrusive_ptr<CLabelWidget>& GetToolTipLabel() const { return m_ToolTipLabel; }
  const boost::intrusive_ptr<CImageWidget>& GetToolTipBackground() const {
    return m_ToolTipBackground;
  }
  // Loaded from the empty group that a lookup of an id no definition has gives: it stays empty.
  bool IsLoadedFromNothing() const { return m_LoadedFromNothing; }
  void SetShowEffect(const std::wstring& name) { m_ShowEffect = name; }
  void SetHideEffect(const std::wstring& name) { m_HideEffect = name; }

 private:
  lua::CLua* ScriptHost() const { return m_Lua.Get(); }
  bool IsScripted() const { return ScriptHost() && !m_ScriptTable.empty(); }
  // Calls the table's hook named suffix with this window and args and takes a result of
  // type R (void: none is asked for); R() when unscripted or when the hook is missing (which
  // is reported once per table).
  template <class R, class... A>
  R CallHook(const char* suffix, const A&... args);
  // The window as the log names it: `window "menu"`.
  std::wstring Owner() const;
  void ReportMissingHook(lua::CLua& host, const char* suffix);
  void LoadDefinition(const core::CSettingsGroup& node, const core::CSettingsGroup& templates);
  void ReportNoDefinition();
  void AttachBackground(boost::intrusive_ptr<CImageWidget> background);
  void LoadToolTip(const core::CSettingsGroup& look, const core::CSettingsGroup& templates);
  void PlaceToolTipBackground();
  void Appear(std::wstring& sound, std::wstring& effect);
  misc::IntRect ToolTipRect(const misc::IntRect& label) const;

  lua::CLuaRef m_Lua;
  std::string m_ActionScript;
  std::string m_ScriptTable;
  CScriptHookReport m_HookReport;
  boost::intrusive_ptr<CImageWidget> m_Background;
  boost::intrusive_ptr<CImageWidget> m_ToolTipBackground;
  IntInsets m_ToolTipInsets;
  boost::intrusive_ptr<CLabelWidget> m_ToolTipLabel;
  boost::intrusive_ptr<CToolTipHelperWidget> m_ToolTipSource;
  bool m_Moveable = true;
  bool m_LoadedFromNothing = false;
  bool m_Dragging = false;
  misc::FloatVector m_DragPoint;
  std::wstring m_ShowEffect;
  std::wstring m_HideEffect;
  std::wstring m_OpenSound;
  std::wstring m_CloseSound;
  int m_TileStepX = 0;
  int m_TileStepY = 0;
};

}  // namespace tarn::gui
