/*
 * Implements a group whose children are state objects: loading, saving, copying, updating and
 * drawing them, working out a position from them, and switching which one is shown. Load and Clone
 * set each child's parent group, while InsertChild leaves that to the caller. Visibility is the
 * hidden flag on each child. SetCurrent, SetCurrentByNumber and the state queries read or write
 * that flag, and SetCurrent can add alpha effects to the global effects list for the children
 * whose visibility changes.
 */
#include "qe/SceneGroup.h"

#include "core/SettingsGroup.h"
#include "misc/XmlElement.h"
#include "qe/AlphaEffect.h"
#include "qe/EffectsList.h"
#include "qe/QuestXml.h"
#include "qe/Scene.h"

namespace qe {

using tarn::misc::FloatVector;

// Returns the mean of the visible children's positions, the mean of all positions when none is
// visible, and the origin when the group is empty. Visible (0,0) and (10,0) with a hidden (100,0)
// give (5,0).
FloatVector CSceneGroup::GetPos() const {
  FloatVector visibleSum(0.0f, 0.0f), allSum(0.0f, 0.0f);
  int visible = 0;
  for (const auto& child : m_Childs) {
    const FloatVector pos = child->GetPos();
    allSum += pos;
    if (!child->ReadObjectFlag(ObjectFlagHidden)) {
      visibleSum += pos;
      ++visible;
    }
  }
  if (visible > 0) return visibleSum * (1.0f / static_cast<float>(visible));
  if (m_Childs.empty()) return {0.0f, 0.0f};
  return allSum * (1.0f / static_cast<float>(m_Childs.size()));
}

void CSceneGroup::Update() {
  // The copy keeps each child alive and the walk stable if an update changes the group.
  const ChildsT childs = m_Childs;  // a child's update may change the group
  for (auto it = childs.rbegin(); it != childs.rend(); ++it) (*it)->Update();
}

void CSceneGroup::DrawContent(tarn::graphics::CRenderer* renderer) const {
  // Draws back to front, like the scene, and a hidden child is still drawn while its alpha is
  // above -1.
  for (auto it = m_Childs.rbegin(); it != m_Childs.rend(); ++it)
    if (!(*it)->ReadObjectFlag(ObjectFlagHidden) || (*it)->GetAlpha() > -1.0f) (*it)->DrawGame(renderer);
}

void CSceneGroup::Save(tarn::misc::CXmlElement& parent, bool lite) const {
  // Children are saved inside the group element, after the group's own attributes.
  tarn::misc::CXmlElement element(parent, "group");
  CBaseSceneObject::Save(element, lite);
  for (const auto& child : m_Childs) child->Save(element, lite);
}

void CSceneGroup::Load(const tarn::core::CSettingsGroup* element, bool lite) {
  if (!element) return;
  CBaseSceneObject::Load(element, lite);
  const tarn::core::CSettingsGroup* first = element->GetChildRef(L"object", true);
  // Every sibling from the first object element on goes to CreateSceneObject. Those it refuses are
  // skipped, and each one kept gets this group as its parent.
  for (const tarn::core::CSettingsGroup* child = first; child; child = child->GetNextSiblingRef()) {
    boost::intrusive_ptr<CBaseSceneObject> object(CreateSceneObject(child, lite));
    if (!object) continue;
    object->SetParentGroup(this);
    m_Childs.push_back(std::move(object));
  }
  if (first) LogElementsLeftOut(*element, *first, L"object", L"id", L"group \"" + GetIdRef() + L"\"");
}

CBaseSceneObject* CSceneGroup::Clone() const {
  // The copy shares the children, so they are replaced by clones parented to the copy. A child
  // whose Clone gives null is dropped.
  auto* group = new CSceneGroup(*this);
  group->m_Childs.clear();
  for (const auto& child : m_Childs) {
    boost::intrusive_ptr<CBaseSceneObject> copy(child->Clone());
    if (!copy) continue;
    copy->SetParentGroup(group);
    group->m_Childs.push_back(std::move(copy));
  }
  return group;
}

void CSceneGroup::InsertChild(boost::intrusive_ptr<CBaseSceneObject> child, CBaseSceneObject* after) {
  // A group inside itself would never be freed and would draw itself without end.
  if (!child || child.get() == this) return;
  // Refuses a group that already holds this one anywhere below it: inserting A into B while B is
  // inside A is refused.
  if (const auto* group = dynamic_cast<const CSceneGroup*>(child.get()); group && group->Contains(*this)) return;
  InsertAfter(m_Childs, std::move(child), after);
}

bool CSceneGroup::Contains(const CBaseSceneObject& object) const {
  for (const auto& child : m_Childs) {
    if (child.get() == &object) return true;
    const auto* group = dynamic_cast<const CSceneGroup*>(child.get());
    if (group && group->Contains(object)) return true;
  }
  return false;
}

void CSceneGroup::RemoveChild(CBaseSceneObject& child) { RemoveAll(m_Childs, child); }

// Only direct children are searched, and the first match wins.
CBaseSceneObject* CSceneGroup::GetStateById(const std::wstring& id) const {
  for (const auto& child : m_Childs)
    if (child->GetIdRef() == id) return child.get();
  return nullptr;
}

bool CSceneGroup::IsCurrent(const std::wstring& id) const {
  for (const auto& child : m_Childs)
    if (child->GetIdRef() == id && !child->ReadObjectFlag(ObjectFlagHidden)) return true;
  return false;
}

std::wstring CSceneGroup::GetFirstVisibleState() const {
  for (const auto& child : m_Childs)
    if (!child->ReadObjectFlag(ObjectFlagHidden)) return child->GetIdRef();
  return std::wstring();
}

void CSceneGroup::SetCurrentByNumber(int n) {
  // Numbering starts at 1, so n = 2 with children a, b, c shows b and hides a and c.
  int number = 1;
  for (const auto& child : m_Childs) {
    if (number++ == n)
      child->ClearObjectFlag(ObjectFlagHidden);
    else
      child->RaiseObjectFlag(ObjectFlagHidden);
  }
}

void CSceneGroup::SetCurrent(const std::wstring& id, bool instant, float duration, tarn::core::CTimer* timer) {
  const bool fade = duration > 0.01f;
  bool firstEffect = true;
  const auto addFade = [&](const boost::intrusive_ptr<CBaseSceneObject>& child, bool fadeIn) {
    g_EffectsList.AddEffect(new CAlphaEffect(child, fadeIn, firstEffect && instant, duration, timer));
    firstEffect = false;
  };
  // Walks from the back, so the first effect made, the only one that gets instant, belongs to the
  // last child whose visibility changes. A child already in the wanted state gets no effect, only
  // its flag. With a, b, c and b shown, SetCurrent for c fades c in and then b out, and a gets
  // nothing.
  for (auto it = m_Childs.rbegin(); it != m_Childs.rend(); ++it) {
    const boost::intrusive_ptr<CBaseSceneObject>& child = *it;
    const bool hidden = child->ReadObjectFlag(ObjectFlagHidden);
    if (child->GetIdRef() == id) {
      if (fade && hidden) addFade(child, true);
      child->ClearObjectFlag(ObjectFlagHidden);
    } else {
      if (fade && !hidden) addFade(child, false);
      child->RaiseObjectFlag(ObjectFlagHidden);
    }
  }
}

}  // namespace qe
