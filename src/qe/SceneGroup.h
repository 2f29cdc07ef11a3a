#pragma once
// A scene object made of state objects: its children are pictures or clips, normally
// one of them visible (the current state); switching states can cross-fade.
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "misc/GenericIterator.h"
#include "qe/BaseSceneObject.h"

namespace tarn::core {
class CTimer;
}

namespace qe {

class CSceneGroup : public CBaseSceneObject {
 public:
  using ChildsT = std::vector<boost::intrusive_ptr<CBaseSceneObject>>;

  CSceneGroup() = default;
  // Shares the children; Clone gives the copy children of its own.
  CSceneGroup(const CSceneGroup&) = default;
  // The mark through which objects see their parent group go.
  corvane::LifeCell* GetLifeCell() const { return m_Life.GetLifeCell(); }

  tarn::misc::FloatVector GetPos() const override;
  void Update() override;
  void DrawContent(tarn::graphics::CRenderer* renderer) const override;
  int GetType() const override { return GroupType; }
  void Save(tarn::misc::CXmlElement& parent, bool lite) const override;
  void Load(const tarn::core::CSettingsGroup* element, bool lite) override;
  CBaseSceneObject* Clone() const override;

  unsigned EnumChilds() const { return static_cast<unsigned>(m_Childs.size()); }
  tarn::misc::CGenericIterator<ChildsT> GetChilds() { return tarn::misc::CGenericIterator<ChildsT>(&m_Childs); }
  tarn::misc::CConstGenericIterator<ChildsT> GetChilds() const {
    return tarn::misc::CConstGenericIterator<ChildsT>(&m_Childs);
  }
  const ChildsT& GetChildList() const { return m_Childs; }
  // Inserts right after `after`, or appends when it is null or no child; the caller
  // sets the child's parent group. The group itself or a group holding it is refused.
  void InsertChild(boost::intrusive_ptr<CBaseSceneObject> child, CBaseSceneObject* after);
  void RemoveChild(CBaseSceneObject& child);
  // True when the object is a child of this group or of a group inside it.
  bool Contains(const CBaseSceneObject& object) const;
  CBaseSceneObject* GetStateById(const std::wstring& id) const;
  bool FindState(const std::wstring& id) const { return GetStateById(id) != nullptr; }
  bool IsCurrent(const std::wstring& id) const;
  std::wstring GetFirstVisibleState() const;
  // Shows child n (from 1) and hides the others; a number out of range hides all.
  void SetCurrentByNumber(int n);
  // Shows the children with that id and hides the others, fading when duration is above
  // 0.01 ms; the first fade created gets the instant flag.
  void SetCurrent(const std::wstring& id, bool instant, float duration, tarn::core::CTimer* timer);

 private:
  corvane::CLifeMarked m_Life;
  ChildsT m_Childs;
};

}  // namespace qe
