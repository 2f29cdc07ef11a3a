// The scene objects of "qe": the tree node base, the common scene-object base, groups,
// placed objects with their pictures and clips, and click areas with their points.
#include <string>

#include "bindings/AnimApi.h"
#include "core/SettingsGroup.h"
#include "graphics/Renderer.h"
#include "misc/XmlElement.h"
#include "platform/Text.h"
#include "qe/Area.h"
#include "qe/ClipObject.h"
#include "qe/ImageObject.h"
#include "qe/QuestApiClasses.h"
#include "qe/QuestXml.h"
#include "qe/SceneGroup.h"

namespace qe::api {
namespace {

using corvane::impl::CustomClass;
using corvane::impl::GenericClass;
using tarn::misc::FloatVector;
using ObjectPtrT = boost::intrusive_ptr<CBaseSceneObject>;

const corvane::Doc kTreeNodeDocs[] = {
    {"", "the base of every quest node (quest, level, scene, scene object)"},
};

// CTreeNode gets only its documentation and its CRefCountedObj base, with no constructor or
// methods. Scripts therefore cannot create one and meet it only as the base of the quest, level,
// scene and object classes.
GenericClass* TreeNodeClass() {
  auto* cls = new CustomClass<CTreeNode>("CTreeNode");
  cls->Document(corvane::Docs(kTreeNodeDocs));
  cls->Inherits<tarn::misc::CRefCountedObj>();
  return cls;
}

// Both wrappers return by value, so the script gets its own copy of the user data or id string.
std::string GetUserData(const CBaseSceneObject& object) { return object.GetUserData(); }
std::wstring GetIdRef(const CBaseSceneObject& object) { return object.GetIdRef(); }

// The base class's geometry, identity, hint, drawing and parent-group methods, split from the
// state methods only to keep each registration function short. GetUserData and GetIdRef use the
// by-value wrappers above, and every other entry binds a CBaseSceneObject member directly.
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

// The flag, script, cloning and persistence methods of the base class. The editor flags (Flag...)
// and the object flags (ObjectFlag...) are separate sets with separate accessors. Clone carries
// the adopt policy because it returns a new object.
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

const corvane::Doc kBaseSceneObjectDocs[] = {
    {"",
     "the base of every scene object: id, hint, user data, four Lua scripts, editor and object flags and its group"},
    {"FlagSelected FlagNoDrag FlagInvisible FlagExpanded",
     "an editor flag: selected, not draggable, hidden in the editor, expanded in its tree"},
    {"ScriptMouseClick ScriptMouseEnter ScriptMouseLeave ScriptInventoryClick",
     "a kind of object script: a click (also with a thing carried), the pointer coming in, leaving, and the "
     "inventory click, which only the scene widget's RunIventoryClickScript runs"},
    {"ScriptCount", "the number of script kinds"},
    {"ObjectFlagDisable", "object flag: takes no clicks"},
    {"ObjectFlagHidden", "object flag: not drawn, takes no clicks (an area still takes them)"},
    {"ObjectFlagRemoved",
     "object flag: taken away (into the box): not drawn, takes no clicks; an area still takes them, and a group "
     "member is still drawn unless it is hidden too"},
    {"ObjectFlagDoNotNeed", "object flag: not needed to complete the level (the hints skip it)"},
    {"ObjectCanAlwaysTake", "object flag: can be taken at any time (the hints take it at once)"},
    {"ObjectType GroupType", "what GetType gives: a single object or a group"},
    {"SetUserData GetUserData", "a text of the script's own"},
    {"GetSize SetSize", "the drawn size"},
    {"GetPos SetPos", "the position in the scene (a group's is its current state's)"},
    {"GetAngle SetAngle", "the turn in radians"},
    {"GetColor SetColor", "the colour it is tinted with"},
    {"GetSourceId", "the resource id of what it shows (picture or clip)"},
    {"GetId SetId", "the object's id"},
    {"GetIdRef", "the object's id, as GetId"},
    {"GetHint SetHint", "the hint text shown at the cursor (it may refer to the string table with \"$id\")"},
    {"Update", "advances the object (its animation)"},
    {"Draw", "draws the object"},
    {"DrawGame", "draws the object as the game does, with its fade"},
    {"GetPoly", "the object's outline: its size centred on its position, turned by its angle"},
    {"GetType", "ObjectType or GroupType"},
    {"GetParentGroup SetParentGroup", "the group the object belongs to, nil for none"},
    {"IsParentGroupVisible", "false only when the parent group is hidden in the editor"},
    {"RaiseFlag ReadFlag ClearFlag GetFlags SetFlags",
     "the editor flags, Flag... (Raise sets the bits given when none of them is set, Clear clears them, Read tells "
     "whether any of them is set; Get and Set read and replace all)"},
    {"GetLuaScript", "the object's script of a kind (Script...), empty for a kind out of range"},
    {"SetLuaScript",
     "(text, kind): sets the object's script of a kind; a script that a click or the pointer has run once stays "
     "compiled as it was until qe.CSceneWidget.ClearScriptCache()"},
    {"DoDrawForEditor", "draws the object as the editor shows it"},
    {"RaiseObjectFlag ClearObjectFlag ReadObjectFlag GetObjectFlags SetObjectFlags",
     "the object flags, ObjectFlag... (Raise sets the bits given when none of them is set, Clear clears them, Read "
     "tells whether any of them is set; Get and Set read and replace all)"},
    {"Clone", "a new copy, owned by the script"},
    {"Save", "(element, lite): writes the object into an element of the quest file (lite: the play state only)"},
    {"Load", "(group, lite): reads the object from an element of the quest file (lite: the play state only)"},
};

// Registers CBaseSceneObject with CTreeNode as its base but without a constructor, so scripts
// reach it only through objects made as derived classes or handed out by other calls. The Enum
// values give scripts the flag bits, the script-kind indices with ScriptCount as their bound, and
// the two GetType results.
GenericClass* BaseSceneObjectClass() {
  auto* cls = new CustomClass<CBaseSceneObject>("CBaseSceneObject");
  cls->Document(corvane::Docs(kBaseSceneObjectDocs));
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

// The mutable and const child iterators, both registered under GetChilds.
tarn::misc::CGenericIterator<CSceneGroup::ChildsT> GetChilds(CSceneGroup& group) { return group.GetChilds(); }
tarn::misc::CConstGenericIterator<CSceneGroup::ChildsT> GetChildsConst(const CSceneGroup& group) {
  return group.GetChilds();
}

const corvane::Doc kSceneGroupDocs[] = {
    {"GroupChildIteratorT ConstGroupChildIteratorT",
     "walks a group's children, or a scene's objects; Get gives a CBaseSceneObjectPtrT"},
    {"", "a scene object made of state objects (pictures or clips), normally one of them shown: the current state"},
    {"()", "(): no children"},
    {"RemoveChild", "removes a child; the child's parent group stays as it was (SetParentGroup(nil) clears it)"},
    {"InsertChild",
     "(child holder, after): inserts a child after another (nil: at the end); the group itself is refused. The "
     "child's parent group stays as it was: child.SetParentGroup(group) makes it a member that runs the group's "
     "scripts, shows its hint and is passed over with it"},
    {"EnumChilds", "the number of children"},
    {"GetChilds", "an iterator over the children"},
    {"RaiseFlag ClearFlag ReadFlag GetFlags SetFlags",
     "the group's own editor flags, its children's unchanged (a child reads the group's FlagInvisible through "
     "IsParentGroupVisible) (Raise sets the bits given when none of them is set, Clear clears them, Read tells "
     "whether any of them is set; Get and Set read and replace all)"},
    {"IsCurrent", "true when the state of that id is shown"},
    {"SetCurrent",
     "(state id, instant, duration ms, timer): shows the states of that id and hides the others, cross-fading over "
     "the duration"},
    {"SetCurrentByNumber", "shows the child at a number from 1 and hides the others (out of range: hides all)"},
    {"GetFirstVisibleState", "the id of the first state shown, empty when none"},
    {"FindState", "true when a child has that id"},
    {"GetStateById", "the child with that id, nil when none"},
};

// Registers CSceneGroup with a default constructor. The flag methods are registered again here
// with CSceneGroup's own members, so a script calling them on a group reaches the group's
// versions. InsertChild and RemoveChild only change the child list; the child's parent-group link
// is set separately through SetParentGroup.
GenericClass* SceneGroupClass() {
  auto* cls = new CustomClass<CSceneGroup>("CSceneGroup");
  cls->Document(corvane::Docs(kSceneGroupDocs));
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
  // SetCurrentByNumber counts from 1, while SetCurrent and IsCurrent select by state id.
  cls->Method("SetCurrentByNumber", &CSceneGroup::SetCurrentByNumber);
  cls->Method("GetFirstVisibleState", &CSceneGroup::GetFirstVisibleState);
  // FindState gives only a bool, and GetStateById gives the child itself or nil.
  cls->Method("FindState", &CSceneGroup::FindState).Method("GetStateById", &CSceneGroup::GetStateById);
  return cls;
}

const corvane::Doc kSceneObjectDocs[] = {
    {"", "a scene object with a sound and a hit test by its outline: the base of pictures, clips and areas"},
    {"GetSound SetSound", "the id of the object's sound"},
    {"GetSourceId", "the resource id of what it shows (picture or clip)"},
    {"GetPos SetPos", "the position in the scene"},
    {"GetSize SetSize", "the drawn size"},
    {"GetAngle SetAngle", "the turn in radians"},
    {"GetColor SetColor", "the colour it is tinted with"},
};

// Registers CSceneObject as derived from CBaseSceneObject, with no constructor. The geometry
// accessors are registered again with CSceneObject's members, so calls on a scene object bind
// those rather than the base's. GetSound and SetSound are new at this level.
GenericClass* SceneObjectClass() {
  auto* cls = new CustomClass<CSceneObject>("CSceneObject");
  cls->Document(corvane::Docs(kSceneObjectDocs));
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
// Returns the source size by value, so the script receives its own FloatVector.
FloatVector GetSourceSize(const CObject& object) { return object.GetSourceSize(); }

const corvane::Doc kObjectDocs[] = {
    {"", "a placed object: source size, position, angle, drawn size and colour; the base of pictures and clips"},
    {"GetSourceSize", "the size of the picture or clip it shows"},
    {"SetPos", "the position in the scene"},
    {"GetSize SetSize", "the drawn size"},
};

// Registers CObject with no constructor, so scripts create pictures and clips through the derived
// classes. SetPos goes through SetObjectPos to match the by-value parameter of the member it
// calls. GetSize and SetSize are rebound to CObject's members.
GenericClass* ObjectClass() {
  auto* cls = new CustomClass<CObject>("CObject");
  cls->Document(corvane::Docs(kObjectDocs));
  cls->Inherits<CSceneObject>();
  cls->Method("GetSourceSize", &GetSourceSize).Method("SetPos", &SetObjectPos);
  cls->Method("GetSize", &CObject::GetSize).Method("SetSize", &CObject::SetSize);
  return cls;
}

// Returns the corner position by value for the script.
FloatVector GetPointPos(const CAreaPoint& point) { return point.GetPos(); }

const corvane::Doc kAreaPointDocs[] = {
    {"", "a corner of a click area's outline, in scene coordinates"},
    {"()", "(position)"},
    {"GetPos SetPos", "the corner's position"},
};

// Registers CAreaPoint with CRefCountedObj as its base and a constructor that requires a
// FloatVector position, so a script cannot create a point without one.
GenericClass* AreaPointClass() {
  auto* cls = new CustomClass<CAreaPoint>("CAreaPoint");
  cls->Document(corvane::Docs(kAreaPointDocs));
  cls->Inherits<tarn::misc::CRefCountedObj>();
  cls->Constructor<const FloatVector&>();
  cls->Method("GetPos", &GetPointPos).Method("SetPos", &CAreaPoint::SetPos);
  return cls;
}

// A script naming a picture or clip that nothing has is told so with its line, as the quest
// file's own objects are: the object would show nothing.
void SetTextureId(CImageObject& object, const std::wstring& id) {
  // The id is stored first, and the image is checked only afterwards, so the check sees whatever
  // SetTextureId loaded. An empty id returns without logging. A non-empty id is logged through
  // LogLookupMiss, with the method name and the id, when the image then has no texture; the id
  // stays set either way.
  object.SetTextureId(id);
  if (id.empty() || object.GetImage().GetTexture()) return;
  LogLookupMiss("SetTextureId",
                L"no resource list has loaded the image \"" + id + L"\": the object is not drawn and cannot be clicked",
                id);
}
void SetClipId(CClipObject& object, const std::wstring& id) {
  // The clip id is converted to UTF-8 only for CheckScriptClipId, which is passed the method name.
  // The object receives the original wide id once the check returns.
  tarn::bindings::CheckScriptClipId(tarn::platform::WideToUtf8(id), "SetClipId");
  object.SetClipId(id);
}

const corvane::Doc kImageObjectDocs[] = {
    {"", "a picture placed in a scene, hit-tested by its pixels (or its \"_mask\" picture)"},
    {"()", "(): no picture"},
    {"SetTextureId", "shows the picture of that resource id (and takes its \"_mask\" companion)"},
    {"PlayFromStart", "restarts the picture's animation"},
    {"GetTotalTime", "the length of the picture's animation in milliseconds"},
};

// Registers CImageObject as derived from CObject, with a default constructor. SetTextureId is
// bound to the wrapper above, so every script-set picture goes through the missing-texture check.
GenericClass* ImageObjectClass() {
  auto* cls = new CustomClass<CImageObject>("CImageObject");
  cls->Document(corvane::Docs(kImageObjectDocs));
  cls->Inherits<CObject>();
  cls->Constructor<>();
  cls->Method("SetTextureId", &SetTextureId).Method("PlayFromStart", &CImageObject::PlayFromStart);
  cls->Method("GetTotalTime", &CImageObject::GetTotalTime);
  return cls;
}

const corvane::Doc kClipObjectDocs[] = {
    {"", "an animation clip placed in a scene, hit-tested by its rectangle or, with UseAlpha, by its pixels"},
    {"()", "(): no clip"},
    {"SetClipId", "loads and plays the clip of that id"},
    {"GetClipTime", "the longest period of the clip's objects that play once; -1 when none does"},
    {"Play Stop Pause", "plays, stops or pauses the clip"},
    {"DisableSounds", "true silences the clip's sounds"},
    {"UseAlpha IsUsingAlpha", "whether clicks hit only the clip's opaque pixels"},
};

// Registers CClipObject as derived from CObject, with a default constructor. SetClipId is bound to
// the wrapper above, so every script-set clip id is checked before it is stored. Playback, sound
// and hit-test methods bind CClipObject members directly.
GenericClass* ClipObjectClass() {
  auto* cls = new CustomClass<CClipObject>("CClipObject");
  cls->Document(corvane::Docs(kClipObjectDocs));
  cls->Inherits<CObject>();
  cls->Constructor<>();
  cls->Method("SetClipId", &SetClipId).Method("GetClipTime", &CClipObject::GetClipTime);
  cls->Method("Play", &CClipObject::Play).Method("Stop", &CClipObject::Stop).Method("Pause", &CClipObject::Pause);
  cls->Method("DisableSounds", &CClipObject::DisableSounds).Method("UseAlpha", &CClipObject::UseAlpha);
  cls->Method("IsUsingAlpha", &CClipObject::IsUsingAlpha);
  return cls;
}

// The mutable and const corner iterators, both registered under GetPoints.
tarn::misc::CGenericIterator<CArea::PointsT> GetPoints(CArea& area) { return area.GetPoints(); }
tarn::misc::CConstGenericIterator<CArea::PointsT> GetPointsConst(const CArea& area) { return area.GetPoints(); }

const corvane::Doc kAreaDocs[] = {
    {"", "an invisible click area: a polygon of points the player clicks like an object"},
    {"()", "(): no points"},
    {"PointIsNearToContour",
     "(position): true when a corner of the area lies within 6 units of the position (the edges do not count)"},
    {"GetNearestPoint",
     "(position): (false, point) on a corner, (true, corner) on the edge that starts there, (false, nil) elsewhere"},
    {"UpdatePosition", "does nothing (the outline is the points)"},
    {"InsertPoint", "(point holder, after): inserts a corner after another (nil: at the end)"},
    {"RemovePoint", "removes a corner"},
    {"EnumPoints", "the number of corners"},
    {"GetPoints", "an iterator over the corners"},
    {"PointIteratorT ConstPointIteratorT", "walks an area's corners; Get gives a CAreaPointPtrT"},
};

// Registers CArea as derived from CSceneObject, with a default constructor. GetNearestPoint's
// result reaches scripts as a BoolAreaPointPair, the pair class that AddInventoryClasses
// registers.
GenericClass* AreaClass() {
  auto* cls = new CustomClass<CArea>("CArea");
  cls->Document(corvane::Docs(kAreaDocs));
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

// Each class is added after the class it names in Inherits. Holders are added here for
// CBaseSceneObject, CSceneGroup, CSceneObject and CAreaPoint only. The iterator scopes are for
// group children, under "CSceneGroup", and for area corners, under "CArea".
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
