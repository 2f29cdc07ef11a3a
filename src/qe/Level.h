#pragma once
// One level of the quest: its scenes, sounds and level scripts, and the play state of
// the level as a whole (the focused object and its hint).
#include <array>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "corvane/LifeMark.h"
#include "misc/GenericIterator.h"
#include "qe/Scene.h"
#include "qe/TreeNode.h"

namespace qe {

class CLevel : public CTreeNode {
 public:
  using ScenesT = std::vector<boost::intrusive_ptr<CScene>>;
  enum Sounds { SoundMovingToABox = 0, SoundOpenScene = 1, SoundCount = 2 };
  enum Scripts { ScriptLevel = 0, ScriptStart = 1, ScriptCount = 2 };

  CLevel() = default;
  // The mark through which scenes see their parent level go.
  corvane::LifeCell* GetLifeCell() const { return m_Life.GetLifeCell(); }
  // Shares the scenes; Clone makes the deep copy.
  CLevel(const CLevel& other);
  CLevel& operator=(const CLevel&) = delete;
  // Ends the running quest effects on its own objects first; scenes that outlive the level (a scene widget
  // may still show one) forget it.
  ~CLevel() override;

  // The removed scene keeps its parent level, which reads null once the level goes.
  virtual void RemoveScene(CScene& scene);
  virtual void InsertScene(boost::intrusive_ptr<CScene> scene, CScene* after);

  const std::wstring& GetId() const { return m_Id; }
  void SetId(const std::wstring& id) { m_Id = id; }
  std::wstring GetSound(int index) const;
  void SetSound(const std::wstring& sound, int index);
  std::string GetLuaScript(int index) const;
  void SetLuaScript(const std::string& script, int index);
  bool GetShowChildSceneAreas() const { return m_ShowChildSceneAreas; }
  void SetShowChildSceneAreas(bool show) { m_ShowChildSceneAreas = show; }

  tarn::misc::CGenericIterator<ScenesT> GetScenes() { return tarn::misc::CGenericIterator<ScenesT>(&m_Scenes); }
  tarn::misc::CConstGenericIterator<ScenesT> GetScenes() const {
    return tarn::misc::CConstGenericIterator<ScenesT>(&m_Scenes);
  }
  unsigned EnumScenes() const { return static_cast<unsigned>(m_Scenes.size()); }
  const ScenesT& GetSceneList() const { return m_Scenes; }
  CScene* GetSceneById(const std::wstring& id) const;
  void UpdateLinks();
  CBaseSceneObject* FindObjectById(const std::wstring& id, bool searchGroups, bool includeRemoved) const;
  // Removes the last top-level object of that id from its scene.
  void RemoveObject(const std::wstring& id);
  CBaseSceneObject* GetFocusedObject() const { return m_FocusedObject.get(); }
  void UpdateFocusedObject(CBaseSceneObject* object);
  void UpdateHint(CBaseSceneObject* object);
  void RunLevelScript() { RunScript(ScriptLevel); }
  void RunStartLevelScript() { RunScript(ScriptStart); }
  // A deep copy owned by the caller.
  CLevel* Clone() const;
  void Load(const tarn::core::CSettingsGroup* element, bool lite);
  // Writes one "level" element into parent.
  void Save(tarn::misc::CXmlElement& parent, bool lite) const;

 private:
  corvane::CLifeMarked m_Life;
  void RunScript(int index);
  void ShowHint(const CBaseSceneObject* object) const;
  void WarnOfSharedSceneIds() const;

  ScenesT m_Scenes;
  std::wstring m_Id;
  std::array<std::wstring, SoundCount> m_Sounds;
  std::array<std::string, ScriptCount> m_Scripts;
  // Held, so that removing the object by any path cannot leave the focus dangling.
  boost::intrusive_ptr<CBaseSceneObject> m_FocusedObject;
  bool m_ShowChildSceneAreas = true;
  std::string m_File;  // the quest file the level was loaded from, for log lines
};

}  // namespace qe
