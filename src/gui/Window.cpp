/*
 * Builds a game window on CBaseWindow from a settings node and its template. When a Lua host and a
 * table name are both set, every input event, child action, draw and update goes to the table's
 * hook, named by the table plus a suffix; otherwise it goes to the base handlers, and the Super
 * methods reach those handlers from inside a hook. Load records the loading id in a file-wide
 * pointer that nested loads restore, and it attaches a background that SetSize keeps tile-aligned.
 * A press nobody handles starts a drag, and later moves are clamped to the screen. A label and an
 * optional image form the tool tip, which ShowToolTip places, DoUpdate re-anchors and DoDraw
 * paints over the children.
 */
#include "gui/Window.h"

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "app/Application.h"
#include "core/SettingsGroup.h"
#include "corvane/Host.h"
#include "graphics/Renderer.h"
#include "gui/ControlServices.h"
#include "gui/KeepAlive.h"
#include "gui/SettingsRead.h"
#include "gui/ToolTipHelperWidget.h"
#include "gui/WidgetFactory.h"
#include "log/SubSystemLogClient.h"
#include "lua/CallLuaFunction.h"
#include "lua/ErrorSink.h"
#include "misc/NumberCast.h"
#include "misc/StringTable.h"
#include "platform/Text.h"
#include "sound/AudioManager.h"

namespace tarn::gui {
namespace {

// All four anchors, so the background stretches with the window on every side.
constexpr int kAllAnchors =
    CWidget::AnchorLeft | CWidget::AnchorRight | CWidget::AnchorTop | CWidget::AnchorBottom;
// Keeps the sound type's own setting.
constexpr float kKeepSetting = -2.0f;

// The widget has an empty id and starts at 0, 0; the anchors let later window resizes carry it
// along.
boost::intrusive_ptr<CImageWidget> MakeBackground(const graphics::CImage& image) {
  boost::intrusive_ptr<CImageWidget> background(new CImageWidget(image, std::wstring(), 0, 0));
  background->SetAnchors(kAllAnchors);
  return background;
}

// A middle part raised to the next multiple of step (unchanged when already one).
std::int64_t AlignToStep(std::int64_t middle, std::int64_t step) {
  // A step of 0 leaves that axis as it is. For example, middle 70 with step 32 gives 70 / 32 = 2,
  // so the result is (2 + 1) * 32 = 96.
  if (step == 0 || middle % step == 0) return middle;
  return (middle / step + 1) * step;
}

// Horizontal and vertical justification found as words in text, each 0 when absent.
std::pair<int, int> JustificationsIn(const std::wstring& text) {
  // This is a plain substring search, so "left" wins over "right" and "top" over "bottom" when
  // both appear. For example, "bottom right" gives JustifyRight and JustifyBottom.
  const auto has = [&](const wchar_t* word) { return text.find(word) != std::wstring::npos; };
  const int h = has(L"left") ? JustifyLeft : has(L"right") ? JustifyRight : JustifyCenterH;
  const int v = has(L"top") ? JustifyTop : has(L"bottom") ? JustifyBottom : JustifyCenterV;
  return {h, v};
}

// The hooks a scripted window calls, each as the suffix of its table's name.
const std::initializer_list<const char*> kHooks = {".OnChar", ".OnKeyDown", ".OnKeyUp", ".OnMouseMove",
                                                   ".OnMouseDown", ".OnMouseUp", ".OnDoubleClick", ".OnMouseWheel",
                                                   ".OnChildAction", ".DoDraw", ".DoUpdate"};

// The id of the window definition being loaded (main thread only).
const std::wstring* g_LoadingId = nullptr;

// Passes the float fields of the poly's axis-aligned bounding box to the IntRect constructor.
misc::IntRect BoundingIntRect(const misc::Poly4& poly) {
  const misc::FloatRect box = poly.GetBoundingRect();
  return misc::IntRect(box.X, box.Y, box.Width, box.Height);
}

}  // namespace

// There is no background yet, so SetSize does no tile alignment and GetPreferredSize gives 0, 0
// until a background is attached.
CWindow::CWindow() : CBaseWindow(std::wstring()) {}

CWindow::CWindow(const graphics::CImage& background, std::wstring id) : CBaseWindow(std::move(id)) {
  AttachBackground(MakeBackground(background));
}

CWindow::~CWindow() = default;

// m_Background is set before SetSize, so this class's SetSize can tile-align the window against
// it. The background is then sized to the window's possibly enlarged size, not to its own.
void CWindow::AttachBackground(boost::intrusive_ptr<CImageWidget> background) {
  m_Background = std::move(background);
  const misc::FloatVector size = m_Background->GetSize();
  SetSize(size.X, size.Y);
  m_Background->SetSize(GetSize().X, GetSize().Y);
  m_Background->SetAnchors(kAllAnchors);
  graphics::CImage& image = m_Background->GetImage();
  image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage | graphics::CImage::FlagIntDest);
  AddWidget(m_Background);
}

// The steps only take effect at the next SetSize; the current size is left as it is.
void CWindow::SetTileSteps(int x, int y) {
  m_TileStepX = x;
  m_TileStepY = y;
}

void CWindow::SetSize(float width, float height) {
  CBaseWindow::SetSize(width, height);
  // Nothing is aligned when both steps are 0 or there is no background.
  if ((m_TileStepX == 0 && m_TileStepY == 0) || !m_Background) return;
  // The texture is split into thirds. For example, a 96 x 96 texture gives 32 x 32 border cells,
  // and a window width of 150 leaves a middle of 150 - 64 = 86.
  const misc::IntVector cell = m_Background->GetImage().GetTextureSize() / 3;
  const misc::FloatVector& size = GetSize();
  const std::int64_t middleX = misc::NumberCast<int>(size.X - 2.0f * static_cast<float>(cell.X));
  const std::int64_t middleY = misc::NumberCast<int>(size.Y - 2.0f * static_cast<float>(cell.Y));
  // With step 16, the middle 86 rises to 96, so the window grows to 96 + 2 * 32 = 160.
  const std::int64_t alignedX = AlignToStep(middleX, m_TileStepX);
  const std::int64_t alignedY = AlignToStep(middleY, m_TileStepY);
  if (alignedX == middleX && alignedY == middleY) return;
  // Once: beyond float precision a second round could find the sizes unaligned again.
  CBaseWindow::SetSize(static_cast<float>(alignedX + 2 * std::int64_t{cell.X}),
                       static_cast<float>(alignedY + 2 * std::int64_t{cell.Y}));
}

// The full texture size of the background, with no tile alignment applied.
misc::FloatVector CWindow::GetPreferredSize() const {
  if (!m_Background) return {0.0f, 0.0f};
  return misc::FloatVector(m_Background->GetImage().GetTextureSize());
}

// A null host clears the handle, and IsScripted then fails even when a table is given.
void CWindow::SetScript(lua::CLua* host, const std::string& table,
                        const std::string& actionScript) {
  m_Lua = host ? host->GetRef() : lua::CLuaRef();
  m_ScriptTable = table;
  m_ActionScript = actionScript;
}

template <class R, class... A>
R CWindow::CallHook(const char* suffix, const A&... args) {
  lua::CLua* host = ScriptHost();
  if (!host) return R();
  const CKeepAlive self(*this);
  const std::string name = m_ScriptTable + suffix;
  CWindow* window = this;
  const lua::CallResult<R> result = lua::TryCallLuaHook<R>(*host, name.c_str(), window, args...);
  // A missing hook goes to m_HookReport, and result.value is still returned.
  if (result.missing) ReportMissingHook(*host, suffix);
  if constexpr (!std::is_void_v<R>) return result.value;
}

// For example, id "menu" gives window "menu", which is the form the hook report and the draw-state
// report use.
std::wstring CWindow::Owner() const {
  return GetId().empty() ? L"a window without id" : L"window \"" + GetId() + L"\"";
}

// The report gets the full hook list and the consequence of the hooks being absent.
void CWindow::ReportMissingHook(lua::CLua& host, const char* suffix) {
  m_HookReport.Missing(host, m_ScriptTable, suffix, Owner(), kHooks,
                       "the window's events that would call them count as not handled");
}

// The check stops at the first missing hook in kHooks order, so a table that lacks several hooks
// gets one report. IsScripted guarantees that ScriptHost is not null here.
void CWindow::CheckScriptHooks() {
  if (!IsScripted()) return;
  for (const char* suffix : kHooks) {
    if (!lua::HasGlobal(*ScriptHost(), (m_ScriptTable + suffix).c_str())) {
      ReportMissingHook(*ScriptHost(), suffix);
      return;
    }
  }
}

void CWindow::OnChildAction(const std::wstring& action, CWidget* sender) {
  lua::CLua* host = ScriptHost();
  if (!host) return;
  const CKeepAlive self(*this);
  CWindow* window = this;
  // A table hook takes precedence over on_action_script. With neither set, the action is dropped.
  if (!m_ScriptTable.empty()) {
    CallHook<void>(".OnChildAction", action, sender);
  } else if (!m_ActionScript.empty()) {
    lua::CallLuaFunction(*host, m_ActionScript.c_str(), window, action, sender);
  }
}

// Does nothing, so a hook can call it like the other Super handlers.
void CWindow::SuperOnChildAction(const std::wstring&, CWidget*) {}

bool CWindow::OnChar(wchar_t ch, int modifiers, int keyData, bool broadcast) {
  if (IsScripted()) {
    // The script gets the character as a UTF-8 string.
    const std::string text = platform::WideToUtf8(std::wstring(1, ch));
    return CallHook<bool>(".OnChar", text, modifiers, keyData, broadcast);
  }
  return CBaseWindow::OnChar(ch, modifiers, keyData, broadcast);
}

bool CWindow::OnKeyDown(int key, int modifiers, int keyData, bool broadcast) {
  if (IsScripted()) return CallHook<bool>(".OnKeyDown", key, modifiers, keyData, broadcast);
  return CBaseWindow::OnKeyDown(key, modifiers, keyData, broadcast);
}

bool CWindow::OnKeyUp(int key, int modifiers, int keyData, bool broadcast) {
  if (IsScripted()) return CallHook<bool>(".OnKeyUp", key, modifiers, keyData, broadcast);
  return CBaseWindow::OnKeyUp(key, modifiers, keyData, broadcast);
}

bool CWindow::OnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) {
  // While dragging, no hook or base handler sees mouse moves.
  if (m_Dragging) {
    // Every move comes in two passes with the same point; the window moves once, on the
    // broadcast pass.
    if (!broadcast) return true;
    // The wanted offset is point + offset - drag point; the absolute position moves alike.
    const misc::FloatVector from = GetAbsPos(true);
    // For example, pressed at local point (10, 5) and now at (30, 5), the window moves right by
    // 20.
    misc::FloatVector to = from + (misc::FloatVector(point) - m_DragPoint);
    const graphics::CRenderer* renderer =
        core::g_Application ? core::g_Application->GetRenderer() : nullptr;
    // Without a renderer, the position is not clamped.
    if (renderer) {
      const misc::FloatVector limit =
          misc::FloatVector(renderer->GetSourceResolution()) - GetSize();
      // The window stays inside the source resolution. When the window is larger than the screen,
      // high is negative: for example, a resolution of 800 and a width of 1000 clamp x to the
      // range -200 to 0.
      const auto clampAxis = [](float value, float high) {
        return high < 0 ? std::clamp(value, high, 0.0f) : std::clamp(value, 0.0f, high);
      };
      to = {clampAxis(to.X, limit.X), clampAxis(to.Y, limit.Y)};
    }
    // The offset changes by the same delta as the clamped absolute position, which keeps any
    // parent offset intact.
    const misc::FloatVector moved = GetOffset() + (to - from);
    SetOffset(moved.X, moved.Y);
    return true;
  }
  // The move hook only sees moves that are not part of a drag.
  if (IsScripted()) return CallHook<bool>(".OnMouseMove", point, modifiers, broadcast);
  return CBaseWindow::OnMouseMove(point, modifiers, broadcast);
}

bool CWindow::OnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                          bool broadcast) {
  // A drag can start only if neither the script nor the base handled the press, and only on the
  // non-broadcast pass.
  const bool handled =
      IsScripted() ? CallHook<bool>(".OnMouseDown", point, static_cast<int>(button), modifiers, broadcast)
                   : CBaseWindow::OnMouseDown(point, button, modifiers, broadcast);
  if (handled) return true;
  if (broadcast) return false;
  const misc::FloatVector& size = GetSize();
  // The point is tested as local to the window's top-left corner.
  const bool inside = point.X >= 0 && point.Y >= 0 && static_cast<float>(point.X) < size.X &&
                      static_cast<float>(point.Y) < size.Y;
  // Any button can start a drag; the button is not checked.
  m_Dragging = m_Moveable && inside;
  m_DragPoint = misc::FloatVector(point);
  return m_Dragging;
}

bool CWindow::OnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                        bool broadcast) {
  // Any release clears the drag, on either pass and before the script sees it.
  m_Dragging = false;
  if (IsScripted())
    return CallHook<bool>(".OnMouseUp", point, static_cast<int>(button), modifiers, broadcast);
  return CBaseWindow::OnMouseUp(point, button, modifiers, broadcast);
}

bool CWindow::OnDoubleClick(const misc::IntVector& point, int modifiers, bool broadcast) {
  if (IsScripted()) return CallHook<bool>(".OnDoubleClick", point, modifiers, broadcast);
  return CBaseWindow::OnDoubleClick(point, modifiers, broadcast);
}

bool CWindow::OnMouseWheel(const misc::IntVector& point, int steps, int modifiers, bool broadcast) {
  if (IsScripted()) return CallHook<bool>(".OnMouseWheel", point, steps, modifiers, broadcast);
  return CBaseWindow::OnMouseWheel(point, steps, modifiers, broadcast);
}

// These handlers skip the hooks and the drag handling and go straight to CBaseWindow.
bool CWindow::SuperOnChar(wchar_t ch, int modifiers, int keyData, bool broadcast) {
  return CBaseWindow::OnChar(ch, modifiers, keyData, broadcast);
}
bool CWindow::SuperOnKeyDown(int key, int modifiers, int keyData, bool broadcast) {
  return CBaseWindow::OnKeyDown(key, modifiers, keyData, broadcast);
}
bool CWindow::SuperOnKeyUp(int key, int modifiers, int keyData, bool broadcast) {
  return CBaseWindow::OnKeyUp(key, modifiers, keyData, broadcast);
}
bool CWindow::SuperOnMouseMove(const misc::IntVector& point, int modifiers, bool broadcast) {
  return CBaseWindow::OnMouseMove(point, modifiers, broadcast);
}
bool CWindow::SuperOnMouseDown(const misc::IntVector& point, MouseButtons button, int modifiers,
                               bool broadcast) {
  return CBaseWindow::OnMouseDown(point, button, modifiers, broadcast);
}
bool CWindow::SuperOnMouseUp(const misc::IntVector& point, MouseButtons button, int modifiers,
                             bool broadcast) {
  return CBaseWindow::OnMouseUp(point, button, modifiers, broadcast);
}
bool CWindow::SuperOnDoubleClick(const misc::IntVector& point, int modifiers, bool broadcast) {
  return CBaseWindow::OnDoubleClick(point, modifiers, broadcast);
}
bool CWindow::SuperOnMouseWheel(const misc::IntVector& point, int steps, int modifiers,
                                bool broadcast) {
  return CBaseWindow::OnMouseWheel(point, steps, modifiers, broadcast);
}

// The static empty string keeps the returned reference valid outside a load.
const std::wstring& CWindow::GetLoadingId() {
  static const std::wstring none;
  return g_LoadingId ? *g_LoadingId : none;
}

// For example, id "menu" gives ` of window "menu"`.
std::wstring CWindow::OfLoadingWindow() {
  const std::wstring& window = GetLoadingId();
  return window.empty() ? std::wstring() : L" of window \"" + window + L"\"";
}

void CWindow::ReportDefinitionMistake(int level, const std::wstring& text) { GetLog().LogStringOnce(level, text); }

// The Scope struct saves the enclosing load's id and restores it on any exit, so a window loaded
// inside another window's load hands the outer id back.
void CWindow::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) {
  struct Scope {
    const std::wstring* outer = g_LoadingId;
    ~Scope() { g_LoadingId = outer; }
  } scope;
  // This points into node, so it is valid only for this call.
  g_LoadingId = &node.GetValue(L"id");
  const misc::CStringTable::CReferenceScope texts(node.GetValue(L"id").empty() ? std::wstring()
                                                                                : L"window \"" + node.GetValue(L"id") + L"\"");
  LoadDefinition(node, templates);
}

void CWindow::LoadDefinition(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) {
  // What a lookup such as GetChildByAttribute ("window", "id", id) gives for an id it lacks.
  m_LoadedFromNothing = &node == &core::CSettingsGroup::GetEmptyGroup();
  // The report is made and the load goes on, so an empty window is still built.
  if (m_LoadedFromNothing) ReportNoDefinition();
  // Sounds, effects, tile steps, insets and background come from the template-resolved group. The
  // script settings and moveable are read from the node itself.
  const core::CSettingsGroup& look = GetTemplate(node, templates, L"window_template");
  look.ReadString(L"open_sound", m_OpenSound);
  look.ReadString(L"close_sound", m_CloseSound);
  look.ReadString(L"show_effect", m_ShowEffect);
  look.ReadString(L"hide_effect", m_HideEffect);
  ReadIntValue(look, L"tile_step_x", m_TileStepX);
  ReadIntValue(look, L"tile_step_y", m_TileStepY);
  // When no host is found for the "lua" value, the window stays unscripted.
  lua::CLua* host = FindScriptHost(node.GetValue(L"lua"), node.GetValue(L"id"));
  m_Lua = host ? host->GetRef() : lua::CLuaRef();
  node.GetValueIfExists(L"on_action_script", m_ActionScript);
  node.GetValueIfExists(L"lua_overload_table", m_ScriptTable);
  FloatInsets insets;
  const core::CSettingsGroup& insetsNode = look.GetChild(L"insets");
  ReadFloatValue(insetsNode, L"left", insets.Left);
  ReadFloatValue(insetsNode, L"top", insets.Top);
  ReadFloatValue(insetsNode, L"right", insets.Right);
  ReadFloatValue(insetsNode, L"bottom", insets.Bottom);
  SetInsets(insets);
  node.ReadBool(L"moveable", m_Moveable);
  // On a reload, the previous background is removed so that only the new one stays a child.
  if (m_Background) RemoveWidget(m_Background);
  boost::intrusive_ptr<CImageWidget> background(
      new CImageWidget(look.GetValue(L"background"), std::wstring(), 0, 0));
  // A tool tip is built only when the template names a label_template. Without one, ShowToolTip
  // does nothing.
  if (!look.GetValue(L"label_template").empty()) LoadToolTip(look, templates);
  AttachBackground(background);
  // The background is added before CBaseWidget::Load runs on the node.
  CBaseWidget::Load(node, templates);
}

// Named with the lookup that gave nothing, when a script made it, and the script line that
// names its id.
void CWindow::ReportNoDefinition() {
  // An empty element means no script lookup miss was recorded, so the generic message is used
  // without a script line.
  const core::CSettingsGroup::LookupMiss& miss = core::CSettingsGroup::LastScriptLookupMiss();
  if (miss.element.empty()) {
    lua::ReportLookupMiss(GetLog(), core::Error,
                          "A window is loaded from no definition: the window id looked up is not in the GUI file, so "
                          "the window stays empty",
                          std::string_view());
    return;
  }
  // For example, element window, attribute id and text menu give <window id="menu">.
  const std::string element = platform::WideToUtf8(L"<" + miss.element + L" " + miss.attribute + L"=\"" + miss.text + L"\">");
  lua::ReportLookupMiss(GetLog(), core::Error,
                        "A window is loaded from no definition: GetChildByAttribute found no " + element +
                            ", so the window stays empty",
                        platform::WideToUtf8(miss.text));
}

// The label starts hidden, with zero insets, until ShowToolTip.
void CWindow::LoadToolTip(const core::CSettingsGroup& look, const core::CSettingsGroup& templates) {
  m_ToolTipLabel = new CLabelWidget;
  m_ToolTipLabel->Load(look, templates);
  m_ToolTipLabel->SetJustifications(JustifyCenterH, JustifyTop);
  m_ToolTipLabel->AddFlags(FlagHidden);
  m_ToolTipLabel->SetInsets(FloatInsets());
  m_ToolTipLabel->SetFrameOutline(false);
  // Cleared first, so a reload without tool_tip_background drops any earlier tip image.
  m_ToolTipBackground = nullptr;
  if (!look.GetValue(L"tool_tip_background").empty()) {
    m_ToolTipBackground =
        new CImageWidget(look.GetValue(L"tool_tip_background"), std::wstring(), 0, 0);
    graphics::CImage& image = m_ToolTipBackground->GetImage();
    image.SetFlags(image.GetFlags() | graphics::CImage::FlagBoxImage);
    m_ToolTipLabel->SetFrameOutline(false);
  }
  if (m_ToolTipBackground) {
    const core::CSettingsGroup& insetsNode = look.GetChild(L"tool_tip_background_insets");
    FloatInsets insets;
    ReadFloatValue(insetsNode, L"left", insets.Left);
    ReadFloatValue(insetsNode, L"top", insets.Top);
    ReadFloatValue(insetsNode, L"right", insets.Right);
    ReadFloatValue(insetsNode, L"bottom", insets.Bottom);
    // The insets are kept as integers because ToolTipRect works on integer rects.
    m_ToolTipInsets = {misc::NumberCast<int>(insets.Left), misc::NumberCast<int>(insets.Top),
                       misc::NumberCast<int>(insets.Right), misc::NumberCast<int>(insets.Bottom)};
    // Justification and word break are read only when a tip background exists; otherwise the label
    // stays centred horizontally and top-justified.
    const auto [h, v] = JustificationsIn(look.GetValue(L"label_justification"));
    m_ToolTipLabel->SetJustifications(h, v);
    const bool wordBreak = look.GetBool(L"multi_string_flag");
    m_ToolTipLabel->SetWordBreak(wordBreak);
    // With word break, the width comes from label_width and the height starts at 0.
    if (wordBreak) {
      float width = 0.0f;
      ReadFloatValue(look, L"label_width", width);
      m_ToolTipLabel->SetSize(width, 0.0f);
    }
  }
  if (!look.GetValue(L"tool_tip_color").empty()) {
    graphics::Color color = m_ToolTipLabel->GetColor();
    ReadColorValue(look, L"tool_tip_color", color);
    m_ToolTipLabel->SetColor(color);
  }
  if (!look.GetValue(L"tool_tip_bkcolor").empty()) {
    // Starts from fully transparent 0, 0, 0, 0 instead of the label's current color, unlike
    // tool_tip_color.
    graphics::Color color(0, 0, 0, 0);
    ReadColorValue(look, L"tool_tip_bkcolor", color);
    m_ToolTipLabel->SetBackgroundColor(color);
  }
}

// The script draws first, below the base window's widgets, and the tool tip is drawn last, above
// everything.
void CWindow::DoDraw(graphics::CRenderer& renderer) {
  if (IsScripted()) {
    // The guard's Close result is reported when the hook leaves renderer states unbalanced.
    graphics::CRenderer::CScriptStateGuard states(renderer);
    CallHook<void>(".DoDraw", &renderer);
    ReportUnbalancedStates(states.Close(), m_ScriptTable + ".DoDraw", Owner());
  }
  CBaseWindow::DoDraw(renderer);
  // The tip is drawn only while FlagHidden is clear, that is, between ShowToolTip and HideToolTip.
  if (m_ToolTipLabel && (m_ToolTipLabel->GetFlags() & FlagHidden) == 0) {
    if (m_ToolTipBackground) m_ToolTipBackground->Draw(renderer);
    m_ToolTipLabel->Draw(renderer);
  }
}

// Each frame the script updates first, then a tip whose source left the window is hidden, then the
// tip background follows the label.
void CWindow::DoUpdate() {
  if (IsScripted()) CallHook<void>(".DoUpdate");
  // A tip whose widget was removed meanwhile gets no move that would hide it.
  if (m_ToolTipSource && m_ToolTipSource->OwnerWindow() != this) HideToolTip();
  // This runs every frame, so the background tracks the label's latest offset and size.
  PlaceToolTipBackground();
  CBaseWindow::DoUpdate();
}

void CWindow::AddChildWindow(const WindowPtrT& window) { CBaseWindow::AddChildWindow(window); }

void CWindow::RemoveChildWindow() { CBaseWindow::RemoveChildWindow(); }

// Every audio parameter is kKeepSetting. The effect name is cleared once it is used, so an effect
// plays once per load while the sound plays on every show or hide.
void CWindow::Appear(std::wstring& sound, std::wstring& effect) {
  sound::CAudioManager* audio =
      core::g_Application ? core::g_Application->GetAudioManager() : nullptr;
  if (audio && !sound.empty())
    audio->Play(sound, kKeepSetting, kKeepSetting, static_cast<int>(kKeepSetting),
                static_cast<int>(kKeepSetting), kKeepSetting);
  // The name is cleared even when CreateEffect gives nothing.
  if (effect.empty()) return;
  if (const EffectPtrT created = CreateEffect(effect)) AddEffect(created);
  effect.clear();
}

void CWindow::OnShow() { Appear(m_OpenSound, m_ShowEffect); }

// Always reports the hide as accepted.
bool CWindow::OnHide() {
  Appear(m_CloseSound, m_HideEffect);
  return true;
}

// Shrinks the label rect by the tip insets. For example, label (100, 50, 80, 20) with all insets 4
// gives (104, 54, 72, 12).
misc::IntRect CWindow::ToolTipRect(const misc::IntRect& label) const {
  if (!m_ToolTipBackground) return label;
  const IntInsets& in = m_ToolTipInsets;
  return misc::IntRect(label.X + in.Left, label.Y + in.Top, label.Width - (in.Left + in.Right),
                       label.Height - (in.Top + in.Bottom));
}

// The label is centred horizontally on point, with its top at point.Y, then kept inside the
// window.
void CWindow::ShowToolTip(const misc::IntVector& point, const std::wstring& text,
                          CToolTipHelperWidget* source) {
  if (!m_ToolTipLabel) return;
  m_ToolTipSource = source;
  // The label resolves the texts it gets, and a tip's text comes resolved already.
  m_ToolTipLabel->SetText(misc::CStringTable::Literal(text));
  // Setting 0 clears FlagHidden along with every other flag.
  m_ToolTipLabel->SetFlags(0);
  m_ToolTipLabel->ResizeToFitText(true);
  const misc::FloatVector labelSize = m_ToolTipLabel->GetSize();
  m_ToolTipLabel->SetOffset(static_cast<float>(point.X) - labelSize.X / 2,
                            static_cast<float>(point.Y));
  // With a background, the inset rect is what gets kept inside the window.
  misc::IntRect rect = ToolTipRect(misc::IntRect(
      m_ToolTipLabel->GetOffset().X, m_ToolTipLabel->GetOffset().Y, labelSize.X, labelSize.Y));
  const misc::FloatVector& size = GetSize();
  // A negative position becomes 0, and an overflowing one becomes limit - length. For example,
  // width 300, x 260 and length 80 give 220; a length above the limit leaves the position
  // negative.
  const auto keepInside = [](int& pos, int length, float limit) {
    if (pos < 0)
      pos = 0;
    else if (static_cast<float>(pos) + static_cast<float>(length) > limit)
      pos = misc::NumberCast<int>(limit - static_cast<float>(length));
  };
  keepInside(rect.X, rect.Width, size.X);
  keepInside(rect.Y, rect.Height, size.Y);
  // Shifting back by the insets turns the clamped inset rect into the label's own offset.
  if (m_ToolTipBackground) {
    rect.X -= m_ToolTipInsets.Left;
    rect.Y -= m_ToolTipInsets.Top;
  }
  m_ToolTipLabel->SetOffset(static_cast<float>(rect.X), static_cast<float>(rect.Y));
}

// Clearing the source stops DoUpdate from hiding the tip again.
void CWindow::HideToolTip() {
  m_ToolTipSource = nullptr;
  if (m_ToolTipLabel) m_ToolTipLabel->SetFlags(FlagHidden);
}

// Uses the bounding box of the label's drawn poly, so the background follows the label's actual
// placement.
void CWindow::PlaceToolTipBackground() {
  if (!m_ToolTipLabel || !m_ToolTipBackground) return;
  const misc::IntRect rect = ToolTipRect(BoundingIntRect(m_ToolTipLabel->GetPoly()));
  m_ToolTipBackground->SetOffset(static_cast<float>(rect.X), static_cast<float>(rect.Y));
  m_ToolTipBackground->SetSize(static_cast<float>(rect.Width), static_cast<float>(rect.Height));
}

}  // namespace tarn::gui
