#include "qe/SceneWidget.h"

#include <array>
#include <cmath>
#include <map>

#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "gui/ControlServices.h"
#include "log/SubSystemLogClient.h"
#include "lua/Lua.h"
#include "qe/Cursor.h"
#include "qe/Level.h"
#include "qe/LevelHooks.h"
#include "qe/LuaThreadManager.h"
#include "qe/QuestXml.h"
#include "qe/SceneGroup.h"

namespace qe {

namespace {

using tarn::lua::CLua;
using tarn::misc::FloatVector;
using tarn::misc::IntVector;

// Keyed by the objects' serial numbers: an object made later at a freed address is a
// different object and must not run the old one's functions.
struct ScriptCache {
  std::map<std::uint64_t, std::array<std::string, CBaseSceneObject::ScriptCount>> Names;
  int Counter = 0;
};

ScriptCache& Cache() {
  static ScriptCache cache;
  return cache;
}

CLua* LevelLua() { return CLua::GetLua(L"qe_level"); }

template <class... A>
void CallLevel(const char* name, const A&... args) {
  if (CLua* lua = LevelLua()) lua->TryCallLuaFunction(name, args...);
}

template <class... A>
void CallThreadHost(const char* name, const A&... args) {
  if (CLua* lua = g_LuaThreadManager.GetLua()) lua->TryCallLuaFunction(name, args...);
}

// True when the scripts are busy with a click; a missing host or function means no.
bool IsClickThread() {
  CLua* lua = LevelLua();
  return lua && lua->TryCallLuaFunction<bool>("IsClikThread").value;
}

bool GetModifyFlag() {
  CLua* lua = LevelLua();
  return lua && lua->TryCallLuaFunction<bool>("quest.GetModifyFlag").value;
}

// A float of the node; 0 when absent or not a number.
float ReadFloatOrZero(const tarn::core::CSettingsGroup& node, std::wstring_view name) {
  float value = 0.0f;
  try {
    node.ReadFloat(name, value);
  } catch (const std::exception&) {
    tarn::gui::GetLog().LogFormat(tarn::core::Error, "scene widget: bad number in \"%ls\"",
                                  std::wstring(name).c_str());
    value = 0.0f;
  }
  return value;
}

// Every new widget (re)installs the runner, so a level always reaches the widgets' one.
void InstallRunner() {
  SetObjectScriptRunner([](CBaseSceneObject& object, int script) {
    if (script == CBaseSceneObject::ScriptMouseEnter) {
      CSceneWidget::RunMouseEnterScript(&object);
    } else if (script == CBaseSceneObject::ScriptMouseLeave) {
      CSceneWidget::RunMouseLeaveScript(&object);
    }
  });
}

}  // namespace

CSceneWidget::CSceneWidget() : CWidget(std::wstring(), 0, 0) { InstallRunner(); }

CSceneWidget::CSceneWidget(const std::wstring& templateName, bool showBorder,
                           const tarn::core::CSettingsGroup& templates)
    : CSceneWidget() {
  m_ShowBorder = showBorder;
  // The GUI definitions have their templates checked at start-up; a script's name is told here,
  // since without its template a close-up has no frame and a close button that shows nothing.
  if (m_ShowBorder && !templates.GetChildByAttributeRef(L"scene_widget_template", L"id", templateName))
    LogLookupMiss("CSceneWidget",
                  L"the GUI templates have no scene_widget_template \"" + templateName +
                      L"\": the scene widget has no frame, and its close button shows nothing",
                  templateName);
  BuildFromTemplate(templateName, templates);
}

CSceneWidget::~CSceneWidget() = default;

void CSceneWidget::BuildFromTemplate(const std::wstring& templateName,
                                     const tarn::core::CSettingsGroup& templates) {
  const auto& node = templates.GetChildByAttribute(L"scene_widget_template", L"id", templateName);
  if (!m_ShowBorder) return;
  m_CloseButton = new tarn::gui::CButtonWidget(tarn::graphics::CImage(), nullptr, std::wstring(), 0, 0);
  m_CloseButton->Load(node, templates);
  m_CloseButton->SetOffset(40.0f, 40.0f);
  m_CloseButton->SetText(m_CloseButtonText);
  FloatVector preferred = m_CloseButton->GetPreferredSize();
  m_CloseButton->SetSize(preferred.X, preferred.Y);
  AddWidget(m_CloseButton);

  m_Background = new tarn::gui::CImageWidget(node.GetValue(L"background"), std::wstring(), 0, 0);
  m_Background->SetSize(GetSize().X, GetSize().Y);
  auto& image = m_Background->GetImage();
  image.SetFlags(image.GetFlags() | tarn::graphics::CImage::FlagBoxImage | tarn::graphics::CImage::FlagIntDest);

  const auto& insets = node.GetChild(L"insets");
  SetInsets(tarn::gui::FloatInsets(ReadFloatOrZero(insets, L"left"), ReadFloatOrZero(insets, L"top"),
                                   ReadFloatOrZero(insets, L"right"), ReadFloatOrZero(insets, L"bottom")));
}

void CSceneWidget::Load(const tarn::core::CSettingsGroup& node, const tarn::core::CSettingsGroup& templates) {
  node.ReadBool(L"show_border", m_ShowBorder);
  BuildFromTemplate(node.GetValue(L"scene_widget_template"), templates);
  CWidget::Load(node, templates);
}

void CSceneWidget::SetScene(CScene* scene) {
  const auto& insets = GetInsets();
  FloatVector size(insets.Left + insets.Right, insets.Top + insets.Bottom);
  m_Scene = scene;
  if (m_Scene) {
    m_SceneOffset = FloatVector(insets.Left, insets.Top);
    size = size + m_Scene->GetSize();
    if (m_Scene->ReadFlag(CScene::FlagSceneInNewWindow)) {
      FloatVector offset = m_Scene->GetOffset() - m_SceneOffset;
      SetOffset(offset.X, offset.Y);
    }
  }
  SetSize(size.X, size.Y);
  if (m_Background) m_Background->SetSize(GetSize().X, GetSize().Y);
  tarn::gui::InvalidatePointer();
}

void CSceneWidget::SetSize(float width, float height) {
  CBaseWidget::SetSize(width, height);
  UpdateCloseButtonPos();
}

void CSceneWidget::SetCloseButtonText(const std::wstring& text) {
  m_CloseButtonText = text;
  if (!m_CloseButton) return;
  m_CloseButton->SetText(text);
  FloatVector preferred = m_CloseButton->GetPreferredSize();
  m_CloseButton->SetSize(preferred.X, preferred.Y);
  UpdateCloseButtonPos();
}

void CSceneWidget::UpdateCloseButtonPos() {
  if (!m_CloseButton) return;
  const FloatVector& button = m_CloseButton->GetSize();
  m_CloseButton->SetOffset(GetSize().X / 2.0f - button.X / 2.0f, GetSize().Y - button.Y);
}

void CSceneWidget::DisableCloseButton(bool disable) {
  if (!m_CloseButton) return;
  if (disable) {
    m_CloseButton->AddFlags(FlagDisabled);
  } else {
    m_CloseButton->RemFlags(FlagDisabled);
  }
}

void CSceneWidget::DoDraw(tarn::graphics::CRenderer& renderer) {
  if (m_Background) m_Background->Draw(renderer);
  if (m_Scene) {
    tarn::graphics::CRenderer::CStateGuard guard(renderer);
    const auto rect = tarn::misc::Poly4FromRect(
        tarn::misc::FloatRect(m_SceneOffset.X, m_SceneOffset.Y, m_Scene->GetSize().X, m_Scene->GetSize().Y));
    renderer.SetClipPoly(rect);
    renderer.RenderFilledPoly4(rect, tarn::graphics::Color(255, 0, 0, 0));
    renderer.ApplyMatrix(tarn::misc::MatrixTranslation(m_SceneOffset.X, m_SceneOffset.Y));
    m_Scene->DrawGame(&renderer);
  }
  CBaseWidget::DoDraw(renderer);
}

void CSceneWidget::DoUpdate() {
  // What the player took away (removed) is passed over: a clip found plays none of its sounds.
  if (m_Scene) m_Scene->UpdateGame();
}

CBaseSceneObject* CSceneWidget::HitTest(const IntVector& point) const {
  if (!m_Scene) return nullptr;
  // The difference of whole numbers, worked out in double: the same as in int for every
  // offset an int can hold, with no overflow for a scene moved beyond that.
  auto along = [](int position, float offset) {
    return static_cast<float>(position - std::trunc(static_cast<double>(offset)));
  };
  const FloatVector scenePoint(along(point.X, m_SceneOffset.X), along(point.Y, m_SceneOffset.Y));
  // Only the scene's own rectangle is drawn: what an object or area has beyond it (over a
  // close-up's frame) is out of sight, and takes no clicks.
  const FloatVector& size = m_Scene->GetSize();
  if (!(scenePoint.X >= 0.0f && scenePoint.Y >= 0.0f && scenePoint.X < size.X && scenePoint.Y < size.Y))
    return nullptr;
  return m_Scene->HitTest(scenePoint);
}

bool CSceneWidget::OnMouseMove(const IntVector& point, int modifiers, bool broadcast) {
  if (CBaseWidget::OnMouseMove(point, modifiers, broadcast)) return true;
  if (broadcast) return false;
  if (!m_Scene) return true;
  CLevel* level = m_Scene->GetParentLevel();
  if (CBaseSceneObject* hit = HitTest(point)) {
    if (level) level->UpdateFocusedObject(hit);
  } else if (level && point.X <= GetSize().X && point.Y <= GetSize().Y) {
    level->UpdateFocusedObject(nullptr);
  }
  return true;
}

bool CSceneWidget::OnMouseDown(const IntVector& point, MouseButtons button, int modifiers, bool broadcast) {
  if (!CBaseWidget::OnMouseDown(point, button, modifiers, broadcast)) ProcessClick(point);
  return true;
}

bool CSceneWidget::OnMouseUp(const IntVector& point, MouseButtons button, int modifiers, bool broadcast) {
  if (!CBaseWidget::OnMouseUp(point, button, modifiers, broadcast) && g_Cursor.GetIsDrag()) {
    ProcessClick(point);
  }
  return true;
}

void CSceneWidget::ProcessClick(const IntVector& point) {
  const FloatVector clickPos =
      GetAbsPos(false) + FloatVector(static_cast<float>(point.X), static_cast<float>(point.Y));
  if (CBaseSceneObject* hit = HitTest(point)) {
    RunMouseCickScript(hit, clickPos);
    // The click may have taken, hidden or disabled what the pointer rests on: it is worked out
    // again, so that a thing found no longer keeps its hint, its scripts or its pointer.
    tarn::gui::InvalidatePointer();
    return;
  }
  if (IsClickThread()) return;
  CallLevel("wrong_click", clickPos);
  CallLevel("clear_cursor");
}

void CSceneWidget::RunMouseCickScript(CBaseSceneObject* object, const FloatVector& clickPos) {
  // Held: the level's scripts called before the object's own may take it out of the scene.
  const boost::intrusive_ptr<CBaseSceneObject> held(object);
  if (IsClickThread()) return;
  CallLevel("quest.SetModifyFlag", false);
  g_Cursor.SetIsDrag(false);
  CallLevel("quest.SetClickPos", clickPos);
  RunObjectScript(CBaseSceneObject::ScriptMouseClick, object, true, true);
  if (!GetModifyFlag()) CallLevel("wrong_click", clickPos);
  CallLevel("clear_cursor");
}

void CSceneWidget::RunIventoryClickScript(CBaseSceneObject* object) {
  RunObjectScript(CBaseSceneObject::ScriptInventoryClick, object, true, false);
}

void CSceneWidget::RunMouseEnterScript(CBaseSceneObject* object) {
  if (!IsClickThread()) RunObjectScript(CBaseSceneObject::ScriptMouseEnter, object, false, false);
}

void CSceneWidget::RunMouseLeaveScript(CBaseSceneObject* object) {
  if (!IsClickThread()) RunObjectScript(CBaseSceneObject::ScriptMouseLeave, object, false, false);
}

void CSceneWidget::ClearScriptCache() {
  Cache().Names.clear();
  Cache().Counter = 0;
}

void CSceneWidget::RunObjectScript(int kind, CBaseSceneObject* object, bool withEvents, bool wrongItem) {
  if (!object) return;
  // Held: the group may be one only a script keeps, and the script run below may collect it.
  const boost::intrusive_ptr<CSceneGroup> group(object->GetParentGroup());
  if (group && group->ReadObjectFlag(CBaseSceneObject::ObjectFlagDisable)) return;
  CBaseSceneObject* self = object;
  std::string script = object->GetLuaScript(kind);
  if (script.empty() && group) {
    script = group->GetLuaScript(kind);
    self = group.get();
  }
  if (script.empty() && !wrongItem) return;

  std::string name;
  auto cached = Cache().Names.find(self->GetSerial());
  if (cached != Cache().Names.end() && !cached->second[kind].empty()) {
    name = cached->second[kind];
  } else if (script.empty()) {
    name = "empty_script_function";
  } else {
    CLua* lua = LevelLua();
    const std::string chunk = ScriptChunkName(ObjectKind(*self), self->GetIdRef(), "s" + std::to_string(kind + 1));
    // A script that does not compile is said in its own words, and is no script: it runs as
    // an empty one would, and is compiled (and said) again when it runs again.
    if (lua && ReportAttributeScriptError(*lua, script, chunk)) {
      if (!wrongItem) return;
      name = "empty_script_function";
    } else {
      name = "__object_script_" + std::to_string(Cache().Counter++);
      // The script starts on the first line, so an error's line is the line in the script.
      std::string text = "function " + name + "(self) ";
      if (withEvents) text += "pre_click_event() ";
      text += script;
      if (wrongItem) text += "\nwrone_item_click()";
      if (withEvents) text += "\npost_click_event()";
      text += "\nend";
      if (lua) lua->Run(text, chunk);
      Cache().Names[self->GetSerial()][kind] = name;
    }
  }
  if (withEvents) CallThreadHost("quest.SetScriptObject", self);
  CallThreadHost("CreateScript", name, self);
}

void CSceneWidget::CloseScene() {
  m_Dead = true;
  tarn::gui::InvalidatePointer();
  CSceneWidget* self = this;
  CallLevel("quest._OnCloseScene", self);
  CallLevel("quest.OnCloseScene", self);
  CallLevel("quest.OnLevelChanged");
}

std::vector<boost::intrusive_ptr<CSceneWidget>> CSceneWidget::ChildScenes() const {
  std::vector<boost::intrusive_ptr<CSceneWidget>> scenes;
  for (auto it = GetWidgets(); !it.IsEnd(); it.Next()) {
    if (auto* scene = dynamic_cast<CSceneWidget*>(it.Get().get())) scenes.emplace_back(scene);
  }
  return scenes;
}

std::vector<IHintsSceneView::ChildScene> CSceneWidget::GetChildScenes() const {
  std::vector<ChildScene> scenes;
  // A child is gone when its widget carries FlagDead; a closed scene alone still counts.
  for (const auto& scene : ChildScenes())
    scenes.push_back(ChildScene{scene->GetSceneId(), (scene->GetFlags() & FlagDead) != 0});
  return scenes;
}

void CSceneWidget::CloseChildScenes() {
  for (const auto& scene : ChildScenes()) scene->CloseScene();
}

void CSceneWidget::CloseChildSceneById(const std::wstring& id) {
  for (const auto& scene : ChildScenes()) {
    if (scene->GetSceneId() == id) scene->CloseScene();
  }
}

void CSceneWidget::OnChildAction(const std::wstring& action, tarn::gui::CWidget* sender) {
  CWidget::OnChildAction(action, sender);
  if (!m_CloseButton || sender != m_CloseButton.get() || action != L"pressed") return;
  boost::intrusive_ptr<CSceneWidget> keepAlive(this);
  if (CBaseWidget* parent = GetParentWidget()) parent->OnChildAction(L"close_button_pressed", this);
  CloseScene();
}

}  // namespace qe
