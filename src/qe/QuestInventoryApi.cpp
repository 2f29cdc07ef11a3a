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

// Shared by both pair classes that PairClass builds. The empty key documents the class itself and
// "()" its constructor; every Doc table in these files follows that layout, and a key holding
// several names documents each of them.
const corvane::Doc kPairDocs[] = {
    {"", "a pair of a boolean and a value (BoolAreaPointPair: an area corner; BoolStringPair: a text)"},
    {"()", "(): false and nothing"},
    {"first", "the boolean"},
    {"second", "the value"},
};

// Builds a script class for std::pair<A, B> with a default constructor and first and second as
// read/write members. AddInventoryClasses makes two of them: bool with CAreaPoint* as
// BoolAreaPointPair, and bool with std::string as BoolStringPair.
template <class A, class B>
GenericClass* PairClass(const std::string& name) {
  using P = std::pair<A, B>;
  auto* cls = new CustomClass<P>(name);
  cls->Document(corvane::Docs(kPairDocs));
  // The template keyword is needed because the type of cls depends on A and B, so Constructor must
  // be named as a member template for the call to parse.
  cls->template Constructor<>();
  // Member takes pointers to P's data members, so a script both reads and assigns first and second
  // directly on the pair.
  cls->Member("first", &P::first).Member("second", &P::second);
  return cls;
}

// A copy of the item, owned by the script, or nil past the end: the box may drop or move
// its items while the script keeps what it got.
BoxItem* GetObject(CObjectsBox& box, unsigned index) {
  const BoxItem* item = box.GetObject(index);
  // A null item from the box is returned as nullptr, which the script sees as nil. Otherwise a
  // heap copy is made, and the adopt policy on the GetObject registration passes it to the script.
  return item ? new BoxItem(*item) : nullptr;
}

// These two wrappers give the mutable and the const GetObjects each a plain free-function
// signature. Both are registered under the one name GetObjects, so the call works on a box of
// either constness.
CObjectsBox::ObjectsListIteratorT GetObjects(CObjectsBox& box) { return box.GetObjects(); }
CObjectsBox::ConstObjectsListIteratorT GetObjectsConst(const CObjectsBox& box) { return box.GetObjects(); }

const corvane::Doc kObjectsBoxDocs[] = {
    {"", "the inventory: the taken scene objects in order, each with the picture shown for it"},
    {"()", "(): an empty box"},
    {"ObjectsListIteratorT ConstObjectsListIteratorT", "walks the items of a box; Get gives a BoxItem"},
    {"RemoveObject", "removes the items of that id"},
    {"InsertObject",
     "(object holder, after): inserts an object after the item holding another (nil or none: at the end)"},
    {"EnumObjects", "the number of items"},
    {"Clear", "removes every item"},
    {"FindObjectInBox", "true when an item has that id"},
    {"SetItemNextState", "for the group items of that id: shows the child after the one shown (no wrap)"},
    {"SetItemStateById", "(id, state id): for the group items of that id, shows the state of that id"},
    {"GetObject", "a copy of the item at a 0-based index, nil past the end"},
    {"GetObjects", "an iterator over the items"},
};

// Registers CObjectsBox with a default constructor and CRefCountedObj as its declared base. Most
// methods are bound straight to CObjectsBox members. GetObject and GetObjects go through the
// wrappers above so that they can carry their policies.
GenericClass* ObjectsBoxClass() {
  auto* cls = new CustomClass<CObjectsBox>("CObjectsBox");
  cls->Document(corvane::Docs(kObjectsBoxDocs));
  cls->Inherits<tarn::misc::CRefCountedObj>();
  cls->Constructor<>();
  cls->Method("RemoveObject", &CObjectsBox::RemoveObject).Method("InsertObject", &CObjectsBox::InsertObject);
  cls->Method("EnumObjects", &CObjectsBox::EnumObjects).Method("Clear", &CObjectsBox::Clear);
  cls->Method("FindObjectInBox", &CObjectsBox::FindObjectInBox);
  cls->Method("SetItemNextState", &CObjectsBox::SetItemNextState);
  cls->Method("SetItemStateById", &CObjectsBox::SetItemStateById);
  // The adopt policy belongs with the wrapper's fresh heap copy. A direct binding of
  // CObjectsBox::GetObject would hand out the box's own item instead, and that item can go away
  // when the box drops or moves it.
  cls->Method("GetObject", &GetObject, corvane::MakeAdoptPolicy(-1));
  // The iterators are registered with KeepAlive, one overload each for a mutable and a const box.
  cls->Method("GetObjects", &GetObjects, corvane::impl::KeepAlive());
  cls->Method("GetObjects", &GetObjectsConst, corvane::impl::KeepAlive());
  return cls;
}

// BoxItem is created only through this factory, which aggregate-initialises it from the object and
// its inventory picture. Either pointer may be null as far as this function goes.
BoxItem* MakeBoxItem(CBaseSceneObject* item, CSceneObject* inventState) { return new BoxItem{item, inventState}; }

const corvane::Doc kBoxItemDocs[] = {
    {"", "an item of the objects box"},
    {"()", "(object, picture)"},
    {"Item", "the taken object"},
    {"InventState", "the picture shown for it in the box"},
};

GenericClass* BoxItemClass() {
  // Unlike the other classes in these files, BoxItem uses tarn::bindings::ScriptClass and a
  // Factory instead of CustomClass and Constructor.
  auto* cls = new tarn::bindings::ScriptClass<BoxItem>("BoxItem");
  cls->Document(corvane::Docs(kBoxItemDocs));
  cls->Factory(&MakeBoxItem);
  cls->Member("Item", &BoxItem::Item).Member("InventState", &BoxItem::InventState);
  return cls;
}

// Each wrapper gives one cursor method a single fixed signature to register. Draw, GetHintText and
// GetHintOffset take the cursor as const, and the two getters return by value.
void Draw(const CCursor& cursor, tarn::graphics::CRenderer* renderer) { cursor.Draw(renderer); }
void SetCursorObject(CCursor& cursor, CBaseSceneObject* object) { cursor.SetCursorObject(object); }
std::wstring GetHintText(const CCursor& cursor) { return cursor.GetHintText(); }
FloatVector GetHintOffset(const CCursor& cursor) { return cursor.GetHintOffset(); }
void SetHintFont(CCursor& cursor, const std::wstring& name) { cursor.SetHintFont(name); }

// The hint settings are bound in pairs. The setters are CCursor members, while the getters for
// offset and text go through the wrappers above.
void AddCursorHintMethods(CustomClass<CCursor>& cls) {
  cls.Method("SetShowHints", &CCursor::SetShowHints).Method("GetShowHints", &CCursor::GetShowHints);
  cls.Method("SetHintOffset", &CCursor::SetHintOffset).Method("GetHintOffset", &GetHintOffset);
  cls.Method("SetHintText", &CCursor::SetHintText).Method("GetHintText", &GetHintText);
}

const corvane::Doc kCursorDocs[] = {
    {"",
     "the inventory cursor: the object the player carries with the mouse, its pictures, and the hint beside the "
     "mouse"},
    {"()", "(): a cursor of its own (the game's is qe.g_Cursor.Instance())"},
    {"Draw", "draws the carried picture and the hint at the mouse"},
    {"ClearCursor", "drops the carried object (true: also the hint text and switches)"},
    {"SetCursorObject",
     "carries an object (its picture: for a group its child \"__cur\", else \"__inv\", else the first visible child, "
     "else the first child; a group without children keeps the picture as it was)"},
    {"GetCursorObject", "the carried object, nil for none"},
    {"SetWorkAreaSize SetWorkAreaOffset", "the area the hint stays within"},
    {"SetIsDrag GetIsDrag", "whether the object is being dragged"},
    {"SetShowHints GetShowHints", "whether hints are shown at all"},
    {"SetHintOffset GetHintOffset", "where the hint is drawn from the mouse"},
    {"SetHintText", "(text, unused): the hint text (\"$id\" refers to the string table)"},
    {"GetHintText", "the hint text"},
    {"SetCursorObjectScale", "kept for scripts; the picture's size comes from SetObjectWidth"},
    {"SetObjectOffset", "where the carried picture is drawn from the mouse"},
    {"SetPreObjectOffset", "where the picture under the carried one is drawn from the mouse"},
    {"SetPreObject", "the picture (texture id) drawn under the carried one"},
    {"SetObjectWidth", "the width the carried picture is drawn at"},
    {"SetHintFont", "the font of the hint, by resource id"},
    {"SetDisableHints GetDisableHints", "whether hints are held back: while set, no hint is drawn"},
};

// Registers CCursor with a default constructor. Hint show, offset and text come from
// AddCursorHintMethods, and SetHintFont goes through its wrapper taking a const std::wstring&.
// Scripts can build their own cursor with this constructor, apart from the one the game uses.
GenericClass* CursorClass() {
  auto* cls = new CustomClass<CCursor>("CCursor");
  cls->Document(corvane::Docs(kCursorDocs));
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

// Adds the two pair classes, then the box class. The box is followed by its Holder and by an
// iterator scope over ObjectsListT, both named under "CObjectsBox", with BoxItem added last. The
// iterator's Get yields BoxItem.
void AddInventoryClasses(corvane::LuaNamespace& table) {
  table.AddClass(PairClass<bool, CAreaPoint*>("BoolAreaPointPair"));
  table.AddClass(PairClass<bool, std::string>("BoolStringPair"));
  table.AddClass(ObjectsBoxClass());
  table.AddClass(Holder<CObjectsBox>("CObjectsBox"));
  table.AddNamespace(IteratorScope<CObjectsBox::ObjectsListT>("CObjectsBox", "ObjectsListIteratorT"));
  table.AddClass(BoxItemClass());
}

// Adds the cursor class followed by its Holder, both under the name "CCursor".
void AddCursorClass(corvane::LuaNamespace& table) {
  table.AddClass(CursorClass());
  table.AddClass(Holder<CCursor>("CCursor"));
}

}  // namespace qe::api
