// The inventory of "qe": the objects box with its items, the two pairs that scripts get
// from the model, and the inventory cursor.
#include <string>
#include <utility>

#include "bindings/Registration.h"
#include "graphics/Renderer.h"
#include "qe/AreaPoint.h"
#include "qe/Cursor.h"
#include "qe/ObjectsBox.h"
#include "qe/QuestApiClasses.h"
#include "qe/SceneObject.h"

namespace qe::api {
namespace {

using corvane::impl::CustomClass;
using corvane::impl::GenericClass;
using tarn::misc::FloatVector;
using ObjectPtrT = boost::intrusive_ptr<CBaseSceneObject>;

template <class A, class B>
GenericClass* PairClass(const std::string& name) {
  using P = std::pair<A, B>;
  auto* cls = new CustomClass<P>(name);
  cls->template Constructor<>();
  cls->Member("first", &P::first).Member("second", &P::second);
  return cls;
}

// A copy of the item, owned by the script, or nil past the end: the box may drop or move
// its items while the script keeps what it got.
BoxItem* GetObject(CObjectsBox& box, unsigned index) {
  const BoxItem* item = box.GetObject(index);
  return item ? new BoxItem(*item) : nullptr;
}

CObjectsBox::ObjectsListIteratorT GetObjects(CObjectsBox& box) { return box.GetObjects(); }
CObjectsBox::ConstObjectsListIteratorT GetObjectsConst(const CObjectsBox& box) { return box.GetObjects(); }

GenericClass* ObjectsBoxClass() {
  auto* cls = new CustomClass<CObjectsBox>("CObjectsBox");
  cls->Inherits<tarn::misc::CRefCountedObj>();
  cls->Constructor<>();
  cls->Method("RemoveObject", &CObjectsBox::RemoveObject).Method("InsertObject", &CObjectsBox::InsertObject);
  cls->Method("EnumObjects", &CObjectsBox::EnumObjects).Method("Clear", &CObjectsBox::Clear);
  cls->Method("FindObjectInBox", &CObjectsBox::FindObjectInBox);
  cls->Method("SetItemNextState", &CObjectsBox::SetItemNextState);
  cls->Method("SetItemStateById", &CObjectsBox::SetItemStateById);
  cls->Method("GetObject", &GetObject, corvane::MakeAdoptPolicy(-1));
  cls->Method("GetObjects", &GetObjects, corvane::impl::KeepAlive());
  cls->Method("GetObjects", &GetObjectsConst, corvane::impl::KeepAlive());
  return cls;
}

BoxItem* MakeBoxItem(CBaseSceneObject* item, CSceneObject* inventState) { return new BoxItem{item, inventState}; }

GenericClass* BoxItemClass() {
  auto* cls = new tarn::bindings::ScriptClass<BoxItem>("BoxItem");
  cls->Factory(&MakeBoxItem);
  cls->Member("Item", &BoxItem::Item).Member("InventState", &BoxItem::InventState);
  return cls;
}

void Draw(const CCursor& cursor, tarn::graphics::CRenderer* renderer) { cursor.Draw(renderer); }
void SetCursorObject(CCursor& cursor, CBaseSceneObject* object) { cursor.SetCursorObject(object); }
std::wstring GetHintText(const CCursor& cursor) { return cursor.GetHintText(); }
FloatVector GetHintOffset(const CCursor& cursor) { return cursor.GetHintOffset(); }
void SetHintFont(CCursor& cursor, const std::wstring& name) { cursor.SetHintFont(name); }

void AddCursorHintMethods(CustomClass<CCursor>& cls) {
  cls.Method("SetShowHints", &CCursor::SetShowHints).Method("GetShowHints", &CCursor::GetShowHints);
  cls.Method("SetHintOffset", &CCursor::SetHintOffset).Method("GetHintOffset", &GetHintOffset);
  cls.Method("SetHintText", &CCursor::SetHintText).Method("GetHintText", &GetHintText);
}

GenericClass* CursorClass() {
  auto* cls = new CustomClass<CCursor>("CCursor");
  cls->Constructor<>();
  cls->Method("Draw", &Draw).Method("ClearCursor", &CCursor::ClearCursor);
  cls->Method("SetCursorObject", &SetCursorObject).Method("GetCursorObject", &CCursor::GetCursorObject);
  cls->Method("SetWorkAreaSize", &CCursor::SetWorkAreaSize);
  cls->Method("SetWorkAreaOffset", &CCursor::SetWorkAreaOffset);
  cls->Method("SetIsDrag", &CCursor::SetIsDrag).Method("GetIsDrag", &CCursor::GetIsDrag);
  AddCursorHintMethods(*cls);
  cls->Method("SetCursorObjectScale", &CCursor::SetCursorObjectScale);
  cls->Method("SetObjectOffset", &CCursor::SetObjectOffset);
  cls->Method("SetPreObjectOffset", &CCursor::SetPreObjectOffset);
  cls->Method("SetPreObject", &CCursor::SetPreObject).Method("SetObjectWidth", &CCursor::SetObjectWidth);
  cls->Method("SetHintFont", &SetHintFont);
  cls->Method("SetDisableHints", &CCursor::SetDisableHints);
  cls->Method("GetDisableHints", &CCursor::GetDisableHints);
  return cls;
}

}  // namespace

void AddInventoryClasses(corvane::LuaNamespace& table) {
  table.AddClass(PairClass<bool, CAreaPoint*>("BoolAreaPointPair"));
  table.AddClass(PairClass<bool, std::string>("BoolStringPair"));
  table.AddClass(ObjectsBoxClass());
  table.AddClass(Holder<CObjectsBox>("CObjectsBox"));
  table.AddNamespace(IteratorScope<CObjectsBox::ObjectsListT>("CObjectsBox", "ObjectsListIteratorT"));
  table.AddClass(BoxItemClass());
}

void AddCursorClass(corvane::LuaNamespace& table) {
  table.AddClass(CursorClass());
  table.AddClass(Holder<CCursor>("CCursor"));
}

}  // namespace qe::api
