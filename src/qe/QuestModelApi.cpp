// The quest model classes of "qe": the quest and its levels.
#include <string>

#include "core/SettingsGroup.h"
#include "misc/XmlWriter.h"
#include "qe/Level.h"
#include "qe/Quest.h"
#include "qe/QuestApiClasses.h"
#include "qe/QuestXml.h"

namespace qe::api {
namespace {

using corvane::impl::CustomClass;
using corvane::impl::GenericClass;

bool LoadDefault(CQuest& quest) { return quest.Load(); }
bool SaveTo(const CQuest& quest, const std::wstring& path) { return quest.Save(path); }
tarn::misc::CGenericIterator<CQuest::LevelsT> GetLevels(CQuest& quest) { return quest.GetLevels(); }
tarn::misc::CConstGenericIterator<CQuest::LevelsT> GetLevelsConst(const CQuest& quest) {
  return quest.GetLevels();
}

GenericClass* QuestClass() {
  auto* cls = new CustomClass<CQuest>("CQuest");
  cls->Inherits<CTreeNode>();
  cls->Constructor<>().Constructor<const CQuest&>();
  cls->Method("Load", &LoadDefault).Method("Save", &SaveTo);
  cls->Method("EnumLevels", &CQuest::EnumLevels).Method("InsertLevel", &CQuest::InsertLevel);
  cls->Method("RemoveLevel", &CQuest::RemoveLevel).Method("GetLevelById", &CQuest::GetLevelById);
  cls->Method("GetLevels", &GetLevels, corvane::impl::KeepAlive());
  cls->Method("GetLevels", &GetLevelsConst, corvane::impl::KeepAlive());
  return cls;
}

std::wstring GetLevelId(const CLevel& level) { return level.GetId(); }
tarn::misc::CGenericIterator<CLevel::ScenesT> GetScenes(CLevel& level) { return level.GetScenes(); }
tarn::misc::CConstGenericIterator<CLevel::ScenesT> GetScenesConst(const CLevel& level) {
  return level.GetScenes();
}

// A script that looks up a scene the level lacks goes on with nil and fails further on, where
// the id is no longer known: the lookup names the id and the script line.
CScene* FindScene(CLevel& level, const std::wstring& id) {
  CScene* scene = level.GetSceneById(id);
  if (!scene) LogLookupMiss("GetSceneById", L"the level \"" + level.GetId() + L"\" has no scene \"" + id + L"\"", id);
  return scene;
}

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

GenericClass* LevelClass() {
  auto* cls = new CustomClass<CLevel>("CLevel");
  cls->Inherits<CTreeNode>();
  cls->Constructor<>().Constructor<const CLevel&>();
  cls->Enum("SoundMovingToABox", CLevel::SoundMovingToABox).Enum("SoundOpenScene", CLevel::SoundOpenScene);
  cls->Enum("ScriptLevel", CLevel::ScriptLevel).Enum("ScriptStart", CLevel::ScriptStart);
  cls->Enum("ScriptCount", CLevel::ScriptCount);
  AddLevelMethods(*cls);
  return cls;
}

}  // namespace

void AddQuestModelClasses(corvane::LuaNamespace& table) {
  table.AddClass(QuestClass());
  table.AddNamespace(IteratorScope<CQuest::LevelsT>("CQuest", "LevelIteratorT"));
  table.AddClass(LevelClass());
  table.AddClass(Holder<CLevel>("CLevel"));
  table.AddNamespace(IteratorScope<CLevel::ScenesT>("CLevel", "SceneIteratorT"));
}

}  // namespace qe::api
