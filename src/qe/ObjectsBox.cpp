/*
 * Keeps the inventory as an ordered list of BoxItem, each pairing a scene object with the object
 * drawn for it. InsertObject chooses that picture once through FindObjectInventCondition, which
 * for a group asks PickGroupPicture for "__inv", then "__cur". SetItemNextState and
 * SetItemStateById later change the picture through ShowState, which also makes the chosen child
 * the group's current one. Removal, lookup and state changes match items by object id and act on
 * every matching item.
 */
#include "qe/ObjectsBox.h"

#include <algorithm>

#include "qe/SceneGroup.h"

namespace qe {

namespace {

// Null for a null object or for any type other than GroupType, so callers test the result instead
// of the type.
CSceneGroup* AsGroup(CBaseSceneObject* object) {
  return object && object->GetType() == CBaseSceneObject::GroupType ? static_cast<CSceneGroup*>(object) : nullptr;
}

// Makes child the group's current state at once and the item's picture.
void ShowState(BoxItem& item, CSceneGroup& group, const boost::intrusive_ptr<CBaseSceneObject>& child) {
  group.SetCurrent(child->GetIdRef(), false, 0.0f, nullptr);
  // CObjectsBoxWidget::DoDraw draws InventState, so the cell's picture follows the new current
  // child.
  item.InventState = child;
}

}  // namespace

CBaseSceneObject* PickGroupPicture(const CSceneGroup& group, const wchar_t* first, const wchar_t* second) {
  CBaseSceneObject* byFirst = nullptr;
  CBaseSceneObject* bySecond = nullptr;
  CBaseSceneObject* visible = nullptr;
  for (const auto& child : group.GetChildList()) {
    if (child->GetIdRef() == first) byFirst = child.get();
    if (child->GetIdRef() == second) bySecond = child.get();
    // Only the first unhidden child is kept, while the id matches above keep their last match.
    // Example: children hidden A, B and "__cur", with first "__inv", give "__cur".
    if (!visible && !child->ReadObjectFlag(CBaseSceneObject::ObjectFlagHidden)) visible = child.get();
  }
  if (byFirst) return byFirst;
  if (bySecond) return bySecond;
  if (visible) return visible;
  // The last resort, taken even when every child is hidden.
  return group.GetChildList().empty() ? nullptr : group.GetChildList().front().get();
}

CBaseSceneObject* FindObjectInventCondition(CBaseSceneObject* object) {
  const CSceneGroup* group = AsGroup(object);
  return group ? PickGroupPicture(*group, L"__inv", L"__cur") : object;
}

void CObjectsBox::InsertObject(boost::intrusive_ptr<CBaseSceneObject> object, CBaseSceneObject* after) {
  if (!object) return;
  // The picture is fixed here; changing the group's children afterwards does not update it.
  BoxItem item{object, FindObjectInventCondition(object.get())};
  auto it = std::find_if(m_Items.begin(), m_Items.end(),
                         [after](const BoxItem& e) { return after && e.Item.get() == after; });
  // When after is null or not in the box, the search ends at end() and the item is appended. On a
  // match the iterator steps past it. Example: [A, B] with after A gives [A, new, B].
  if (it != m_Items.end()) ++it;
  m_Items.insert(it, std::move(item));
}

void CObjectsBox::RemoveObject(const std::wstring& id) {
  // Erases every item with that id and keeps the others in order; items without an object stay.
  m_Items.erase(std::remove_if(m_Items.begin(), m_Items.end(),
                               [&id](const BoxItem& e) { return e.Item && e.Item->GetIdRef() == id; }),
                m_Items.end());
}

bool CObjectsBox::FindObjectInBox(const std::wstring& id) const {
  return std::any_of(m_Items.begin(), m_Items.end(),
                     [&id](const BoxItem& e) { return e.Item && e.Item->GetIdRef() == id; });
}

void CObjectsBox::SetItemNextState(const std::wstring& id) {
  for (BoxItem& item : m_Items) {
    CSceneGroup* group = item.Item && item.Item->GetIdRef() == id ? AsGroup(item.Item.get()) : nullptr;
    if (!group || !item.InventState) continue;
    const auto& childs = group->GetChildList();
    const std::wstring& shown = item.InventState->GetIdRef();
    auto it = std::find_if(childs.begin(), childs.end(), [&shown](const auto& c) { return c->GetIdRef() == shown; });
    // Nothing changes when the shown child is no longer in the group or is its last. With children
    // a, b, c: showing b makes c current, and showing c stays on c.
    if (it == childs.end() || ++it == childs.end()) continue;
    ShowState(item, *group, *it);
  }
}

void CObjectsBox::SetItemStateById(const std::wstring& id, const std::wstring& stateId) {
  for (BoxItem& item : m_Items) {
    CSceneGroup* group = item.Item && item.Item->GetIdRef() == id ? AsGroup(item.Item.get()) : nullptr;
    if (!group) continue;
    const auto& childs = group->GetChildList();
    auto it = std::find_if(childs.begin(), childs.end(), [&stateId](const auto& c) { return c->GetIdRef() == stateId; });
    if (it != childs.end()) ShowState(item, *group, *it);
  }
}

// The pointer points into the vector, so inserting or removing items can invalidate it.
BoxItem* CObjectsBox::GetObject(unsigned index) { return index < m_Items.size() ? &m_Items[index] : nullptr; }

}  // namespace qe
