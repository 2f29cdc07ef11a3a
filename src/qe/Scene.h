#pragma once
// One view of a level: its objects and groups in drawing order, its click areas, and
// the flat list of clickable objects with the groups opened up.
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "corvane/LifeMark.h"
#include "misc/GenericIterator.h"
#include "misc/Vector.h"
#include "qe/BaseSceneObject.h"
#include "qe/TreeNode.h"

namespace qe {

class CLevel;

class CScene : public CTreeNode {
 public:
  using ObjectsT = std::vector<boost::intrusive_ptr<CBaseSceneObject>>;
  enum Flags { FlagMainScene = 1, FlagSceneInNewWindow = 2 };

  CScene() = default;
  // Shares the objects, areas and total child list.
  CScene(const CScene&) = default;
  CScene& operator=(const CScene&) = delete;

  virtual void RemoveObject(CBaseSceneObject& object);
  virtual void InsertObject(boost::intrusive_ptr<CBaseSceneObject> object, CBaseSceneObject* after);
  virtual void RemoveArea(CBaseSceneObject& area);
  virtual void InsertArea(boost::intrusive_ptr<CBaseSceneObject> area, CBaseSceneObject* after);

  const std::wstring& GetId() const { return m_Id; }
  void SetId(const std::wstring& id) { m_Id = id; }
  const tarn::misc::FloatVector& GetSize() const { return m_Size; }
  void SetSize(const tarn::misc::FloatVector& size) { m_Size = size; }
  const tarn::misc::FloatVector& GetOffset() const { return m_Offset; }
  void SetOffset(const tarn::misc::FloatVector& offset) { m_Offset = offset; }
  int GetFlags() const { return m_Flags; }
  void SetFlags(int flags) { m_Flags = flags; }
  void RaiseFlag(Flags mask);
  void ClearFlag(Flags mask);
  bool ReadFlag(Flags mask) const { return (m_Flags & mask) != 0; }
  const std::string& GetScript() const { return m_Script; }
  void SetScript(const std::string& script) { m_Script = script; }
  // The level the scene belongs to; null when none is set or it has gone.
  CLevel* GetParentLevel() const { return m_ParentLevel.Get(); }
  void SetParentLevel(CLevel* level);

  tarn::misc::CGenericIterator<ObjectsT> GetObjects() { return tarn::misc::CGenericIterator<ObjectsT>(&m_Objects); }
  tarn::misc::CConstGenericIterator<ObjectsT> GetObjects() const {
    return tarn::misc::CConstGenericIterator<ObjectsT>(&m_Objects);
  }
  unsigned EnumObjects() const { return static_cast<unsigned>(m_Objects.size()); }
  tarn::misc::CGenericIterator<ObjectsT> GetAreas() { return tarn::misc::CGenericIterator<ObjectsT>(&m_Areas); }
  tarn::misc::CConstGenericIterator<ObjectsT> GetAreas() const {
    return tarn::misc::CConstGenericIterator<ObjectsT>(&m_Areas);
  }
  unsigned EnumAreas() const { return static_cast<unsigned>(m_Areas.size()); }
  tarn::misc::CGenericIterator<ObjectsT> GetChilds() { return tarn::misc::CGenericIterator<ObjectsT>(&m_Childs); }
  tarn::misc::CConstGenericIterator<ObjectsT> GetChilds() const {
    return tarn::misc::CConstGenericIterator<ObjectsT>(&m_Childs);
  }
  unsigned EnumChilds() const { return static_cast<unsigned>(m_Childs.size()); }
  const ObjectsT& GetObjectList() const { return m_Objects; }
  const ObjectsT& GetAreaList() const { return m_Areas; }
  const ObjectsT& GetChildList() const { return m_Childs; }

  void UpdateTotalChildList();
  // What the player points at: the first entry of the total child list that holds the
  // point, passing over entries that are disabled, hidden or removed or whose group is;
  // then the first area that holds it, passing over disabled areas only. Null when none.
  CBaseSceneObject* HitTest(const tarn::misc::FloatVector& point) const;
  CBaseSceneObject* FindObjectById(const std::wstring& id, bool searchGroups, bool includeRemoved) const;
  CBaseSceneObject* IsContentObject(const std::wstring& id) const;
  CBaseSceneObject* IsContentArea(const std::wstring& id) const;
  void RunSceneScript();
  // A deep copy owned by the caller.
  CScene* Clone() const;
  void Update();
  void UpdateGame();
  void Draw(tarn::graphics::CRenderer* renderer) const;
  void DrawGame(tarn::graphics::CRenderer* renderer) const;
  void DrawInEditor(tarn::graphics::CRenderer* renderer) const;
  void Load(const tarn::core::CSettingsGroup* element, bool lite);
  // Fills the scene element that the level created.
  void Save(tarn::misc::CXmlElement& element, bool lite) const;

 private:
  ObjectsT m_Objects;
  ObjectsT m_Areas;
  ObjectsT m_Childs;
  std::wstring m_Id;
  tarn::misc::FloatVector m_Size{0.0f, 0.0f};
  tarn::misc::FloatVector m_Offset{0.0f, 0.0f};
  int m_Flags = 0;
  std::string m_Script;
  corvane::LifeWatch<CLevel> m_ParentLevel;
};

// The object an element of the quest file describes, by its name ("object" or
// "group"), loaded; null for other elements. The caller owns the result.
CBaseSceneObject* LoadSceneChild(const tarn::core::CSettingsGroup* element, bool lite);
// A picture or clip by the element's "type", loaded; null for other types.
CBaseSceneObject* CreateSceneObject(const tarn::core::CSettingsGroup* element, bool lite);

}  // namespace qe
