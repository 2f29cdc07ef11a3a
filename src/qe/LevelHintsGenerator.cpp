/*
 * Plays a level out click by click to build its hint graph. Generate captures the start as node 0,
 * then ExpandNode drives a stack of Frames through Step: each open non-main scene is tried closed,
 * and each clickable object is clicked bare-handed and then with each box item through TryObject.
 * AddNode captures the result, merges it with an equal known state or with the single complete
 * node, and AddEdge links both ways. Each try leaves a pending restore or reopen that the frame
 * runs before its next try. MarkShortestWays then flags the edges toward completion and
 * WriteHintFile saves the records.
 */
#include "qe/LevelHintsGenerator.h"

#include <algorithm>
#include <deque>
#include <unordered_set>

#include "log/Format.h"
#include "log/SubSystemLogClient.h"
#include "platform/MessageBox.h"
#include "platform/Path.h"
#include "platform/SafeFile.h"
#include "platform/Text.h"
#include "qe/Cursor.h"
#include "qe/EffectsList.h"
#include "qe/HintFiles.h"
#include "qe/HintsSceneView.h"
#include "qe/Level.h"
#include "qe/ObjectsBox.h"
#include "qe/QuestXml.h"

namespace qe {

namespace {

// TryObject clicks only objects whose flags are zero or exactly this value; ClickAlwaysTakeable
// re-clicks every object whose flags equal it.
constexpr int kAlwaysTake = CBaseSceneObject::ObjectCanAlwaysTake;
// Every simulated click gets this same fixed point.
const tarn::misc::FloatVector kClickPos{-1000.0f, -1000.0f};

// Scripts may change the scene's lists during a click: iterate over a copy.
CLevelHintsGenerator::ObjectListT ObjectsAndAreas(const CScene& scene) {
  CLevelHintsGenerator::ObjectListT list(scene.GetObjectList());
  list.insert(list.end(), scene.GetAreaList().begin(), scene.GetAreaList().end());
  return list;
}

// The search log goes beside the hint files; one that cannot be opened is not written.
std::unique_ptr<tarn::platform::LiveFile> OpenSearchLog() {
  auto log = std::make_unique<tarn::platform::LiveFile>(tarn::platform::ToOsPath(HintLogToWrite()));
  if (!log->IsOk()) log.reset();
  return log;
}

// The effects running now, walked with a drop that keeps every one.
std::unordered_set<const CBaseEffect*> RunningEffects() {
  std::unordered_set<const CBaseEffect*> running;
  // Drop removes the effects the predicate returns true for, so returning false keeps all of them;
  // Generate later compares against these addresses.
  g_EffectsList.Drop([&running](const CBaseEffect& effect) {
    running.insert(&effect);
    return false;
  });
  return running;
}

}  // namespace

CLevelHintsGenerator::CLevelHintsGenerator(CLevel* level, CCursor* cursor, CObjectsBox* box,
                                           IHintsSceneView* sceneView)
    : m_Table(*level), m_Level(level), m_Cursor(cursor), m_Box(box), m_SceneView(sceneView),
      m_Nodes(kMaxNodes) {
  // Without a host named "qe_level", m_Lua stays empty and CallLua does nothing.
  if (tarn::lua::CLua* lua = tarn::lua::CLua::GetLua(L"qe_level")) m_Lua = lua->GetRef();
}

CLevelHintsGenerator::~CLevelHintsGenerator() = default;

void CLevelHintsGenerator::ClearRecorders() {
  // Run before each try, so that a flag or taken id a script reported for one click is not charged
  // to the next.
  m_CompleteFlag = false;
  m_MinigameFlag = false;
  m_TakenId.clear();
}

void CLevelHintsGenerator::CallLua(const char* name) {
  if (tarn::lua::CLua* lua = m_Lua.Get()) lua->TryCallLuaFunction(name);
}

void CLevelHintsGenerator::LogLine(const std::string& line) {
  if (m_Log) m_Log->Write(line);
}

void CLevelHintsGenerator::SceneOpened(const std::wstring& sceneId) {
  CScene* scene = m_Level->GetSceneById(sceneId);
  if (!scene) {
    // Said once for the script line that names it: the search runs that line in every state.
    LogLookupMiss("SceneOpened",
                  L"the level \"" + m_Level->GetId() + L"\" has no scene \"" + sceneId + L"\"; the search opens none",
                  sceneId);
    return;
  }
  // 0xFF for a scene the table does not know, 0 for one past the eighth position.
  const std::uint8_t bit = m_Table.GetSceneBit(sceneId);
  // An ordinary scene becomes the main one and closes the rest; a new-window scene is added to
  // them. With bits 0b011 open, opening an ordinary scene at position 2 leaves 0b100.
  if (!scene->ReadFlag(CScene::FlagSceneInNewWindow)) {
    m_OpenedScenes = 0;
    m_MainSceneBit = bit;
    if (m_SceneView) m_SceneView->SetScene(scene);
    if (tarn::lua::CLua* lua = m_Lua.Get()) lua->TryCallLuaFunction("level_hints._UpdateMainScene", scene);
  }
  m_OpenedScenes |= bit;
}

bool CLevelHintsGenerator::IsSceneOpened(const std::wstring& sceneId) const {
  // An unknown id gives 0xFF, so this answers true whenever any scene is open.
  return (m_OpenedScenes & m_Table.GetSceneBit(sceneId)) != 0;
}

bool CLevelHintsGenerator::Generate() {
  // A level with no numbered objects yields no graph and no file.
  if (m_Table.GetStateSize() == 0) return false;
  m_Log = OpenSearchLog();
  // The start scene's bit serves both as the open mask and as the main scene.
  const std::uint8_t startBit = m_Table.GetSceneBit(m_SceneView ? m_SceneView->GetSceneId() : std::wstring());
  m_OpenedScenes = m_MainSceneBit = startBit;
  // A second run starts from a clean graph.
  for (Node& node : m_Nodes) {
    node.Record.State.Bytes.assign(m_Table.GetStateSize(), 0);
    node.Record.Edges.clear();
    node.InLinks.clear();
  }
  ClearRecorders();
  // Node 0 is the start state; the search never revisits it as a new node, because the index finds
  // it.
  m_Count = 1;
  m_Nodes[0].Record.Complete = 0;
  m_Table.Capture(*m_Box, m_OpenedScenes, m_Nodes[0].Record.State);
  m_Known.Clear();
  m_Known.Add(m_Nodes[0].Record.State, 0);
  m_FirstComplete = kNoNode;
  // Taken before any click, so the effects the clicks start can be told apart afterwards.
  const std::unordered_set<const CBaseEffect*> running = RunningEffects();
  ExpandNode(0);
  // The short-circuit writes the file only when some node completes the level.
  const bool found = MarkShortestWays() && WriteHintFile();
  m_Log.reset();
  // Puts the level back as it was at the start, with the start scene main.
  RestoreState(m_Nodes[0].Record.State, startBit);
  // The clicks' fades (a group's SetCurrent) end with the states they led to: left running,
  // they would show the player states of the level still ahead.
  g_EffectsList.Drop([&running](const CBaseEffect& effect) { return running.count(&effect) == 0; });
  CallLua("objects_box_lua_widget.UpdateCells");
  return found;
}

// A depth-first search over the whole state space. The search can go as deep as there
// are nodes, so it keeps its own stack of frames rather than recursing.
void CLevelHintsGenerator::ExpandNode(std::uint32_t root) {
  std::vector<Frame> stack;
  LogLine("-in\n");
  stack.emplace_back(root);
  while (!stack.empty()) {
    // A new node pushes a frame for it; kNoNode with Done pops; kNoNode otherwise, as after a
    // click that led to a known state, steps the same frame again.
    const std::uint32_t added = Step(stack.back());
    if (added != kNoNode) {
      LogLine("-in\n");
      stack.emplace_back(added);
    } else if (stack.back().Done) {
      LogLine("-out\n");
      stack.pop_back();
    }
  }
}

void CLevelHintsGenerator::RunPending(Frame& frame) {
  // A closing try reopens its scene; a click try restores the node's whole state.
  if (frame.Pending == Frame::PendingReopen) m_OpenedScenes |= frame.ClosedBit;
  // MainBit is the main scene from before the click, because a click script may open another.
  if (frame.Pending == Frame::PendingRestore) RestoreState(m_Nodes[frame.Node].Record.State, frame.MainBit);
  frame.Pending = Frame::PendingNone;
}

std::uint32_t CLevelHintsGenerator::Step(Frame& frame) {
  RunPending(frame);
  const auto& scenes = m_Level->GetSceneList();
  // Moving to the next scene clears SceneStarted and Listed.
  for (; frame.Scene < scenes.size(); ++frame.Scene, frame.SceneStarted = frame.Listed = false) {
    const std::uint8_t bit = CLevelObjectTable::SceneBitAt(frame.Scene);
    if (!frame.SceneStarted) {
      frame.SceneStarted = true;
      if (!(m_OpenedScenes & bit)) continue;
      // Closing is this scene's only try; the step returns so a new node is expanded first, and
      // the reopen waits in Pending.
      if (bit != m_MainSceneBit) return TryCloseScene(frame, bit);
    }
    if (!frame.Listed) {
      frame.Listed = true;
      // Fetched once per scene per frame, after the node's state was restored.
      frame.Objects = ObjectsAndAreas(*scenes[frame.Scene]);
      frame.Object = 0;
      frame.Item = 0;
    }
    // A try leaves the frame on its object, so the next step restores the state and
    // goes on with the next inventory item.
    for (; frame.Object < frame.Objects.size(); ++frame.Object, frame.Item = 0)
      if (TryObject(frame)) return frame.Added;
  }
  // No scene has tries left, so ExpandNode pops this frame.
  frame.Done = true;
  return kNoNode;
}

std::uint32_t CLevelHintsGenerator::TryCloseScene(Frame& frame, std::uint8_t bit) {
  LogLine(tarn::misc::Format("close %i\n", static_cast<int>(bit)));
  m_OpenedScenes &= static_cast<std::uint8_t>(~bit);
  ClearRecorders();
  frame.ClosedBit = bit;
  frame.Pending = Frame::PendingReopen;
  // A close is an edge that names no object.
  return AddNode(frame.Node, kNoHintIndex, kNoHintIndex, kNoHintIndex);
}

bool CLevelHintsGenerator::TryObject(Frame& frame) {
  CBaseSceneObject& object = *frame.Objects[frame.Object];
  if (frame.Item == 0) {
    const int flags = object.GetObjectFlags();
    // Objects with other flags, or with no click script, get no tries.
    if ((flags != 0 && flags != kAlwaysTake) || object.GetLuaScript(CBaseSceneObject::ScriptMouseClick).empty())
      return false;
    // Recorded before the first click changes the main scene.
    frame.MainBit = m_MainSceneBit;
    // The first try is the empty hand.
    m_Cursor->SetCursorObject(nullptr);
  }
  // Item k > 0 stands for box slot k-1; the tries end once Item exceeds EnumObjects().
  if (frame.Item > m_Box->EnumObjects()) return false;
  std::wstring withId;
  if (frame.Item > 0) {
    const BoxItem* boxItem = m_Box->GetObject(frame.Item - 1);
    // A gap in the box ends this object's tries.
    if (!boxItem || !boxItem->Item) return false;
    m_Cursor->SetCursorObject(boxItem->Item);
    withId = boxItem->Item->GetId();
  }
  // Item advances before the click, so the frame's next step, after restoring, tries the next
  // item.
  const bool bareHand = frame.Item++ == 0;
  ClearRecorders();
  // Read before the script runs, which may change the flags.
  const bool alwaysTake = object.ReadObjectFlag(kAlwaysTake);
  if (m_SceneView) m_SceneView->RunMouseCickScript(&object, kClickPos);
  // Clicking every always-take object after the click lets their takes show in the captured state.
  if (alwaysTake) ClickAlwaysTakeable();
  const std::uint16_t with = bareHand ? kNoHintIndex : m_Table.FindIndex(withId);
  const std::uint16_t taken = m_TakenId.empty() ? kNoHintIndex : m_Table.FindIndex(m_TakenId);
  frame.Added = AddNode(frame.Node, m_Table.FindIndex(object.GetId()), with, taken);
  // Set even when no node was added: the click changed the live level anyway.
  frame.Pending = Frame::PendingRestore;
  // A complete node is not expanded, so the search stays on this frame.
  if (frame.Added != kNoNode && m_Nodes[frame.Added].Record.Complete) frame.Added = kNoNode;
  if (frame.Added != kNoNode) {
    const std::string id = tarn::platform::WideToUtf8(object.GetId());
    LogLine(bareHand ? tarn::misc::Format("click on %s\n", id)
                     : tarn::misc::Format("click on %s with %s\n", id, tarn::platform::WideToUtf8(withId)));
  }
  // True means a try was made; Step returns frame.Added, which may be kNoNode.
  return true;
}

void CLevelHintsGenerator::ClickAlwaysTakeable() {
  // The extra clicks would overwrite what the main click reported as taken.
  const std::wstring kept = m_TakenId;
  // A copy, in case a script changes the list.
  const CLevel::ScenesT scenes = m_Level->GetSceneList();
  for (const auto& scene : scenes)
    for (const auto& other : ObjectsAndAreas(*scene))
      if (other->GetObjectFlags() == kAlwaysTake) {
        m_TakenId.clear();
        if (m_SceneView) m_SceneView->RunMouseCickScript(other.get(), kClickPos);
      }
  m_TakenId = kept;
}

std::uint32_t CLevelHintsGenerator::AddNode(std::uint32_t from, std::uint16_t object, std::uint16_t with,
                                            std::uint16_t taken) {
  // Past the cap the click leaves no node and no edge, and the box shows for each such click.
  if (m_Count >= kMaxNodes) {
    tarn::platform::ShowMessageBox(std::wstring_view(L"maximum node count reached!"), std::wstring_view(L""),
                                   tarn::platform::MB_OK);
    return kNoNode;
  }
  HintNode& fresh = m_Nodes[m_Count].Record;
  fresh.Complete = m_CompleteFlag ? 1 : 0;
  fresh.Edges.clear();
  m_Nodes[m_Count].InLinks.clear();
  m_Table.Capture(*m_Box, m_OpenedScenes, fresh.State);
  HintEdge edge;
  edge.Type = m_MinigameFlag ? kMinigameEdge : 0;
  edge.Object = object;
  edge.With = with;
  edge.Taken = taken;
  static_assert(CHintStateIndex::kNone == kNoNode);
  // Every complete state maps to m_FirstComplete, so at most one node is ever complete.
  const std::uint32_t equal = fresh.Complete ? m_FirstComplete : m_Known.Find(fresh.State);
  if (equal != kNoNode) {
    // A click that leaves the state unchanged adds no self-loop.
    if (equal != from) AddEdge(from, equal, edge);
    return kNoNode;
  }
  AddEdge(from, m_Count, edge);
  if (!fresh.Complete)
    m_Known.Add(fresh.State, m_Count);
  else
    m_FirstComplete = m_Count;
  // The index of the new node, which the caller expands.
  return m_Count++;
}

void CLevelHintsGenerator::AddEdge(std::uint32_t from, std::uint32_t to, HintEdge edge) {
  // Targets are 16 bits; kMaxNodes of 50000 fits.
  edge.Target = static_cast<std::uint16_t>(to);
  m_Nodes[from].Record.Edges.push_back(edge);
  // InLinks lets MarkShortestWays walk backward from the goal.
  m_Nodes[to].InLinks.push_back(from);
}

void CLevelHintsGenerator::RestoreState(const HintState& state, std::uint8_t mainSceneBit) {
  m_Box->Clear();
  m_OpenedScenes = state.SceneMask;
  m_MainSceneBit = mainSceneBit;
  const auto& entries = m_Table.GetEntries();
  for (std::size_t i = 0; i < entries.size() && i < state.Bytes.size(); ++i) {
    // Bit 7 of a state byte records membership in the box.
    if (state.Bytes[i] & kInBoxBit) m_Box->InsertObject(entries[i].Object, nullptr);
    entries[i].Object->SetObjectFlags(state.Bytes[i] & 0x7F);
  }
  CallLua("objects_box_lua_widget.UpdateCells");
}

bool CLevelHintsGenerator::MarkShortestWays() {
  std::uint32_t goal = kNoNode;
  // Complete states are merged, so this finds the single complete node if there is one.
  for (std::uint32_t i = 0; i < m_Count; ++i)
    if (m_Nodes[i].Record.Complete) goal = i;
  if (goal == kNoNode) {
    tarn::platform::ShowMessageBox(
        tarn::misc::FormatW(L"Уровень '%s' не может быть пройден", m_Level->GetId()),
        std::wstring_view(L"Ошибка генерации хинтов"), tarn::platform::MB_OK);
    return false;
  }
  // A backward breadth-first search from the goal gives each node its click count to completion;
  // nodes that cannot reach it keep kNoHintIndex.
  std::vector<std::uint16_t> distance(m_Count, kNoHintIndex);
  std::vector<bool> visited(m_Count, false);
  std::deque<std::uint32_t> queue{goal};
  distance[goal] = 0;
  while (!queue.empty()) {
    const std::uint32_t node = queue.front();
    queue.pop_front();
    visited[node] = true;
    for (std::uint32_t previous : m_Nodes[node].InLinks)
      if (!visited[previous] && distance[previous] == kNoHintIndex) {
        // The goal gets 0, a node one click before it 1, and so on, capped one below kNoHintIndex.
        distance[previous] = static_cast<std::uint16_t>(std::min<unsigned>(distance[node] + 1u, kNoHintIndex - 1u));
        queue.push_back(previous);
      }
  }
  // A forward breadth-first search from node 0 then visits each reachable node once.
  std::fill(visited.begin(), visited.end(), false);
  queue.assign(1, 0);
  visited[0] = true;
  while (!queue.empty()) {
    std::vector<HintEdge>& edges = m_Nodes[queue.front()].Record.Edges;
    queue.pop_front();
    std::uint16_t best = kNoHintIndex;
    for (const HintEdge& edge : edges) {
      best = std::min(best, distance[edge.Target]);
      if (!visited[edge.Target]) {
        visited[edge.Target] = true;
        queue.push_back(edge.Target);
      }
    }
    for (HintEdge& edge : edges)
      if (distance[edge.Target] == best) edge.Type |= kShortestWayEdge;
  }
  return true;
}

bool CLevelHintsGenerator::WriteHintFile() const {
  std::vector<HintNode> nodes;
  nodes.reserve(m_Count);
  // Only the records are written; InLinks stays in memory.
  for (std::uint32_t i = 0; i < m_Count; ++i) nodes.push_back(m_Nodes[i].Record);
  const std::wstring path = HintFileToWrite(m_Level->GetId());
  if (tarn::platform::WriteFileSafely(path, SerializeHints(m_Table.GetStateSize(), nodes))) return true;
  tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning, "Hint file %s cannot be written",
                                 tarn::platform::WideToUtf8(tarn::platform::ToLogPath(path)));
  return false;
}

}  // namespace qe
