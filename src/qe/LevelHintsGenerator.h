#pragma once
// Computes a level's hints ahead of play: plays the level by simulating every click, with
// an empty hand and with every inventory object, records each distinct game state as a
// node and each click as an edge, marks the clicks on shortest ways to completion and
// writes the graph to the level's hint file in the player's folder (HintFiles.h). The level
// scripts report what happened during a click through the recorders.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "lua/Lua.h"
#include "qe/BaseSceneObject.h"
#include "qe/HintStateIndex.h"
#include "qe/LevelObjectTable.h"

namespace tarn::platform {
class LiveFile;
}

namespace qe {

class CCursor;
class CLevel;
class CObjectsBox;
class IHintsSceneView;

class CLevelHintsGenerator {
 public:
  static constexpr std::uint32_t kMaxNodes = 50000;

  // None of the four is owned.
  CLevelHintsGenerator(CLevel* level, CCursor* cursor, CObjectsBox* box, IHintsSceneView* sceneView);
  virtual ~CLevelHintsGenerator();
  CLevelHintsGenerator(const CLevelHintsGenerator&) = delete;
  CLevelHintsGenerator& operator=(const CLevelHintsGenerator&) = delete;

  // True when a way to complete the level was found and the hint file was written.
  bool Generate();
  unsigned GetStatesCount() const { return m_Count; }

  void SceneOpened(const std::wstring& sceneId);
  bool IsSceneOpened(const std::wstring& sceneId) const;
  void ObjectTaken(const std::wstring& objectId) { m_TakenId = objectId; }
  void Minigame() { m_MinigameFlag = true; }
  void LevelComplete() { m_CompleteFlag = true; }

 using ObjectListT = std::vector<boost::intrusive_ptr<CBaseSceneObject>>;

 private:
  static constexpr std::uint32_t kNoNode = 0xFFFFFFFF;
  // Where the expansion of one node stands.
  struct Frame {
    enum PendingT { PendingNone, PendingReopen, PendingRestore };
    explicit Frame(std::uint32_t node) : Node(node) {}
    std::uint32_t Node;
    std::size_t Scene = 0;
    bool SceneStarted = false;
    bool Listed = false;
    ObjectListT Objects;
    std::size_t Object = 0;
    unsigned Item = 0;  // 0: the empty hand, else the box item before it
    std::uint8_t MainBit = 0;
    std::uint8_t ClosedBit = 0;
    PendingT Pending = PendingNone;
    std::uint32_t Added = kNoNode;
    bool Done = false;
  };
  struct Node {
    HintNode Record;
    std::vector<std::uint32_t> InLinks;
  };

  void ClearRecorders();
  void ExpandNode(std::uint32_t root);
  // One move of the frame's node; a new node to expand, else kNoNode.
  std::uint32_t Step(Frame& frame);
  void RunPending(Frame& frame);
  std::uint32_t TryCloseScene(Frame& frame, std::uint8_t bit);
  // False when the frame's object has no (further) click to try.
  bool TryObject(Frame& frame);
  void ClickAlwaysTakeable();
  std::uint32_t AddNode(std::uint32_t from, std::uint16_t object, std::uint16_t with, std::uint16_t taken);
  void AddEdge(std::uint32_t from, std::uint32_t to, HintEdge edge);
  void RestoreState(const HintState& state, std::uint8_t mainSceneBit);
  bool MarkShortestWays();
  // False (logged) when the file cannot be written.
  bool WriteHintFile() const;
  void CallLua(const char* name);
  void LogLine(const std::string& line);

  CLevelObjectTable m_Table;
  CLevel* m_Level;
  CCursor* m_Cursor;
  CObjectsBox* m_Box;
  IHintsSceneView* m_SceneView;
  std::vector<Node> m_Nodes;
  std::uint32_t m_Count = 0;
  // The states of the nodes that are not complete, and the first complete node: all
  // complete states count as one.
  CHintStateIndex m_Known;
  std::uint32_t m_FirstComplete = kNoNode;
  std::uint8_t m_OpenedScenes = 0;
  std::uint8_t m_MainSceneBit = 0;
  bool m_CompleteFlag = false;
  bool m_MinigameFlag = false;
  std::wstring m_TakenId;
  tarn::lua::CLuaRef m_Lua;
  // The search log: each line reaches the file at once, so that a search that never ends
  // shows how far it came; a link at its name is replaced, never followed.
  std::unique_ptr<tarn::platform::LiveFile> m_Log;
};

}  // namespace qe
