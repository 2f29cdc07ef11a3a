/*
 * Holds a level's scenes, sounds and two level scripts, and reads and writes them as a "level"
 * element. It also tracks the object under the cursor so that its leave and enter scripts, the Lua
 * cursor and the hint text follow it. A level claims a scene by setting itself as the scene's
 * parent. The copy constructor shares scenes without claiming them, and Clone copies each scene
 * and claims the copy. The destructor ends effects and clears links only for scenes whose parent
 * is still this level.
 */
#include "qe/Level.h"

#include <set>
#include <unordered_set>

#include "core/SettingsGroup.h"
#include "log/LogLevel.h"
#include "log/SubSystemLogClient.h"
#include "lua/Lua.h"
#include "misc/StringTable.h"
#include "misc/XmlElement.h"
#include "misc/XmlWriter.h"
#include "qe/Cursor.h"
#include "qe/EffectsList.h"
#include "qe/LevelHooks.h"
#include "qe/QuestXml.h"
#include "qe/SceneGroup.h"

namespace qe {

using tarn::core::CSettingsGroup;

namespace {

bool IsIndex(int index, int count) { return index >= 0 && index < count; }

}  // namespace

// Copies the scene pointers, so both levels hold the same scenes while the scenes still name the
// source level as their parent; m_File is not copied.
CLevel::CLevel(const CLevel& other)
    : CTreeNode(other),
      m_Scenes(other.m_Scenes),
      m_Id(other.m_Id),
      m_Sounds(other.m_Sounds),
      m_Scripts(other.m_Scripts),
      m_FocusedObject(other.m_FocusedObject),
      m_ShowChildSceneAreas(other.m_ShowChildSceneAreas) {}

CLevel::~CLevel() {
  // The effects on this level's objects end here; a fade on another level (a fresh copy of this
  // one, started while Lua has yet to collect this one) goes on, and so does one on the scenes
  // of a level this one only shares them with (a copy made by a script).
  std::unordered_set<const CBaseSceneObject*> own;
  for (const auto& scene : m_Scenes) {
    if (scene->GetParentLevel() != this) continue;
    for (const auto& object : scene->GetObjectList()) {
      own.insert(object.get());
      // Objects inside a group are gathered too, one level deep, so effects aimed at a grouped
      // object also end.
      if (object->GetType() == CBaseSceneObject::GroupType)
        for (const auto& child : static_cast<const CSceneGroup&>(*object).GetChildList()) own.insert(child.get());
    }
    for (const auto& area : scene->GetAreaList()) own.insert(area.get());
  }
  g_EffectsList.Drop([&own](const CBaseEffect& effect) {
    const CBaseSceneObject* target = effect.GetTarget();
    // An effect with no target is dropped as well.
    return !target || own.count(target) != 0;
  });
  // Scenes still held elsewhere, such as by a scene widget or a shared copy, stop reaching this
  // level.
  for (const auto& scene : m_Scenes)
    if (scene->GetParentLevel() == this) scene->SetParentLevel(nullptr);
}

void CLevel::RemoveScene(CScene& scene) { RemoveAll(m_Scenes, scene); }

void CLevel::InsertScene(boost::intrusive_ptr<CScene> scene, CScene* after) {
  if (!scene) return;
  // The parent is set even for a scene taken from another level, so it reports this one from now
  // on.
  scene->SetParentLevel(this);
  InsertAfter(m_Scenes, std::move(scene), after);
}

std::wstring CLevel::GetSound(int index) const {
  // An index outside 0..SoundCount-1 reads as empty here and is ignored by SetSound; the script
  // accessors below treat ScriptCount the same way.
  return IsIndex(index, SoundCount) ? m_Sounds[static_cast<std::size_t>(index)] : std::wstring();
}

void CLevel::SetSound(const std::wstring& sound, int index) {
  if (IsIndex(index, SoundCount)) m_Sounds[static_cast<std::size_t>(index)] = sound;
}

std::string CLevel::GetLuaScript(int index) const {
  return IsIndex(index, ScriptCount) ? m_Scripts[static_cast<std::size_t>(index)] : std::string();
}

void CLevel::SetLuaScript(const std::string& script, int index) {
  if (IsIndex(index, ScriptCount)) m_Scripts[static_cast<std::size_t>(index)] = script;
}

CScene* CLevel::GetSceneById(const std::wstring& id) const {
  for (const auto& scene : m_Scenes)
    if (scene->GetId() == id) return scene.get();
  return nullptr;
}

void CLevel::UpdateLinks() {
  for (const auto& scene : m_Scenes) scene->SetParentLevel(this);
}

CBaseSceneObject* CLevel::FindObjectById(const std::wstring& id, bool searchGroups, bool includeRemoved) const {
  for (const auto& scene : m_Scenes)
    if (CBaseSceneObject* object = scene->FindObjectById(id, searchGroups, includeRemoved)) return object;
  return nullptr;
}

void CLevel::RemoveObject(const std::wstring& id) {
  CScene* owner = nullptr;
  CBaseSceneObject* found = nullptr;
  // With no break, the object removed is the last top-level object with the id, in the last scene
  // that has one; grouped objects are not searched.
  for (const auto& scene : m_Scenes)
    for (const auto& object : scene->GetObjectList())
      if (object->GetIdRef() == id) {
        owner = scene.get();
        found = object.get();
      }
  if (!found) return;
  // The focus is dropped, without running its leave script, when it is the removed object or
  // belongs to it as a group, and the hint is cleared.
  if (m_FocusedObject && (m_FocusedObject.get() == found ||
                          static_cast<CBaseSceneObject*>(m_FocusedObject->GetParentGroup()) == found)) {
    m_FocusedObject = nullptr;
    ShowHint(nullptr);
  }
  // Keeps the scene alive through RemoveObject and UpdateTotalChildList, even if removing the
  // object drops the last other reference to it.
  boost::intrusive_ptr<CScene> keep(owner);
  owner->RemoveObject(*found);
  owner->UpdateTotalChildList();
}

void CLevel::UpdateFocusedObject(CBaseSceneObject* object) {
  // For the same object again, no script runs and the hint stays.
  if (object == m_FocusedObject.get()) return;
  const boost::intrusive_ptr<CBaseSceneObject> previous = m_FocusedObject;
  // Held: its enter script may take it out of the scene, and the scripts called after it may
  // collect the last script value of it.
  const boost::intrusive_ptr<CBaseSceneObject> focused(object);
  // Leave runs before enter, and on the held previous object, so its script can still reach it.
  if (previous) RunObjectScript(*previous, CBaseSceneObject::ScriptMouseLeave);
  tarn::lua::CLua* lua = GetLevelLua();
  if (object) {
    RunObjectScript(*object, CBaseSceneObject::ScriptMouseEnter);
    const CSceneGroup* group = object->GetParentGroup();
    // For an object inside a group, the cursor script gets the group's id.
    const std::wstring id = group ? group->GetIdRef() : object->GetIdRef();
    if (lua) lua->TryCallLuaFunction("cursor_lua_widget.SetGameCursor", id);
  } else if (previous && lua) {
    lua->TryCallLuaFunction("cursor_lua_widget.DropGameCursor");
  }
  // m_FocusedObject is set last, so scripts that read the focused object during enter or leave
  // still see the previous one.
  ShowHint(object);
  m_FocusedObject = object;
}

void CLevel::UpdateHint(CBaseSceneObject* object) {
  // Refreshes the text only for the focused object; a hint change on any other object shows
  // nothing.
  if (object && object == m_FocusedObject.get()) ShowHint(object);
}

void CLevel::ShowHint(const CBaseSceneObject* object) const {
  if (!object) {
    g_Cursor.SetHintText(std::wstring());
    return;
  }
  // An object with no hint of its own shows its group's hint, read within a string-table reference
  // scope built from the level's file and that owner.
  const CBaseSceneObject* owner = object->GetHint().empty() && object->GetParentGroup() ? object->GetParentGroup() : object;
  const tarn::misc::CStringTable::CReferenceScope where(HintReference(m_File, *owner));
  g_Cursor.SetHintText(owner->GetHint());
}

void CLevel::RunScript(int index) {
  // The index is used unchecked; RunLevelScript and RunStartLevelScript pass only ScriptLevel or
  // ScriptStart.
  const std::string& script = m_Scripts[static_cast<std::size_t>(index)];
  if (script.empty()) return;
  tarn::lua::CLua* lua = GetLevelLua();
  if (!lua) return;
  // The script starts on the first line, so an error's line is the line in the script.
  const std::string chunk = ScriptChunkName("level", m_Id, "s" + std::to_string(index + 1));
  // A script that does not compile runs nothing: quest.on_box_take still holds the other level
  // script (or an earlier one), which must not run in its place.
  if (ReportAttributeScriptError(*lua, script, chunk)) return;
  // The script text becomes the body of quest.on_box_take, replacing any earlier one, and is
  // called at once.
  lua->Run("function quest.on_box_take() " + script + "\nend", chunk);
  lua->TryCallLuaFunction("quest.on_box_take");
}

CLevel* CLevel::Clone() const {
  // Fields are copied by hand, not through the copy constructor, which would share scenes; here
  // each scene is cloned and parented to the new level, and the focused object is not carried
  // over.
  auto* level = new CLevel();
  level->m_Id = m_Id;
  level->m_Sounds = m_Sounds;
  level->m_Scripts = m_Scripts;
  level->m_File = m_File;
  level->m_ShowChildSceneAreas = m_ShowChildSceneAreas;
  for (const auto& scene : m_Scenes) {
    boost::intrusive_ptr<CScene> copy(scene->Clone());
    copy->SetParentLevel(level);
    level->m_Scenes.push_back(std::move(copy));
  }
  return level;
}

void CLevel::Load(const CSettingsGroup* element, bool lite) {
  if (!element) return;
  element->ReadString(L"id", m_Id);
  // m_File records the quest file being read, for later log lines and hint references.
  m_File = QuestFileName();
  if (!lite) {
    element->GetValueIfExists(L"s1", m_Scripts[ScriptLevel]);
    element->GetValueIfExists(L"s2", m_Scripts[ScriptStart]);
    element->ReadString(L"sound1", m_Sounds[SoundMovingToABox]);
    element->ReadString(L"sound2", m_Sounds[SoundOpenScene]);
  }
  // Reading starts at the first "scene" child and takes every following sibling, whatever its
  // name; non-scene siblings are warned about outside lite and still read as scenes.
  const CSettingsGroup* first = element->GetChildRef(L"scene", true);
  for (const CSettingsGroup* child = first; child; child = child->GetNextSiblingRef()) {
    // Its own warnings would call it a scene without an id: the element is named here.
    if (!lite && child->GetId() != L"scene")
      tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning,
                                     L"%S: level \"%s\": <%s> beside the scenes is read as a scene",
                                     QuestFileName(), m_Id, child->GetId());
    boost::intrusive_ptr<CScene> scene(new CScene());
    scene->Load(child, lite);
    scene->SetParentLevel(this);
    m_Scenes.push_back(std::move(scene));
  }
  if (first) LogElementsLeftOut(*element, *first, L"scene", L"id", L"level \"" + m_Id + L"\"");
  if (!lite && m_Scenes.empty())
    tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning, L"%S: level \"%s\" has no <scene>; it shows nothing",
                                   QuestFileName(), m_Id);
  // Only full loads warn.
  if (!lite) WarnOfSharedSceneIds();
}

// GetSceneById finds only the first of several scenes that share an id.
void CLevel::WarnOfSharedSceneIds() const {
  // seen.insert fails for an id met before, so an id used three times is reported once, through
  // the repeated set.
  std::set<std::wstring> seen, repeated;
  for (const auto& scene : m_Scenes)
    if (!scene->GetId().empty() && !seen.insert(scene->GetId()).second) repeated.insert(scene->GetId());
  for (const std::wstring& id : repeated)
    tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning,
                                   L"%S: level \"%s\" has more than one <scene> with the id \"%s\"; GetSceneById finds "
                                   L"only the first",
                                   QuestFileName(), m_Id, id);
}

void CLevel::Save(tarn::misc::CXmlElement& parent, bool lite) const {
  tarn::misc::CXmlElement element(parent, "level");
  element.Attr("id", m_Id);
  if (!lite) {
    // Scripts are escaped for XML and sounds are written as they are; lite saves keep only the id
    // and the scenes.
    element.Attr("s1", tarn::misc::XmlEscapeAnsi(m_Scripts[ScriptLevel]));
    element.Attr("s2", tarn::misc::XmlEscapeAnsi(m_Scripts[ScriptStart]));
    element.Attr("sound1", m_Sounds[SoundMovingToABox]);
    element.Attr("sound2", m_Sounds[SoundOpenScene]);
  }
  for (const auto& scene : m_Scenes) {
    // Each scene gets its own "scene" element here, which scene->Save fills.
    tarn::misc::CXmlElement sceneElement(element, "scene");
    scene->Save(sceneElement, lite);
  }
}

}  // namespace qe
