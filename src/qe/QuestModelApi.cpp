// The quest model classes of "qe": tree nodes, levels and the quest.
#include <string>

#include "qe/Level.h"
#include "qe/Quest.h"
#include "corvane/Containers.h"
#include "qe/QuestApiClasses.h"

namespace qe::api {
namespace {

using corvane::impl::CustomClass;
using corvane::impl::GenericClass;

GenericClass* TreeNodeClass() {
  auto* cls = new CustomClass<CTreeNode>("CTreeNode");
  cls->Inherits<tarn::misc::CRefCountedObj>();
  return cls;
}

std::wstring GetLevelId(const CLevel& level) { return level.GetId(); }
void InsertScene(CLevel& level, const boost::intrusive_ptr<CScene>& scene, CScene* after) {
  level.InsertScene(scene, after);
}

void AddLevelMethods(CustomClass<CLevel>& cls) {
  cls.Method("GetSceneById", &CLevel::GetSceneById);
  cls.Method("Clone", &CLevel::Clone, new corvane::impl::AdoptPolicy(-1));
  cls.Method("UpdateLinks", &CLevel::UpdateLinks).Method("EnumScenes", &CLevel::EnumScenes);
  cls.Method("InsertScene", &InsertScene).Method("RemoveScene", &CLevel::RemoveScene);
  cls.Method("GetId", &GetLevelId).Method("SetId", &CLevel::SetId);
  cls.Method("GetSound", &CLevel::GetSound).Method("SetSound", &CLevel::SetSound);
  cls.Method("RemoveObject", &CLevel::RemoveObject);
  cls.Method("GetLuaScript", &CLevel::GetLuaScript).Method("SetLuaScript", &CLevel::SetLuaScript);
  cls.Method("RunStartLevelScript", &CLevel::RunStartLevelScript);
  cls.Method("RunLevelScript", &CLevel::RunLevelScript);
  cls.Method("SetShowChildSceneAreas", &CLevel::SetShowChildSceneAreas);
  cls.Method("GetShowChildSceneAreas", &CLevel::GetShowChildSceneAreas);
  cls.Method("FindObjectById", &CLevel::FindObjectById);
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
  table.AddClass(TreeNodeClass());
  table.AddClass(LevelClass());
  table.AddClass(corvane::impl::BindIntrusivePtr<CLevel>("CLevelPtrT"));
}

}  // namespace qe::api
