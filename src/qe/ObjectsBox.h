#pragma once
// The inventory: the taken scene objects in order, each with the picture shown for it.
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "misc/GenericIterator.h"
#include "misc/RefCountedObj.h"
#include "qe/BaseSceneObject.h"

namespace qe {

struct BoxItem {
  boost::intrusive_ptr<CBaseSceneObject> Item;
  boost::intrusive_ptr<CBaseSceneObject> InventState;
};

// The picture for an object going into the box: the object itself, or for a group its
// child "__inv", else "__cur", else the first visible child, else the first child (null
// for a group without children).
CBaseSceneObject* FindObjectInventCondition(CBaseSceneObject* object);

class CSceneGroup;
// The picture of a group: its child of id first, else of id second (the last of several
// with one id), else the first visible child, else the first child; null without children.
CBaseSceneObject* PickGroupPicture(const CSceneGroup& group, const wchar_t* first, const wchar_t* second);

class CObjectsBox : public tarn::misc::CRefCountedObj {
 public:
  using ObjectsListT = std::vector<BoxItem>;
  using ObjectsListIteratorT = tarn::misc::CGenericIterator<ObjectsListT>;
  using ConstObjectsListIteratorT = tarn::misc::CConstGenericIterator<ObjectsListT>;

  // Inserts behind the first item holding `after`; appends when none does. A null object
  // is not inserted.
  void InsertObject(boost::intrusive_ptr<CBaseSceneObject> object, CBaseSceneObject* after);
  void RemoveObject(const std::wstring& id);
  bool FindObjectInBox(const std::wstring& id) const;
  // For group items of that id: the child after the shown one becomes current (no wrap).
  void SetItemNextState(const std::wstring& id);
  void SetItemStateById(const std::wstring& id, const std::wstring& stateId);
  void Clear() { m_Items.clear(); }
  unsigned EnumObjects() const { return static_cast<unsigned>(m_Items.size()); }
  // The item at index, or null past the end.
  BoxItem* GetObject(unsigned index);
  ObjectsListIteratorT GetObjects() { return ObjectsListIteratorT(&m_Items); }
  ConstObjectsListIteratorT GetObjects() const { return ConstObjectsListIteratorT(&m_Items); }

 private:
  ObjectsListT m_Items;
};

}  // namespace qe
