/*
 * Builds live clip instances from the definitions the clip manager holds, and drives them.
 * Load(clipId) uses a thread-local chain of ids to stop a clip from nesting itself.
 * Load(definition) then clears the clip, reads the view rectangle, loads path elements into
 * m_Paths and makes owned objects from the other elements; objects turn path ids into paths
 * through PathResolver. A thread-local budget caps the objects that one outermost load and its
 * nested clips make. Update lets the manager reload changed definitions only at the outermost
 * level, and Draw maps the view rectangle onto the clip's placement.
 */
#include "clips/Clip.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "clips/ClipManager.h"
#include "clips/ClipViewObject.h"
#include "clips/DefinitionValues.h"
#include "clips/ImageObject.h"
#include "clips/ParticleObject.h"
#include "clips/TextObject.h"
#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "log/SubSystemLogClient.h"
#include "misc/Matrix.h"
#include "misc/StringTable.h"
#include "platform/Text.h"

namespace tarn::misc::anim {
namespace {

// Nesting depth of CClip::Update: only the outermost update may reload definitions, since a
// reload deletes and rebuilds the objects whose updates are running further in.
int g_UpdateDepth = 0;

// Objects one instantiation (the outermost load and every clip nested in it) may make: nested
// clips multiply, and a few levels of them would otherwise fill the memory.
constexpr std::size_t kMaxObjectsPerInstantiation = 10000;

// The instantiation under way on this thread: the clips being loaded, outermost first (a clip
// inside its own chain contains itself), and the objects made so far.
struct Instantiation {
  std::vector<std::string> chain;
  // Count of CInstantiationLevel objects alive on this thread; at 0 no load is running, so the
  // next level starts a fresh budget.
  int depth = 0;
  std::size_t objects = 0;
  // Keeps the budget's log line to one per instantiation.
  bool limitReported = false;
};
// Per thread, so loads on two threads keep separate chains and budgets.
thread_local Instantiation t_Instantiation;

// One level of loading: the outermost starts a new count.
class CInstantiationLevel {
 public:
  CInstantiationLevel() {
    // Post-increment: only the level that finds depth 0 resets the count. The outer load goes 0→1
    // and resets; a nested clip's load goes 1→2 and adds to the same count.
    if (t_Instantiation.depth++ == 0) {
      t_Instantiation.objects = 0;
      t_Instantiation.limitReported = false;
    }
  }
  // Runs on every exit from CClip::Load(definition), so the depth is back at 0 once the outermost
  // load returns.
  ~CInstantiationLevel() { --t_Instantiation.depth; }
  CInstantiationLevel(const CInstantiationLevel&) = delete;
  CInstantiationLevel& operator=(const CInstantiationLevel&) = delete;
};

// Counts one more object; false (with one log line) once the instantiation has made enough.
bool TakeObjectFromBudget(const core::CSettingsGroup& definition) {
  // With 10000 already taken, the 10001st request returns false, logging only the first time, and
  // CClip::Load stops reading that definition's remaining children.
  if (t_Instantiation.objects < kMaxObjectsPerInstantiation) {
    ++t_Instantiation.objects;
    return true;
  }
  if (!t_Instantiation.limitReported) {
    t_Instantiation.limitReported = true;
    GetLog().LogFormat(core::Error, L"Clip '%s': one clip may make at most %u objects with its nested clips; the rest are left out",
                       definition.GetString(L"id"), static_cast<unsigned>(kMaxObjectsPerInstantiation));
  }
  return false;
}

// Holds a reference to the clip's m_Paths, so the pointers it hands out stay valid only while that
// vector is not resized; Load sizes the vector before anything resolves.
class PathResolver : public CClipObject::LoadPathHelper {
 public:
  explicit PathResolver(CClip::PathsT& paths) : m_Paths(paths) {}
  CPathObject* Resolve(const std::wstring& pathId) const override {
    // An empty id means no path. Otherwise it compares the UTF-8 form with each path's id and
    // returns the first match, or null.
    if (pathId.empty()) return nullptr;
    const std::string id = platform::WideToUtf8(pathId);
    for (CPathObject& path : m_Paths)
      if (path.GetId() == id) return &path;
    return nullptr;
  }

 private:
  CClip::PathsT& m_Paths;
};

// The element names of the object kinds, taken once from the kinds' type names.
const std::wstring& TypeName(const char* (*classType)()) {
  // Keyed by the function's address, so each kind converts its name once. Map nodes never move, so
  // the returned references stay valid.
  static std::map<const char* (*)(), std::wstring> names;
  auto found = names.find(classType);
  if (found == names.end()) found = names.emplace(classType, platform::Utf8ToWide(classType())).first;
  return found->second;
}

// An element as the log names it: <image id="x">, or <image> without an id.
std::wstring ElementText(const core::CSettingsGroup& element) {
  const std::wstring& id = element.GetValue(L"id");
  return L"<" + element.GetId() + (id.empty() ? std::wstring() : L" id=\"" + id + L"\"") + L">";
}

// A definition as the log names it: its file, when the manager read it from one, and its id.
std::wstring DefinitionText(const core::CSettingsGroup& definition) {
  const CClipManager* manager = CClipManager::Get();
  // Without the manager the file part is left out.
  const std::wstring file = manager ? manager->GetDefinitionFile(definition) : std::wstring();
  return (file.empty() ? std::wstring() : file + L": ") + L"clip \"" + definition.GetValue(L"id") + L"\"";
}

void Report(const std::wstring& text) {
  // With no manager the text is dropped. Otherwise it is logged only once until the manager reads
  // the definitions again.
  if (CClipManager* manager = CClipManager::Get()) manager->ReportOnce(text);
}

// What the loaders of objects read inside an object element: key states, sounds and, in a
// path, the path itself.
void CheckObjectChildren(const core::CSettingsGroup& definition, const core::CSettingsGroup& element, bool path) {
  // An <image> holding <kp>, <sd> and <foo> reports only <foo>; inside a <path> a child <path> is
  // accepted as well.
  for (const core::CSettingsGroup* child = element.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
    const std::wstring& name = child->GetId();
    if (name == L"kp" || name == L"sd" || (path && name == L"path")) continue;
    Report(DefinitionText(definition) + L": " + ElementText(element) + L" holds " + ElementText(*child) +
           L", which nothing reads: an object holds kp (key states) and sd (sounds)" +
           (path ? L", and a path object its path" : L""));
  }
}

// The path of copy at the place that source's path had in source's list.
void Rebind(CClipObject& object, const CClip::PathsT& source, CClip::PathsT& copy) {
  const CPathObject* path = object.GetPath();
  // Matches by address: it finds the slot of source that holds the object's path and points the
  // object at the same slot of copy. An object without a path stays as it is. copy must have
  // source's size and order.
  for (std::size_t i = 0; i < source.size() && path; ++i)
    if (&source[i] == path) object.RebindPath(&copy[i]);
}

}  // namespace

CClip::CClip() {
  // Registers with an empty id, which Load later sets; once the manager is gone nothing registers.
  if (CClipManager* manager = CClipManager::Get()) manager->AddInstance(this);
}

// m_Paths is copied before the objects are cloned, so Rebind can map each path pointer of a clone
// from other's slots onto the same slots of this clip.
CClip::CClip(const CClip& other)
    : m_Paths(other.m_Paths),
      m_View(other.m_View),
      m_Pos(other.m_Pos),
      m_Size(other.m_Size),
      m_Angle(other.m_Angle),
      m_Color(other.m_Color),
      m_Additive(other.m_Additive),
      m_FlipFlags(other.m_FlipFlags),
      m_SoundsDisabled(other.m_SoundsDisabled) {
  // The copy stays registered with an empty id until it is loaded.
  if (CClipManager* manager = CClipManager::Get()) manager->AddInstance(this);
  m_Objects.reserve(other.m_Objects.size());
  for (const CClipObject* object : other.m_Objects) {
    m_Objects.push_back(object->Clone());
    Rebind(*m_Objects.back(), other.m_Paths, m_Paths);
  }
  // Paths load through the resolver too, so they may point at other paths; each copied path is
  // rebound the same way.
  for (CPathObject& path : m_Paths) Rebind(path, other.m_Paths, m_Paths);
}

CClip::~CClip() {
  Clear();
  if (CClipManager* manager = CClipManager::Get()) manager->RemoveInstance(this);
}

void CClip::Clear() {
  // The objects are owned raw pointers and are deleted here; the paths are values. The objects go
  // first because they may point into m_Paths.
  for (CClipObject* object : m_Objects) delete object;
  m_Objects.clear();
  m_Paths.clear();
}

void CClip::Load(const std::string& clipId, bool reset) {
  std::vector<std::string>& chain = t_Instantiation.chain;
  // Finding the id in the chain means this load runs inside a load of the same clip, and loading
  // it again would never end. The inner clip gets the empty definition instead, which still clears
  // and resets it. An empty id is not checked.
  if (!clipId.empty() && std::find(chain.begin(), chain.end(), clipId) != chain.end()) {
    GetLog().LogFormat(core::Error, "Clip '%s' contains itself; the inner one stays empty", clipId);
    Load(core::CSettingsGroup::GetEmptyGroup(), reset);
    return;
  }
  CClipManager* manager = CClipManager::Get();
  chain.push_back(clipId);
  // Pops the id on every way out of the nested Load, so the chain holds only loads still running.
  struct PopOnExit {
    ~PopOnExit() { t_Instantiation.chain.pop_back(); }
  } pop;
  // Without the manager the empty definition is loaded.
  Load(manager ? manager->FindClip(clipId) : core::CSettingsGroup::GetEmptyGroup(), reset);
}

bool CClip::CheckObjectElement(const core::CSettingsGroup& definition, const core::CSettingsGroup& element) {
  const std::wstring& name = element.GetId();
  // A nested clip with an unknown id, or a particle naming an unknown template, is only logged and
  // still loaded. An image or text needs no check, and any other element is rejected.
  if (name == TypeName(&CClipViewObject::GetClassType)) {
    CheckClipId(element.GetNarrowString(L"clip_id"), DefinitionText(definition) + L", " + ElementText(element));
  } else if (name == TypeName(&CParticleObject::GetClassType)) {
    const std::string particleId = element.GetNarrowString(L"p_id");
    if (!CParticleObject::IsKnownTemplate(particleId)) {
      Report(DefinitionText(definition) + L", " + ElementText(element) + L" names the particle template \"" +
             platform::Utf8ToWide(particleId) +
             L"\", which the templates (properties/particle.xml, or properties/particles/*.xml) lack: it shows nothing");
    }
  } else if (name != TypeName(&CImageObject::GetClassType) && name != TypeName(&CTextObject::GetClassType)) {
    Report(DefinitionText(definition) + L": " + ElementText(element) +
           L" is no clip object (image, particle, clip, text or path) and is left out");
    return false;
  }
  CheckObjectChildren(definition, element, false);
  return true;
}

bool CheckClipId(const std::string& clipId, const std::wstring& user) {
  CClipManager* manager = CClipManager::Get();
  // Also true without a manager, which reports nothing.
  if (clipId.empty() || !manager || manager->FindClipRef(clipId)) return true;
  manager->ReportOnce(user + L" names the clip \"" + platform::Utf8ToWide(clipId) +
                      L"\", which no clip definition has (clips/*.xml, or properties/clips.xml): it shows nothing");
  return false;
}

// Paths are not made here, because Load puts them into m_Paths. A name that matches no kind gives
// null, and Load skips it.
CClipObject* CClip::CreateObject(const core::CSettingsGroup& element) const {
  const std::wstring& name = element.GetId();
  if (name == TypeName(&CImageObject::GetClassType)) return new CImageObject();
  if (name == TypeName(&CParticleObject::GetClassType)) return new CParticleObject();
  if (name == TypeName(&CClipViewObject::GetClassType)) return new CClipViewObject();
  if (name == TypeName(&CTextObject::GetClassType)) return new CTextObject();
  return nullptr;
}

void CClip::Load(const core::CSettingsGroup& definition, bool reset) {
  // Declared first, so the budget level covers every nested clip that the objects load below.
  const CInstantiationLevel level;
  Clear();
  // Records the id so that ReloadAll can later load this instance again by id.
  if (CClipManager* manager = CClipManager::Get()) manager->SetInstanceId(this, definition.GetString(L"id"));
  ReadFloat(definition, L"x", m_View.X);
  ReadFloat(definition, L"y", m_View.Y);
  ReadFloat(definition, L"w", m_View.Width);
  ReadFloat(definition, L"h", m_View.Height);
  const std::wstring& pathType = TypeName(&CPathObject::GetClassType);
  const unsigned pathCount = definition.EnumChildren(pathType);
  // Sized before any path loads, so the resolver's pointers into m_Paths never move during
  // loading.
  m_Paths.resize(pathCount);
  // Reserves room for every non-path child, including those skipped later.
  m_Objects.reserve(definition.EnumChildren() - pathCount);
  const PathResolver resolver(m_Paths);
  std::size_t pathIndex = 0;
  // When this is false, only children with vis="true" become objects.
  const bool forceVisible = IsClipsForceVisible();
  for (const core::CSettingsGroup* child = definition.GetFirstChildRef(); child; child = child->GetNextSiblingRef()) {
    if (child->GetId() == pathType) {
      CheckObjectChildren(definition, *child, true);
      // Path elements take nothing from the budget and ignore vis.
      m_Paths[pathIndex++].Load(*child, resolver);
      continue;
    }
    if (!CheckObjectElement(definition, *child)) continue;
    if (!forceVisible && child->GetValue(L"vis") != L"true") continue;
    // A spent budget ends the loop, so later children are not read, including paths.
    if (!TakeObjectFromBudget(definition)) break;
    if (CClipObject* object = CreateObject(*child)) {
      // Added before its Load, which for a nested clip loads further clips from the same budget.
      m_Objects.push_back(object);
      // A string reference that the strings file lacks is reported as this object's.
      const CStringTable::CReferenceScope texts(DefinitionText(definition) + L", " + ElementText(*child));
      object->Load(*child, resolver);
    }
  }
  // Without reset, a reload keeps the placement that users set. With reset the size becomes the
  // view size, so Draw scales by exactly 1.
  if (reset) {
    m_Pos = FloatVector();
    m_Size = GetViewSize();
    m_Angle = 0.0f;
    m_Color = graphics::Color();
    m_Additive = false;
    m_FlipFlags = 0;
    m_SoundsDisabled = false;
  }
  // Loaded again without reset (a reload), a muted clip stays muted: so do its new objects.
  if (m_SoundsDisabled)
    for (CClipObject* object : m_Objects) object->DisableSounds(true);
  // Every load ends with the objects playing.
  Play();
}

void CClip::Update() {
  // Checked before the depth rises, so a reload never runs inside an object's Update.
  if (g_UpdateDepth == 0)
    if (CClipManager* manager = CClipManager::Get()) manager->CheckReload();
  ++g_UpdateDepth;
  for (CClipObject* object : m_Objects) {
    object->Update();
    object->UpdateState();
  }
  --g_UpdateDepth;
}

void CClip::Draw(graphics::CRenderer& renderer) const {
  // A view without width or height maps onto nothing.
  if (m_View.Width == 0.0f || m_View.Height == 0.0f) return;
  graphics::CRenderer::CStateGuard guard(renderer);
  // Scale maps view units to size units: a 100×50 view drawn at size 200×50 gives sx=2 and sy=1. A
  // flip negates the scale, which mirrors about the view's centre.
  float sx = m_Size.X / m_View.Width;
  float sy = m_Size.Y / m_View.Height;
  if (m_FlipFlags & FlipHorizontal) sx = -sx;
  if (m_FlipFlags & FlipVertical) sy = -sy;
  // First moves the view's centre to the origin, then scales, rotates and translates by m_Pos, so
  // m_Pos is where the centre of the view lands.
  renderer.ApplyMatrix(MatrixTranslation(-(m_View.X + m_View.Width / 2), -(m_View.Y + m_View.Height / 2)) *
                       MatrixScale(sx, sy) * MatrixRotation(m_Angle) * MatrixTranslation(m_Pos.X, m_Pos.Y));
  // Objects are cut to the view rectangle.
  renderer.SetClipPoly(Poly4FromRect(m_View));
  // Multiplies into the colour already set, so nested clips tint on top of their parent's tint.
  renderer.SetColor(renderer.GetColor() * m_Color);
  if (m_Additive) renderer.SetBlendMode(1);
  for (CClipObject* object : m_Objects) object->Draw(renderer);
}

void CClip::Play() {
  // Play, Pause, Stop, SetTime and MoveTime all walk the objects in reverse list order.
  for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it) (*it)->Play();
}

void CClip::Pause() {
  for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it) (*it)->Pause();
}

void CClip::Stop() {
  for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it) (*it)->Stop();
}

void CClip::SetTime(int time) {
  for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it) (*it)->SetTime(time, true);
}

void CClip::MoveTime(int time) {
  for (auto it = m_Objects.rbegin(); it != m_Objects.rend(); ++it) (*it)->MoveTime(time, true);
}

CClipObject* CClip::FindObject(const char* id) const {
  // A null id finds nothing; otherwise the first object with that id wins.
  if (!id) return nullptr;
  for (CClipObject* object : m_Objects)
    if (object->GetId() == id) return object;
  return nullptr;
}

void CClip::DisableSounds(bool disable) {
  // Stored so that a later reload without reset mutes the new objects as well.
  m_SoundsDisabled = disable;
  for (CClipObject* object : m_Objects) object->DisableSounds(disable);
}

void CClip::ReloadObjects() {
  // Asks each object and then each path to reload; the lists themselves are kept.
  for (CClipObject* object : m_Objects) object->Reload();
  for (CPathObject& path : m_Paths) path.Reload();
}

float CClip::GetLength() const {
  // Once-objects with periods 500 and 1200 plus a looping one of 3000 give 1200; with no
  // once-object the result is -1.
  int length = -1;
  for (const CClipObject* object : m_Objects)
    if (object->GetAnimationType() == AnimationTypeOnce) length = std::max(length, object->GetPeriodTime());
  return static_cast<float>(length);
}

}  // namespace tarn::misc::anim
