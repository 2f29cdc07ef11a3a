// Scenes and the quest of "qe".
#include <string>

#include "corvane/Containers.h"
#include "qe/Level.h"
#include "qe/Quest.h"
#include "qe/QuestApiClasses.h"
#include "qe/Scene.h"

namespace qe::api {
namespace {

using corvane::impl::CustomClass;
using corvane::impl::GenericClass;
using tarn::misc::FloatVector;

std::wstring GetSceneId(const CScene& scene) { return scene.GetId(); }
FloatVector GetSize(const CScene& scene) { return scene.GetSize(); }
FloatVector GetOffset(const CScene& scene) { return scene.GetOffset(); }
std::string GetScript(const CScene& scene) { return scene.GetScript(); }
// A flag parameter accepts any number.
void RaiseFlag(CScene& scene, int flag) { scene.RaiseFlag(static_cast<CScene::Flags>(flag)); }
void ClearFlag(CScene& scene, int flag) { scene.ClearFlag(static_cast<CScene::Flags>(flag)); }
bool ReadFlag(const CScene& scene, int flag) { return scene.ReadFlag(static_cast<CScene::Flags>(flag)); }

GenericClass* SceneClass() {
  auto* cls = new CustomClass<CScene>("CScene");
  cls->Inherits<CTreeNode>();
  cls->Constructor<>();
  cls->Enum("FlagMainScene", CScene::FlagMainScene).Enum("FlagSceneInNewWindow", CScene::FlagSceneInNewWindow);
  cls->Method("RunSceneScript", &CScene::RunSceneScript).Method("Clone", &CScene::Clone);
  cls->Method("Update", &CScene::Update).Method("UpdateTotalChildList", &CScene::UpdateTotalChildList);
  cls->Method("GetOffset", &GetOffset).Method("GetId", &GetSceneId);
  cls->Method("EnumObjects", &CScene::EnumObjects).Method("RemoveObject", &CScene::RemoveObject);
  cls->Method("FindObjectById", &CScene::FindObjectById);
  cls->Method("EnumChilds", &CScene::EnumChilds).Method("EnumAreas", &CScene::EnumAreas);
  cls->Method("RemoveArea", &CScene::RemoveArea);
  cls->Method("SetId", &CScene::SetId).Method("SetSize", &CScene::SetSize).Method("GetSize", &GetSize);
  cls->Method("SetOffset", &CScene::SetOffset);
  cls->Method("RaiseFlag", &RaiseFlag).Method("ClearFlag", &ClearFlag).Method("ReadFlag", &ReadFlag);
  cls->Method("GetFlags", &CScene::GetFlags).Method("SetFlags", &CScene::SetFlags);
  cls->Method("GetScript", &GetScript).Method("SetScript", &CScene::SetScript);
  cls->Method("GetParentLevel", &CScene::GetParentLevel).Method("SetParentLevel", &CScene::SetParentLevel);
  cls->Method("IsContentObject", &CScene::IsContentObject).Method("IsContentArea", &CScene::IsContentArea);
  return cls;
}

bool LoadDefault(CQuest& quest) { return quest.Load(); }
bool SaveTo(const CQuest& quest, const std::wstring& path) { return quest.Save(path); }
void InsertLevel(CQuest& quest, const boost::intrusive_ptr<CLevel>& level, CLevel* after) {
  quest.InsertLevel(level, after);
}

GenericClass* QuestClass() {
  auto* cls = new CustomClass<CQuest>("CQuest");
  cls->Inherits<CTreeNode>();
  cls->Constructor<>().Constructor<const CQuest&>();
  cls->Method("Load", &LoadDefault).Method("Save", &SaveTo);
  cls->Method("EnumLevels", &CQuest::EnumLevels).Method("InsertLevel", &InsertLevel);
  cls->Method("RemoveLevel", &CQuest::RemoveLevel).Method("GetLevelById", &CQuest::GetLevelById);
  return cls;
}

}  // namespace

void AddSceneClasses(corvane::LuaNamespace& table) {
  table.AddClass(QuestClass());
  table.AddClass(SceneClass());
  table.AddClass(corvane::impl::BindIntrusivePtr<CScene>("CScenePtrT"));
}

}  // namespace qe::api
