// The scene objects of "qe": the tree node base, the common scene-object base, groups,
// placed objects with their pictures and clips, and click areas with their points.
#include <string>

#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "misc/XmlWriter.h"
#include "qe/Area.h"
#include "qe/ClipObject.h"
#include "qe/ImageObject.h"
#include "qe/QuestApiClasses.h"
#include "qe/SceneGroup.h"

namespace qe::api {
namespace {

using corvane::impl::CustomClass;
using corvane::impl::GenericClass;
using tarn::misc::FloatVector;
using ObjectPtrT = boost::intrusive_ptr<CBaseSceneObject>;

GenericClass* TreeNodeClass() {
  auto* cls = new CustomClass<CTreeNode>("CTreeNode");
  cls->Inherits<tarn::misc::CRefCountedObj>();
  return cls;
}

std::string GetUserData(const CBaseSceneObject& object) { return object.GetUserData(); }
std::wstring GetIdRef(const CBaseSceneObject& object) { return object.GetIdRef(); }

void AddBaseGeometryMethods(CustomClass<CBaseSceneObject>& cls) {
  cls.Method("SetUserData", &CBaseSceneObject::SetUserData).Method("GetUserData", &GetUserData);
  cls.Method("GetSize", &CBaseSceneObject::GetSize).Method("GetPos", &CBaseSceneObject::GetPos);
  cls.Method("GetAngle", &CBaseSceneObject::GetAngle).Method("SetSize", &CBaseSceneObject::SetSize);
  cls.Method("SetPos", &CBaseSceneObject::SetPos).Method("SetAngle", &CBaseSceneObject::SetAngle);
  cls.Method("GetColor", &CBaseSceneObject::GetColor).Method("SetColor", &CBaseSceneObject::SetColor);
  cls.Method("GetSourceId", &CBaseSceneObject::GetSourceId).Method("GetId", &CBaseSceneObject::GetId);
  cls.Method("GetIdRef", &GetIdRef).Method("SetId", &CBaseSceneObject::SetId);
  cls.Method("GetHint", &CBaseSceneObject::GetHint).Method("SetHint", &CBaseSceneObject::SetHint);
  cls.Method("Update", &CBaseSceneObject::Update).Method("Draw", &CBaseSceneObject::Draw);
  cls.Method("DrawGame", &CBaseSceneObject::DrawGame).Method("GetPoly", &CBaseSceneObject::GetPoly);
  cls.Method("GetType", &CBaseSceneObject::GetType);
  cls.Method("GetParentGroup", &CBaseSceneObject::GetParentGroup);
  cls.Method("SetParentGroup", &CBaseSceneObject::SetParentGroup);
  cls.Method("IsParentGroupVisible", &CBaseSceneObject::IsParentGroupVisible);
}

void AddBaseStateMethods(CustomClass<CBaseSceneObject>& cls) {
  cls.Method("RaiseFlag", &CBaseSceneObject::RaiseFlag).Method("ReadFlag", &CBaseSceneObject::ReadFlag);
  cls.Method("ClearFlag", &CBaseSceneObject::ClearFlag).Method("GetFlags", &CBaseSceneObject::GetFlags);
  cls.Method("SetFlags", &CBaseSceneObject::SetFlags);
  cls.Method("GetLuaScript", &CBaseSceneObject::GetLuaScript);
  cls.Method("SetLuaScript", &CBaseSceneObject::SetLuaScript);
  cls.Method("DoDrawForEditor", &CBaseSceneObject::DoDrawForEditor);
  cls.Method("RaiseObjectFlag", &CBaseSceneObject::RaiseObjectFlag);
  cls.Method("ClearObjectFlag", &CBaseSceneObject::ClearObjectFlag);
  cls.Method("ReadObjectFlag", &CBaseSceneObject::ReadObjectFlag);
  cls.Method("GetObjectFlags", &CBaseSceneObject::GetObjectFlags);
  cls.Method("SetObjectFlags", &CBaseSceneObject::SetObjectFlags);
  cls.Method("Clone", &CBaseSceneObject::Clone, corvane::MakeAdoptPolicy(-1));
  cls.Method("Save", &CBaseSceneObject::Save).Method("Load", &CBaseSceneObject::Load);
}

GenericClass* BaseSceneObjectClass() {
  auto* cls = new CustomClass<CBaseSceneObject>("CBaseSceneObject");
  cls->Inherits<CTreeNode>();
  cls->Enum("FlagSelected", CBaseSceneObject::FlagSelected).Enum("FlagNoDrag", CBaseSceneObject::FlagNoDrag);
  cls->Enum("FlagInvisible", CBaseSceneObject::FlagInvisible);
  cls->Enum("FlagExpanded", CBaseSceneObject::FlagExpanded);
  cls->Enum("ScriptMouseClick", CBaseSceneObject::ScriptMouseClick);
  cls->Enum("ScriptMouseEnter", CBaseSceneObject::ScriptMouseEnter);
  cls->Enum("ScriptMouseLeave", CBaseSceneObject::ScriptMouseLeave);
  cls->Enum("ScriptInventoryClick", CBaseSceneObject::ScriptInventoryClick);
  cls->Enum("ScriptCount", CBaseSceneObject::ScriptCount);
  cls->Enum("ObjectFlagDisable", CBaseSceneObject::ObjectFlagDisable);
  cls->Enum("ObjectFlagHidden", CBaseSceneObject::ObjectFlagHidden);
  cls->Enum("ObjectFlagRemoved", CBaseSceneObject::ObjectFlagRemoved);
  cls->Enum("ObjectFlagDoNotNeed", CBaseSceneObject::ObjectFlagDoNotNeed);
  cls->Enum("ObjectCanAlwaysTake", CBaseSceneObject::ObjectCanAlwaysTake);
  cls->Enum("ObjectType", CBaseSceneObject::ObjectType).Enum("GroupType", CBaseSceneObject::GroupType);
  AddBaseGeometryMethods(*cls);
  AddBaseStateMethods(*cls);
  return cls;
}

tarn::misc::CGenericIterator<CSceneGroup::ChildsT> GetChilds(CSceneGroup& group) { return group.GetChilds(); }
tarn::misc::CConstGenericIterator<CSceneGroup::ChildsT> GetChildsConst(const CSceneGroup& group) {
  return group.GetChilds();
}

GenericClass* SceneGroupClass() {
  auto* cls = new CustomClass<CSceneGroup>("CSceneGroup");
  cls->Inherits<CBaseSceneObject>();
  cls->Constructor<>();
  cls->Method("RemoveChild", &CSceneGroup::RemoveChild).Method("InsertChild", &CSceneGroup::InsertChild);
  cls->Method("EnumChilds", &CSceneGroup::EnumChilds);
  cls->Method("GetChilds", &GetChilds, corvane::impl::KeepAlive());
  cls->Method("GetChilds", &GetChildsConst, corvane::impl::KeepAlive());
  cls->Method("RaiseFlag", &CSceneGroup::RaiseFlag).Method("ClearFlag", &CSceneGroup::ClearFlag);
  cls->Method("ReadFlag", &CSceneGroup::ReadFlag).Method("GetFlags", &CSceneGroup::GetFlags);
  cls->Method("SetFlags", &CSceneGroup::SetFlags);
  cls->Method("IsCurrent", &CSceneGroup::IsCurrent).Method("SetCurrent", &CSceneGroup::SetCurrent);
  cls->Method("SetCurrentByNumber", &CSceneGroup::SetCurrentByNumber);
  cls->Method("GetFirstVisibleState", &CSceneGroup::GetFirstVisibleState);
  cls->Method("FindState", &CSceneGroup::FindState).Method("GetStateById", &CSceneGroup::GetStateById);
  return cls;
}

GenericClass* SceneObjectClass() {
  auto* cls = new CustomClass<CSceneObject>("CSceneObject");
  cls->Inherits<CBaseSceneObject>();
  cls->Method("GetSourceId", &CSceneObject::GetSourceId).Method("GetPos", &CSceneObject::GetPos);
  cls->Method("GetAngle", &CSceneObject::GetAngle).Method("SetAngle", &CSceneObject::SetAngle);
  cls->Method("SetPos", &CSceneObject::SetPos).Method("SetSize", &CSceneObject::SetSize);
  cls->Method("GetSize", &CSceneObject::GetSize).Method("GetColor", &CSceneObject::GetColor);
  cls->Method("SetColor", &CSceneObject::SetColor).Method("GetSound", &CSceneObject::GetSound);
  cls->Method("SetSound", &CSceneObject::SetSound);
  return cls;
}

// The position arrives by value, as the operation that CObject adds takes it.
void SetObjectPos(CObject& object, FloatVector pos) { object.SetPos(pos); }
FloatVector GetSourceSize(const CObject& object) { return object.GetSourceSize(); }

GenericClass* ObjectClass() {
  auto* cls = new CustomClass<CObject>("CObject");
  cls->Inherits<CSceneObject>();
  cls->Method("GetSourceSize", &GetSourceSize).Method("SetPos", &SetObjectPos);
  cls->Method("GetSize", &CObject::GetSize).Method("SetSize", &CObject::SetSize);
  return cls;
}

FloatVector GetPointPos(const CAreaPoint& point) { return point.GetPos(); }

GenericClass* AreaPointClass() {
  auto* cls = new CustomClass<CAreaPoint>("CAreaPoint");
  cls->Inherits<tarn::misc::CRefCountedObj>();
  cls->Constructor<const FloatVector&>();
  cls->Method("GetPos", &GetPointPos).Method("SetPos", &CAreaPoint::SetPos);
  return cls;
}

GenericClass* ImageObjectClass() {
  auto* cls = new CustomClass<CImageObject>("CImageObject");
  cls->Inherits<CObject>();
  cls->Constructor<>();
  cls->Method("SetTextureId", &CImageObject::SetTextureId).Method("PlayFromStart", &CImageObject::PlayFromStart);
  cls->Method("GetTotalTime", &CImageObject::GetTotalTime);
  return cls;
}

GenericClass* ClipObjectClass() {
  auto* cls = new CustomClass<CClipObject>("CClipObject");
  cls->Inherits<CObject>();
  cls->Constructor<>();
  cls->Method("SetClipId", &CClipObject::SetClipId).Method("GetClipTime", &CClipObject::GetClipTime);
  cls->Method("Play", &CClipObject::Play).Method("Stop", &CClipObject::Stop).Method("Pause", &CClipObject::Pause);
  cls->Method("DisableSounds", &CClipObject::DisableSounds).Method("UseAlpha", &CClipObject::UseAlpha);
  cls->Method("IsUsingAlpha", &CClipObject::IsUsingAlpha);
  return cls;
}

tarn::misc::CGenericIterator<CArea::PointsT> GetPoints(CArea& area) { return area.GetPoints(); }
tarn::misc::CConstGenericIterator<CArea::PointsT> GetPointsConst(const CArea& area) { return area.GetPoints(); }

GenericClass* AreaClass() {
  auto* cls = new CustomClass<CArea>("CArea");
  cls->Inherits<CSceneObject>();
  cls->Constructor<>();
  cls->Method("PointIsNearToContour", &CArea::PointIsNearToContour);
  cls->Method("GetNearestPoint", &CArea::GetNearestPoint).Method("UpdatePosition", &CArea::UpdatePosition);
  cls->Method("InsertPoint", &CArea::InsertPoint).Method("RemovePoint", &CArea::RemovePoint);
  cls->Method("EnumPoints", &CArea::EnumPoints);
  cls->Method("GetPoints", &GetPoints, corvane::impl::KeepAlive());
  cls->Method("GetPoints", &GetPointsConst, corvane::impl::KeepAlive());
  return cls;
}

}  // namespace

void AddSceneObjectClasses(corvane::LuaNamespace& table) {
  table.AddClass(TreeNodeClass());
  table.AddClass(BaseSceneObjectClass());
  table.AddClass(Holder<CBaseSceneObject>("CBaseSceneObject"));
  table.AddClass(SceneGroupClass());
  table.AddClass(Holder<CSceneGroup>("CSceneGroup"));
  table.AddNamespace(IteratorScope<CSceneGroup::ChildsT>("CSceneGroup", "GroupChildIteratorT"));
  table.AddClass(SceneObjectClass());
  table.AddClass(Holder<CSceneObject>("CSceneObject"));
  table.AddClass(ObjectClass());
  table.AddClass(AreaPointClass());
  table.AddClass(Holder<CAreaPoint>("CAreaPoint"));
  table.AddClass(ImageObjectClass());
  table.AddClass(ClipObjectClass());
  table.AddClass(AreaClass());
  table.AddNamespace(IteratorScope<CArea::PointsT>("CArea", "PointIteratorT"));
}

}  // namespace qe::api
