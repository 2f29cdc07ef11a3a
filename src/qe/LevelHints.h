#pragma once
// The game's hints for one level: reads the level's hint file, finds the stored state
// that matches the live one and answers what to click next, what can be taken now, and
// what each possible click would do.
#include <string>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "qe/LevelObjectTable.h"

namespace qe {

class CLevel;
class CObjectsBox;
class IHintsSceneView;

class CLevelHints {
 public:
  enum Actions {
    ActionCanApply = 0,
    ActionMinigame = 1,
    ActionMiniscene = 2,
    ActionCompleteLevel = 3,
    ActionTaken = 4,
    ActionCount = 5
  };
  using ObjectPtrT = boost::intrusive_ptr<CBaseSceneObject>;
  using ObjectsListT = std::vector<ObjectPtrT>;
  using ObjectsActionsT = std::vector<std::pair<ObjectPtrT, ObjectPtrT>>;

  // The hint file is the newer of the player's and the game's for the level id, or the other
  // one when that is refused (HintFiles.h).
  CLevelHints(CLevel* level, CObjectsBox* box, IHintsSceneView* sceneView);
  virtual ~CLevelHints() = default;
  CLevelHints(const CLevelHints&) = delete;
  CLevelHints& operator=(const CLevelHints&) = delete;

  bool IsLoaded() const { return m_Loaded; }
  std::wstring GetHintObject() const;
  void GetPossibleTakeObjects(ObjectsListT& list) const;
  // Resizes lists to ActionCount, one list per action.
  void GetObjectActions(std::vector<ObjectsActionsT>& lists) const;

 private:
  void Load();
  // False with the reason when the file is not read or refused.
  bool Read(const std::wstring& path, std::string& reason);
  std::uint8_t LiveSceneMask(bool skipDead) const;
  HintState LiveState(bool skipDead, bool normalise) const;
  const HintNode* FindNode(const HintState& state) const;
  std::wstring FallbackHint() const;

  CLevelObjectTable m_Table;
  CLevel* m_Level;
  CObjectsBox* m_Box;
  IHintsSceneView* m_SceneView;
  bool m_Loaded = false;
  std::vector<HintNode> m_Nodes;
};

}  // namespace qe
