// The quest model classes of "qe": the quest and its levels.
#include <string>

#include "core/SettingsGroup.h"
#include "misc/XmlElement.h"
#include "qe/Level.h"
#include "qe/Quest.h"
#include "qe/QuestApiClasses.h"
#include "qe/QuestXml.h"

namespace qe::api {
namespace {

using corvane::impl::CustomClass;
using corvane::impl::GenericClass;

// Script Load takes no arguments and calls the quest's parameterless Load. Script Save must be
// given a wide-string path, and both return the member's bool.
bool LoadDefault(CQuest& quest) { return quest.Load(); }
bool SaveTo(const CQuest& quest, const std::wstring& path) { return quest.Save(path); }
// These wrappers fix the return type to a mutable or a const iterator over LevelsT. That way both
// GetLevels overloads can be registered under one name.
tarn::misc::CGenericIterator<CQuest::LevelsT> GetLevels(CQuest& quest) { return quest.GetLevels(); }
tarn::misc::CConstGenericIterator<CQuest::LevelsT> GetLevelsConst(const CQuest& quest) {
  return quest.GetLevels();
}

const corvane::Doc kQuestDocs[] = {
    {"", "the root of the quest model: the levels of properties/quest.xml"},
    {"()", "(): no levels; (other): sharing the other's levels"},
    {"Load", "replaces the levels with those of properties/quest.xml; false when the file cannot be read"},
    {"Save", "writes every level to a file; false when it cannot be written"},
    {"EnumLevels", "the number of levels"},
    {"InsertLevel", "(level holder, after): inserts a level after another (nil: at the end)"},
    {"RemoveLevel", "removes a level"},
    {"GetLevelById", "the level of that id, nil when none"},
    {"GetLevels", "an iterator over the levels"},
    {"LevelIteratorT ConstLevelIteratorT", "walks the levels of a quest; Get gives a CLevelPtrT"},
};

// Registers CQuest with CTreeNode as its base, plus a default and a copy constructor. Load and
// Save are bound through the wrappers above, and the level iterators are bound with KeepAlive.
GenericClass* QuestClass() {
  auto* cls = new CustomClass<CQuest>("CQuest");
  cls->Document(corvane::Docs(kQuestDocs));
  cls->Inherits<CTreeNode>();
  cls->Constructor<>().Constructor<const CQuest&>();
  cls->Method("Load", &LoadDefault).Method("Save", &SaveTo);
  cls->Method("EnumLevels", &CQuest::EnumLevels).Method("InsertLevel", &CQuest::InsertLevel);
  cls->Method("RemoveLevel", &CQuest::RemoveLevel).Method("GetLevelById", &CQuest::GetLevelById);
  cls->Method("GetLevels", &GetLevels, corvane::impl::KeepAlive());
  cls->Method("GetLevels", &GetLevelsConst, corvane::impl::KeepAlive());
  return cls;
}

// Returns the level id by value, so the script receives a std::wstring of its own, whatever GetId
// itself returns.
std::wstring GetLevelId(const CLevel& level) { return level.GetId(); }
tarn::misc::CGenericIterator<CLevel::ScenesT> GetScenes(CLevel& level) { return level.GetScenes(); }
// The const overload of GetScenes, registered under the same name as the mutable one.
tarn::misc::CConstGenericIterator<CLevel::ScenesT> GetScenesConst(const CLevel& level) {
  return level.GetScenes();
}

// A script that looks up a scene the level lacks goes on with nil and fails further on, where
// the id is no longer known: the lookup names the id and the script line.
CScene* FindScene(CLevel& level, const std::wstring& id) {
  // The lookup result is passed back unchanged, so a miss still reaches the script as nil. A miss
  // is also logged through LogLookupMiss with the method name, a message naming both the level id
  // and the missing scene id, and the id itself.
  CScene* scene = level.GetSceneById(id);
  if (!scene) LogLookupMiss("GetSceneById", L"the level \"" + level.GetId() + L"\" has no scene \"" + id + L"\"", id);
  return scene;
}

// GetSceneById is bound to FindScene, so every script lookup goes through the miss logging. Clone
// carries the adopt policy for its new copy. Everything else is bound directly to CLevel members.
void AddLevelMethods(CustomClass<CLevel>& cls) {
  cls.Method("GetSceneById", &FindScene);
  cls.Method("Clone", &CLevel::Clone, corvane::MakeAdoptPolicy(-1));
  cls.Method("UpdateLinks", &CLevel::UpdateLinks).Method("EnumScenes", &CLevel::EnumScenes);
  cls.Method("GetId", &GetLevelId).Method("SetId", &CLevel::SetId);
  cls.Method("InsertScene", &CLevel::InsertScene).Method("RemoveScene", &CLevel::RemoveScene);
  cls.Method("GetScenes", &GetScenes, corvane::impl::KeepAlive());
  cls.Method("GetScenes", &GetScenesConst, corvane::impl::KeepAlive());
  cls.Method("GetSound", &CLevel::GetSound).Method("SetSound", &CLevel::SetSound);
  cls.Method("RemoveObject", &CLevel::RemoveObject);
  cls.Method("GetLuaScript", &CLevel::GetLuaScript).Method("SetLuaScript", &CLevel::SetLuaScript);
  cls.Method("RunStartLevelScript", &CLevel::RunStartLevelScript);
  cls.Method("RunLevelScript", &CLevel::RunLevelScript);
  cls.Method("SetShowChildSceneAreas", &CLevel::SetShowChildSceneAreas);
  cls.Method("GetShowChildSceneAreas", &CLevel::GetShowChildSceneAreas);
  cls.Method("UpdateHint", &CLevel::UpdateHint).Method("UpdateFocusedObject", &CLevel::UpdateFocusedObject);
  cls.Method("FindObjectById", &CLevel::FindObjectById);
  cls.Method("Load", &CLevel::Load).Method("Save", &CLevel::Save);
}

const corvane::Doc kLevelDocs[] = {
    {"",
     "one level of the quest: its scenes, sounds and two level scripts, and the object under the mouse with its hint"},
    {"()", "(): empty; (other): sharing the other's scenes"},
    {"SoundMovingToABox SoundOpenScene", "the index of a level sound: an object moving to the box, a scene opening"},
    {"ScriptLevel ScriptStart",
     "the index of a level script: s1, run when the box takes an object (RunLevelScript), and s2, run at the start "
     "(RunStartLevelScript)"},
    {"ScriptCount", "the number of level scripts"},
    {"SceneIteratorT ConstSceneIteratorT", "walks the scenes of a level; Get gives a CScenePtrT"},
    {"GetSceneById", "the scene of that id; nil (logged with the script line) when none"},
    {"Clone", "a deep copy, owned by the script"},
    {"UpdateLinks", "makes the level the parent level of each of its scenes"},
    {"EnumScenes", "the number of scenes"},
    {"GetId SetId", "the level's id"},
    {"InsertScene", "(scene holder, after): inserts a scene after another (nil: at the end)"},
    {"RemoveScene", "removes a scene"},
    {"GetScenes", "an iterator over the scenes"},
    {"GetSound", "the sound id at an index (Sound...), empty out of range"},
    {"SetSound", "(sound id, index): sets a level sound"},
    {"RemoveObject", "removes the last top-level object of that id from its scene"},
    {"GetLuaScript", "the level script at an index (Script...), empty out of range"},
    {"SetLuaScript", "(text, index): sets a level script"},
    {"RunStartLevelScript", "runs the start script (s2) as quest.on_box_take() in the level host"},
    {"RunLevelScript", "runs the level script (s1) as quest.on_box_take() in the level host"},
    {"SetShowChildSceneAreas GetShowChildSceneAreas", "whether the scenes draw their click areas in the game"},
    {"UpdateHint", "shows the object's hint at the cursor again, when it is the object under the mouse"},
    {"UpdateFocusedObject", "makes an object the one under the mouse (nil: none), running the leave and enter scripts"},
    {"FindObjectById",
     "(id, search groups, include removed): FindObjectById of each of the level's scenes in turn, the first found: "
     "an object with that id (the states inside groups too when search groups is true; objects taken away with "
     "ObjectFlagRemoved too when include removed is true), else a click area of that id; nil when none"},
    {"Load", "(group, lite): reads the level from its element of the quest file (lite: the play state only)"},
    {"Save", "(element, lite): writes the level into the quest file (lite: the play state only)"},
};

// Registers CLevel with CTreeNode as its base and with default and copy constructors. It exposes
// as Enum values the indices that GetSound/SetSound and GetLuaScript/SetLuaScript take.
// ScriptCount is the bound that script indices must stay below.
GenericClass* LevelClass() {
  auto* cls = new CustomClass<CLevel>("CLevel");
  cls->Document(corvane::Docs(kLevelDocs));
  cls->Inherits<CTreeNode>();
  cls->Constructor<>().Constructor<const CLevel&>();
  cls->Enum("SoundMovingToABox", CLevel::SoundMovingToABox).Enum("SoundOpenScene", CLevel::SoundOpenScene);
  cls->Enum("ScriptLevel", CLevel::ScriptLevel).Enum("ScriptStart", CLevel::ScriptStart);
  cls->Enum("ScriptCount", CLevel::ScriptCount);
  AddLevelMethods(*cls);
  return cls;
}

}  // namespace

// Adds the quest class, then the level iterator scope under "CQuest". After that come the level
// class, its Holder, and the scene iterator scope under "CLevel".
void AddQuestModelClasses(corvane::LuaNamespace& table) {
  table.AddClass(QuestClass());
  table.AddNamespace(IteratorScope<CQuest::LevelsT>("CQuest", "LevelIteratorT"));
  table.AddClass(LevelClass());
  table.AddClass(Holder<CLevel>("CLevel"));
  table.AddNamespace(IteratorScope<CLevel::ScenesT>("CLevel", "SceneIteratorT"));
}

}  // namespace qe::api
