/*
 * Loads, saves, copies, updates, draws and hit-tests a scene, which is an ordered list of objects
 * and groups plus a list of click areas. Load builds both lists from the quest file through
 * LoadSceneChild and CreateSceneObject. It then flattens groups into the total child list with
 * UpdateTotalChildList and logs warnings about shared ids, missing sources and extra lists. The
 * flat list feeds hit tests, editor drawing and Update, while game drawing and UpdateGame walk the
 * top-level objects. Hit tests go front to back and drawing goes back to front, so the first entry
 * is both drawn on top and clicked first.
 */
#include "qe/Scene.h"

#include <set>
#include <utility>

#include "app/ResourceManager.h"
#include "clips/Clip.h"
#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "log/LogLevel.h"
#include "log/SubSystemLogClient.h"
#include "lua/Lua.h"
#include "misc/Matrix.h"
#include "misc/XmlElement.h"
#include "misc/XmlWriter.h"
#include "platform/Text.h"
#include "qe/Area.h"
#include "qe/ClipObject.h"
#include "qe/ImageObject.h"
#include "qe/Level.h"
#include "qe/QuestXml.h"
#include "qe/SceneGroup.h"

namespace qe {

using tarn::core::CSettingsGroup;
using tarn::graphics::CRenderer;
using tarn::misc::FloatVector;

namespace {

// Walks from the back, so when ids repeat it gives the last match, while FindObjectById walks from
// the front and gives the first. For ids a, b, a it returns the third entry.
CBaseSceneObject* FindInList(const CScene::ObjectsT& list, const std::wstring& id) {
  for (auto it = list.rbegin(); it != list.rend(); ++it)
    if ((*it)->GetIdRef() == id) return it->get();
  return nullptr;
}

// A lookup by id finds only one of several objects or areas of a scene that share an id.
void WarnOfSharedIds(const std::wstring& scene, const CScene::ObjectsT& objects, const CScene::ObjectsT& areas) {
  std::set<std::wstring> seen;
  std::set<std::wstring> repeated;
  // Objects and areas share one seen set, so an object and an area with the same id also count as
  // repeated. The sets make each repeated id warn once: ids x, y, x, x log x a single time, and
  // empty ids are never counted.
  for (const CScene::ObjectsT* list : {&objects, &areas})
    for (const auto& object : *list)
      if (!object->GetIdRef().empty() && !seen.insert(object->GetIdRef()).second) repeated.insert(object->GetIdRef());
  for (const std::wstring& id : repeated)
    tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning,
                                   "%s: scene \"%s\" has more than one object or area with the id \"%s\"; "
                                   "a lookup by that id finds only one of them",
                                   QuestFileName(), tarn::platform::WideToUtf8(scene), tarn::platform::WideToUtf8(id));
}

// Counts matching elements at every depth below element, not only its direct children, by adding
// each child's own match to the count found inside it.
unsigned CountBelow(const CSettingsGroup& element, std::wstring_view name) {
  unsigned count = 0;
  for (const CSettingsGroup* child = element.GetFirstChildRef(); child; child = child->GetNextSiblingRef())
    count += (child->GetId() == name ? 1u : 0u) + CountBelow(*child, name);
  return count;
}

// A scene reads its first <objects> and its first <areas> alone: what a further one holds (a
// scene split in two lists) is left out.
void WarnOfFurtherLists(const CSettingsGroup& element, const std::wstring& scene) {
  // Each pair is a tag name and how many were found. Only counts above one warn, so a missing list
  // gives no warning here.
  const std::pair<const char*, unsigned> lists[] = {{"objects", element.EnumChildren(L"objects")},
                                                    {"areas", CountBelow(element, L"areas")}};
  for (const auto& [name, count] : lists)
    if (count > 1)
      tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning,
                                     "%s: scene \"%s\" has %u <%s>; only the first is read, and what the others "
                                     "hold is left out",
                                     QuestFileName(), tarn::platform::WideToUtf8(scene), count, name);
}

// An id whose entry failed to load, which its resource list said.
bool IsLeftOut(std::wstring_view kind, const std::wstring& id) {
  tarn::core::CResourceManager* resources = tarn::core::GetResourceManager();
  // False when there is no resource manager or the id is empty, so those cases still warn as
  // missing.
  return resources && !id.empty() && resources->IsLeftOut(kind, id);
}

// The pictures and clips that objects name but that no resource list has loaded or no clip
// definition has: such an object shows nothing, and a picture cannot be clicked either.
void WarnOfMissingSources(const std::wstring& scene, const CScene::ObjectsT& objects) {
  // The shared start of each message; the object's id and the closing quote are added per object.
  const std::wstring where = tarn::platform::Utf8ToWide(QuestFileName()) + L": scene \"" + scene + L"\", object \"";
  for (const auto& object : objects) {
    const std::wstring source = object->GetSourceId();
    if (const auto* image = dynamic_cast<const CImageObject*>(object.get())) {
      // A picture with a texture, or whose image its resource list already reported as left out,
      // is skipped, so the failure is not logged twice.
      if (image->GetImage().GetTexture() || IsLeftOut(L"image", source)) continue;
      if (source.empty())
        tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning,
                                       L"%s%s\" names no image (image_id): it is not drawn and cannot be clicked", where,
                                       object->GetIdRef());
      else
        tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning,
                                       L"%s%s\" names the image \"%s\", which no resource list has loaded: it is not "
                                       L"drawn and cannot be clicked",
                                       where, object->GetIdRef(), source);
    } else if (!source.empty() && dynamic_cast<const CClipObject*>(object.get())) {
      // Clips with an empty source id are not checked; the check and its message are left to
      // CheckClipId.
      tarn::misc::anim::CheckClipId(tarn::platform::WideToUtf8(source), where + object->GetIdRef() + L"\"");
    }
  }
}

}  // namespace

// Only the type values image and clip make an object; any other value logs an error and gives
// null. The returned raw pointer is newly made and unowned until the caller wraps it.
CBaseSceneObject* CreateSceneObject(const CSettingsGroup* element, bool lite) {
  if (!element) return nullptr;
  const std::wstring& type = element->GetValue(L"type");
  CBaseSceneObject* object = nullptr;
  if (type == L"image")
    object = new CImageObject();
  else if (type == L"clip")
    object = new CClipObject();
  if (!object) {
    tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Error,
                                   "%s: <%s id=\"%s\"> has the type \"%s\", not image or clip; it is left out",
                                   QuestFileName(), tarn::platform::WideToUtf8(element->GetId()),
                                   tarn::platform::WideToUtf8(element->GetValue(L"id")),
                                   tarn::platform::WideToUtf8(type));
    return nullptr;
  }
  object->Load(element, lite);
  return object;
}

CBaseSceneObject* LoadSceneChild(const CSettingsGroup* element, bool lite) {
  if (!element) return nullptr;
  // Element names are matched exactly. An object element goes through CreateSceneObject, a group
  // element becomes a CSceneGroup that loads its own states, and any other name logs an error and
  // gives null.
  if (element->GetId() == L"object") return CreateSceneObject(element, lite);
  if (element->GetId() != L"group") {
    tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Error,
                                   "%s: <%s id=\"%s\"> among a scene's objects is no object or group; "
                                   "it is left out",
                                   QuestFileName(), tarn::platform::WideToUtf8(element->GetId()),
                                   tarn::platform::WideToUtf8(element->GetValue(L"id")));
    return nullptr;
  }
  auto* group = new CSceneGroup();
  group->Load(element, lite);
  return group;
}

// Only m_Objects changes; m_Childs keeps the removed entry until UpdateTotalChildList runs again.
void CScene::RemoveObject(CBaseSceneObject& object) { RemoveAll(m_Objects, object); }

void CScene::SetParentLevel(CLevel* level) { m_ParentLevel.Reset(level); }

void CScene::InsertObject(boost::intrusive_ptr<CBaseSceneObject> object, CBaseSceneObject* after) {
  // A null object is ignored. Like RemoveObject, this leaves m_Childs unchanged until
  // UpdateTotalChildList runs.
  if (object) InsertAfter(m_Objects, std::move(object), after);
}

void CScene::RemoveArea(CBaseSceneObject& area) { RemoveAll(m_Areas, area); }

void CScene::InsertArea(boost::intrusive_ptr<CBaseSceneObject> area, CBaseSceneObject* after) {
  if (area) InsertAfter(m_Areas, std::move(area), after);
}

void CScene::RaiseFlag(Flags mask) {
  if (!ReadFlag(mask)) m_Flags |= mask;
}

void CScene::ClearFlag(Flags mask) {
  if (ReadFlag(mask)) m_Flags &= ~mask;
}

// Flattens one level: a plain object goes in itself, a group goes in as its children and never as
// itself, and other types are left out. Objects [A, G(x, y), B] give [A, x, y, B]. Load and Clone
// call this; InsertObject and RemoveObject do not.
void CScene::UpdateTotalChildList() {
  m_Childs.clear();
  for (const auto& object : m_Objects) {
    if (object->GetType() == CBaseSceneObject::ObjectType) {
      m_Childs.push_back(object);
    } else if (object->GetType() == CBaseSceneObject::GroupType) {
      const auto& childs = static_cast<const CSceneGroup&>(*object).GetChildList();
      m_Childs.insert(m_Childs.end(), childs.begin(), childs.end());
    }
  }
}

CBaseSceneObject* CScene::HitTest(const FloatVector& point) const {
  constexpr int kSkipped = CBaseSceneObject::ObjectFlagDisable | CBaseSceneObject::ObjectFlagHidden |
                           CBaseSceneObject::ObjectFlagRemoved;
  for (const auto& child : m_Childs) {
    if (child->ReadObjectFlag(kSkipped)) continue;
    // Groups are not in m_Childs, so a disabled, hidden or removed group is checked through each
    // child's parent pointer.
    if (const CSceneGroup* group = child->GetParentGroup(); group && group->ReadObjectFlag(kSkipped)) continue;
    if (child->IsContains(point)) return child.get();
  }
  // Areas come only after every object, so when an object and an area both hold the point, the
  // object is returned.
  for (const auto& area : m_Areas)
    if (!area->ReadObjectFlag(CBaseSceneObject::ObjectFlagDisable) && area->IsContains(point)) return area.get();
  return nullptr;
}

// When includeRemoved is false, removed top-level objects are skipped together with their states,
// while areas match whatever their flags. Only a group's direct children are searched, and the
// group's own id is tried before its states.
CBaseSceneObject* CScene::FindObjectById(const std::wstring& id, bool searchGroups, bool includeRemoved) const {
  for (const auto& object : m_Objects) {
    if (!includeRemoved && object->ReadObjectFlag(CBaseSceneObject::ObjectFlagRemoved)) continue;
    if (object->GetIdRef() == id) return object.get();
    if (searchGroups && object->GetType() == CBaseSceneObject::GroupType)
      if (CBaseSceneObject* state = static_cast<const CSceneGroup&>(*object).GetStateById(id)) return state;
  }
  for (const auto& area : m_Areas)
    if (area->GetIdRef() == id) return area.get();
  return nullptr;
}

CBaseSceneObject* CScene::IsContentObject(const std::wstring& id) const { return FindInList(m_Objects, id); }

CBaseSceneObject* CScene::IsContentArea(const std::wstring& id) const { return FindInList(m_Areas, id); }

void CScene::RunSceneScript() {
  // An empty script or a missing level Lua state runs nothing.
  if (m_Script.empty()) return;
  tarn::lua::CLua* lua = GetLevelLua();
  if (!lua) return;
  const std::string chunk = ScriptChunkName("scene", m_Id, "script");
  // A script that does not compile runs nothing, not the last scene's script in its place.
  if (ReportAttributeScriptError(*lua, m_Script, chunk)) return;
  // Wraps the script as the body of quest.on_show_scene, then calls it with this scene. The
  // newline before end keeps a script that ends in a Lua line comment from commenting out the end.
  lua->Run("function quest.on_show_scene(_current_scene) " + m_Script + "\nend", chunk);
  lua->TryCallLuaFunction("quest.on_show_scene", this);
}

// The copy constructor shares the lists with this scene, so they are cleared and refilled with
// clones. An entry whose Clone gives null, such as a plain CSceneObject, is dropped. The flat list
// is rebuilt last, since the copied one still points at the original's objects.
CScene* CScene::Clone() const {
  auto* scene = new CScene(*this);
  scene->m_Areas.clear();
  for (const auto& area : m_Areas)
    if (CBaseSceneObject* copy = area->Clone()) scene->m_Areas.push_back(copy);
  scene->m_Objects.clear();
  for (const auto& object : m_Objects)
    if (CBaseSceneObject* copy = object->Clone()) scene->m_Objects.push_back(copy);
  scene->UpdateTotalChildList();
  return scene;
}

void CScene::Update() {
  const ObjectsT childs = m_Childs;  // an update may change the scene
  // The copy's pointers keep every child alive even if an update takes it out of the scene. The
  // walk goes back to front, the same order as drawing.
  for (auto it = childs.rbegin(); it != childs.rend(); ++it) (*it)->Update();
}

void CScene::UpdateGame() {
  // Unlike Update, this walks the top-level objects, so a group updates as a whole, and removed
  // objects are skipped.
  const ObjectsT objects = m_Objects;
  for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    if (!(*it)->ReadObjectFlag(CBaseSceneObject::ObjectFlagRemoved)) (*it)->Update();
}

void CScene::DrawGame(CRenderer* renderer) const {
  if (!renderer) return;
  CRenderer::CStateGuard guard(*renderer);
  for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it) {
    const CBaseSceneObject& object = **it;
    if (object.ReadObjectFlag(CBaseSceneObject::ObjectFlagRemoved)) continue;
    // A hidden object is still drawn while its alpha is above -1; the negated test also skips a
    // NaN alpha.
    if (object.ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden) && !(object.GetAlpha() > -1.0f)) continue;
    object.DrawGame(renderer);
  }
  const CLevel* level = GetParentLevel();
  // Areas are drawn only when a parent level exists and asks for them, and they go on top of all
  // objects.
  if (!level || !level->GetShowChildSceneAreas()) return;
  for (auto it = m_Areas.rbegin(); it != m_Areas.rend(); ++it) (*it)->Draw(renderer);
}

void CScene::Draw(CRenderer* renderer) const {
  if (!renderer) return;
  CRenderer::CStateGuard guard(*renderer);
  for (auto it = m_Childs.rbegin(); it != m_Childs.rend(); ++it) (*it)->DoDrawForEditor(renderer);
}

void CScene::DrawInEditor(CRenderer* renderer) const {
  if (!renderer) return;
  CRenderer::CStateGuard guard(*renderer);
  // Everything below is placed relative to the scene's offset. The four lines outline the
  // rectangle from (0,0) to m_Size, for example 800 by 600.
  renderer->ApplyMatrix(tarn::misc::MatrixTranslation(m_Offset.X, m_Offset.Y));
  const tarn::graphics::Color white;
  const FloatVector origin(0.0f, 0.0f), right(m_Size.X, 0.0f), bottom(0.0f, m_Size.Y);
  renderer->RenderLine(origin, right, white);
  renderer->RenderLine(origin, bottom, white);
  renderer->RenderLine(right, m_Size, white);
  renderer->RenderLine(bottom, m_Size, white);
  Draw(renderer);
  for (auto it = m_Areas.rbegin(); it != m_Areas.rend(); ++it) {
    // A guard per area keeps one area's negative translation from adding onto the next area's.
    CRenderer::CStateGuard areaGuard(*renderer);
    const FloatVector pos = (*it)->GetPos();
    renderer->ApplyMatrix(tarn::misc::MatrixTranslation(-pos.X, -pos.Y));
    (*it)->DoDrawForEditor(renderer);
  }
}

void CScene::Load(const CSettingsGroup* element, bool lite) {
  if (!element) return;
  // In lite mode only the id and the object and area lists are read; flags, script, size, offset,
  // the flat list and every warning are left out.
  element->ReadString(L"id", m_Id);
  if (!lite) {
    // flags is overwritten only when the attribute exists, so a missing attribute keeps the
    // current value.
    if (element->IsValue(L"flags")) m_Flags = ReadIntAttribute(*element, L"flags");
    element->GetValueIfExists(L"script", m_Script);
    m_Size = ReadVectorAttribute(*element, L"size", m_Size);
    m_Offset = ReadVectorAttribute(*element, L"offset", m_Offset);
  }
  // Children are appended to m_Objects, so loading into a scene that already has objects adds to
  // them. Children that LoadSceneChild refuses are not added.
  if (const CSettingsGroup* objects = element->GetChildRef(L"objects")) {
    for (const CSettingsGroup* child = objects->GetFirstChildRef(); child; child = child->GetNextSiblingRef())
      if (CBaseSceneObject* object = LoadSceneChild(child, lite)) m_Objects.push_back(object);
  } else {
    tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning, "%s: scene \"%s\" has no objects",
                                   QuestFileName(), tarn::platform::WideToUtf8(m_Id));
  }
  if (const CSettingsGroup* areas = element->GetChildRef(L"areas", true)) {
    const CSettingsGroup* first = areas->GetChildRef(L"area", true);
    // Every sibling from the first area element on is loaded as a CArea and kept.
    for (const CSettingsGroup* child = first; child; child = child->GetNextSiblingRef()) {
      boost::intrusive_ptr<CArea> area(new CArea());
      area->Load(child, lite);
      m_Areas.push_back(area);
    }
    if (first) LogElementsLeftOut(*areas, *first, L"area", L"id", L"scene \"" + m_Id + L"\"");
  }
  if (!lite) {
    // The flat list is built before the checks, because WarnOfMissingSources below reads it.
    UpdateTotalChildList();
    // The scene widget draws and hit-tests only the scene's own rectangle.
    if (!(m_Size.X > 0.0f && m_Size.Y > 0.0f))
      tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning,
                                     "%s: scene \"%s\" has no size (size=\"width height\"): it shows nothing and "
                                     "takes no clicks",
                                     QuestFileName(), tarn::platform::WideToUtf8(m_Id));
    // Shared ids are looked for among top-level objects and areas only. Missing sources are
    // checked on m_Childs, so pictures and clips inside groups are covered too.
    WarnOfSharedIds(m_Id, m_Objects, m_Areas);
    WarnOfMissingSources(m_Id, m_Childs);
    WarnOfFurtherLists(*element, m_Id);
  }
}

// In lite mode only the id and the two lists are written, matching what Load reads in lite mode.
// Attributes are written even when zero or empty, and the script is escaped before it goes into
// its attribute.
void CScene::Save(tarn::misc::CXmlElement& element, bool lite) const {
  element.Attr("id", m_Id);
  if (!lite) {
    element.WriteAttribute("size", m_Size);
    element.WriteAttribute("offset", m_Offset);
    element.Attr("flags", m_Flags);
    element.Attr("script", tarn::misc::XmlEscapeAnsi(m_Script));
  }
  {
    // The block ends the objects element before the areas element is made beside it.
    tarn::misc::CXmlElement objects(element, "objects");
    for (const auto& object : m_Objects) object->Save(objects, lite);
  }
  tarn::misc::CXmlElement areas(element, "areas");
  for (const auto& area : m_Areas) area->Save(areas, lite);
}

}  // namespace qe
