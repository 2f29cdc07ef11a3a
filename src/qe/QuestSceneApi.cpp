// The scenes of "qe".
#include <string>

#include "graphics/Renderer.h"
#include "qe/Level.h"
#include "qe/QuestApiClasses.h"
#include "qe/Scene.h"

namespace qe::api {
namespace {

using corvane::impl::CustomClass;
using corvane::impl::GenericClass;
using tarn::misc::FloatVector;
using IteratorT = tarn::misc::CGenericIterator<CScene::ObjectsT>;
using ConstIteratorT = tarn::misc::CConstGenericIterator<CScene::ObjectsT>;

// Each getter wrapper returns its value by value as its declared type, so a script gets its own
// copy of the id, size, offset or script rather than a reference into the scene.
std::wstring GetSceneId(const CScene& scene) { return scene.GetId(); }
FloatVector GetSize(const CScene& scene) { return scene.GetSize(); }
FloatVector GetOffset(const CScene& scene) { return scene.GetOffset(); }
std::string GetScript(const CScene& scene) { return scene.GetScript(); }
// A flag parameter accepts any number.
void RaiseFlag(CScene& scene, int flag) { scene.RaiseFlag(static_cast<CScene::Flags>(flag)); }
// Like RaiseFlag, these pass the script's int through the cast unchanged. Scripts use the values
// registered as FlagMainScene and FlagSceneInNewWindow, alone or combined.
void ClearFlag(CScene& scene, int flag) { scene.ClearFlag(static_cast<CScene::Flags>(flag)); }
bool ReadFlag(const CScene& scene, int flag) { return scene.ReadFlag(static_cast<CScene::Flags>(flag)); }

// Each of the three lists gets a mutable and a const wrapper. AddListMethods registers both under
// one name, each with KeepAlive, so a script calls GetObjects, GetChilds or GetAreas the same way
// on either kind of scene.
IteratorT GetObjects(CScene& scene) { return scene.GetObjects(); }
ConstIteratorT GetObjectsConst(const CScene& scene) { return scene.GetObjects(); }
IteratorT GetChilds(CScene& scene) { return scene.GetChilds(); }
ConstIteratorT GetChildsConst(const CScene& scene) { return scene.GetChilds(); }
IteratorT GetAreas(CScene& scene) { return scene.GetAreas(); }
ConstIteratorT GetAreasConst(const CScene& scene) { return scene.GetAreas(); }

// Registers the container members. The objects and areas can be changed from scripts, while the
// childs list can only be read and counted; the docs name UpdateTotalChildList as the way to
// rebuild it after InsertObject or RemoveObject.
void AddListMethods(CustomClass<CScene>& cls) {
  cls.Method("InsertObject", &CScene::InsertObject).Method("EnumObjects", &CScene::EnumObjects);
  cls.Method("GetObjects", &GetObjects, corvane::impl::KeepAlive());
  cls.Method("GetObjects", &GetObjectsConst, corvane::impl::KeepAlive());
  cls.Method("RemoveObject", &CScene::RemoveObject).Method("FindObjectById", &CScene::FindObjectById);
  cls.Method("EnumChilds", &CScene::EnumChilds);
  cls.Method("GetChilds", &GetChilds, corvane::impl::KeepAlive());
  cls.Method("GetChilds", &GetChildsConst, corvane::impl::KeepAlive());
  cls.Method("EnumAreas", &CScene::EnumAreas);
  cls.Method("GetAreas", &GetAreas, corvane::impl::KeepAlive());
  cls.Method("GetAreas", &GetAreasConst, corvane::impl::KeepAlive());
  cls.Method("InsertArea", &CScene::InsertArea).Method("RemoveArea", &CScene::RemoveArea);
}

// Setters are bound straight to CScene members. Getters that return a value, and the three
// single-flag calls, go through the wrappers above. GetFlags and SetFlags are bound directly and
// exchange the whole flag value.
void AddFieldMethods(CustomClass<CScene>& cls) {
  cls.Method("SetId", &CScene::SetId).Method("SetSize", &CScene::SetSize).Method("GetSize", &GetSize);
  cls.Method("SetOffset", &CScene::SetOffset);
  cls.Method("RaiseFlag", &RaiseFlag).Method("ClearFlag", &ClearFlag).Method("ReadFlag", &ReadFlag);
  cls.Method("GetFlags", &CScene::GetFlags).Method("SetFlags", &CScene::SetFlags);
  cls.Method("GetScript", &GetScript).Method("SetScript", &CScene::SetScript);
  cls.Method("GetParentLevel", &CScene::GetParentLevel).Method("SetParentLevel", &CScene::SetParentLevel);
  cls.Method("IsContentObject", &CScene::IsContentObject).Method("IsContentArea", &CScene::IsContentArea);
}

// The entries are keyed by member name, and one key lists several names when they share one text.
// The empty key stands for the class and "()" for its constructor.
const corvane::Doc kSceneDocs[] = {
    {"",
     "one scene of a level: its objects and groups in drawing order (the first on top), its click areas, and the "
     "list of clickable objects with the groups opened up (its childs)"},
    {"()", "(): an empty scene"},
    {"FlagMainScene", "flag: the level's main scene"},
    {"FlagSceneInNewWindow", "flag: a close-up shown in a window of its own"},
    {"RunSceneScript", "runs the scene's script as quest.on_show_scene(scene) in the level host"},
    {"Clone", "a deep copy (not owned by the script)"},
    {"Draw", "draws the clickable objects as the editor does"},
    {"DrawInEditor", "draws the scene as the editor does: frame, objects and click areas"},
    {"DrawGame", "draws the scene as the game does (and its click areas when the level shows them)"},
    {"Update", "advances the clickable objects"},
    {"GetOffset SetOffset", "the scene's offset"},
    {"GetId SetId", "the scene's id"},
    {"UpdateTotalChildList", "makes the childs list anew from the objects, groups opened up"},
    {"InsertObject",
     "(object holder, after): inserts an object or group after another (nil: at the end); it is drawn, but takes "
     "clicks only after UpdateTotalChildList"},
    {"EnumObjects", "the number of top-level objects and groups"},
    {"GetObjects", "an iterator over the top-level objects and groups"},
    {"RemoveObject",
     "removes an object or group; it is no longer drawn, but its place takes clicks until UpdateTotalChildList"},
    {"FindObjectById",
     "(id, search groups, include removed): the first object with that id in the scene's list (the states inside "
     "its groups too when search groups is true; objects and groups taken away with ObjectFlagRemoved too when "
     "include removed is true, while a group's states are found whatever their flags), else its click area of that "
     "id, removed or not; nil when none"},
    {"EnumChilds", "the number of clickable objects (groups opened up)"},
    {"GetChilds", "an iterator over the clickable objects"},
    {"EnumAreas", "the number of click areas"},
    {"GetAreas", "an iterator over the click areas"},
    {"InsertArea", "(area holder, after): inserts a click area after another (nil: at the end)"},
    {"RemoveArea", "removes a click area"},
    {"SetSize GetSize", "the scene's size"},
    {"RaiseFlag ClearFlag ReadFlag GetFlags SetFlags",
     "the scene flags, FlagMainScene and FlagSceneInNewWindow (Raise sets the bits given when none of them is "
     "set, Clear clears them, Read tells whether any of them is set; Get and Set read and replace all)"},
    {"GetScript SetScript", "the scene's script, run when the scene is shown"},
    {"GetParentLevel SetParentLevel", "the level the scene belongs to, nil for none"},
    {"IsContentObject", "the last top-level object of that id, nil when none"},
    {"IsContentArea", "the last click area of that id, nil when none"},
};

// Builds the class on the heap and returns it to AddSceneClasses, which adds it to the namespace.
// It adds the docs, the CTreeNode base, a no-argument constructor, the two flag values and the
// drawing and script members here; the list and field members come from the two helpers.
GenericClass* SceneClass() {
  auto* cls = new CustomClass<CScene>("CScene");
  cls->Document(corvane::Docs(kSceneDocs));
  // Declares CTreeNode as the scene's base in the binding.
  cls->Inherits<CTreeNode>();
  cls->Constructor<>();
  // These are the values scripts pass to RaiseFlag, ClearFlag and ReadFlag; the docs for those
  // calls say Raise only sets the bits when none of them is already set.
  cls->Enum("FlagMainScene", CScene::FlagMainScene).Enum("FlagSceneInNewWindow", CScene::FlagSceneInNewWindow);
  cls->Method("RunSceneScript", &CScene::RunSceneScript).Method("Clone", &CScene::Clone);
  cls->Method("Draw", &CScene::Draw).Method("DrawInEditor", &CScene::DrawInEditor);
  cls->Method("DrawGame", &CScene::DrawGame).Method("Update", &CScene::Update);
  cls->Method("GetOffset", &GetOffset).Method("GetId", &GetSceneId);
  cls->Method("UpdateTotalChildList", &CScene::UpdateTotalChildList);
  AddListMethods(*cls);
  AddFieldMethods(*cls);
  return cls;
}

}  // namespace

// Both the scene class and its Holder counterpart are registered under the one name "CScene". The
// docs for InsertObject and InsertArea ask for holders as arguments.
void AddSceneClasses(corvane::LuaNamespace& table) {
  table.AddClass(SceneClass());
  table.AddClass(Holder<CScene>("CScene"));
}

}  // namespace qe::api
