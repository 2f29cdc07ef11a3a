/*
 * Loads the level's hint graph from the first usable hint file. It answers each query by capturing
 * the live state of the level objects, the inventory box and the shown scenes, finding the stored
 * node whose state matches it, and reading that node's edges. Shortest-way edges give the next
 * hint, bare-hand takes give what can be taken now, and the remaining edges are sorted by what a
 * click would do. When no file was loaded, every query answers empty.
 */
#include "qe/LevelHints.h"

#include <exception>
#include <set>

#include "log/SubSystemLogClient.h"
#include "misc/Random.h"
#include "platform/Path.h"
#include "platform/PlainFile.h"
#include "platform/Text.h"
#include "qe/HintFiles.h"
#include "qe/HintsSceneView.h"
#include "qe/Level.h"
#include "qe/ObjectsBox.h"

namespace qe {

namespace {

// The largest hint file read. The generator keeps at most 50,000 states; at 1,000 objects and
// 400 moves each they come to some 230 MB, more than any level needs.
constexpr std::size_t kMaxHintFileBytes = std::size_t{256} << 20;

// A take with nothing applied: Taken names the object and With is empty.
bool IsBareHandTake(const HintEdge& edge) { return edge.Taken != kNoHintIndex && edge.With == kNoHintIndex; }

// When something can always be taken right now, every such object counts alike.
void Normalise(HintState& state) {
  // Only a byte exactly equal to the flag triggers this; then every byte carrying the flag, even
  // with other bits, collapses to the bare flag.
  bool any = false;
  for (std::uint8_t byte : state.Bytes) any = any || byte == CBaseSceneObject::ObjectCanAlwaysTake;
  if (!any) return;
  for (std::uint8_t& byte : state.Bytes)
    if (byte & CBaseSceneObject::ObjectCanAlwaysTake) byte = CBaseSceneObject::ObjectCanAlwaysTake;
}

}  // namespace

CLevelHints::CLevelHints(CLevel* level, CObjectsBox* box, IHintsSceneView* sceneView)
    : m_Table(*level), m_Level(level), m_Box(box), m_SceneView(sceneView) {
  // Runs in the body, after every member, including m_Table and m_Nodes, has been built.
  Load();
}

void CLevelHints::Load() {
  const std::vector<std::wstring> files = HintFilesToRead(m_Level->GetId());
  // Finding no file is only a warning: m_Loaded stays false and the queries answer empty.
  if (files.empty()) {
    tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning, "No hint file for the level %s",
                                   tarn::platform::WideToUtf8(m_Level->GetId()));
  }
  for (const std::wstring& path : files) {
    std::string reason;
    // Files come newest first; the first one read stops the loop, and each refused one is logged
    // with its reason.
    if (Read(path, reason)) return;
    tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning, "Hint file %s is not used: %s",
                                   tarn::platform::WideToUtf8(tarn::platform::ToLogPath(path)), reason);
  }
}

bool CLevelHints::Read(const std::wstring& path, std::string& reason) {
  try {
    std::string bytes;
    // A read failure or a parse refusal leaves m_Loaded false; ParseHints is given the table's
    // state size to check against.
    m_Loaded = tarn::platform::ReadPlainFile(tarn::platform::ToOsPath(path), kMaxHintFileBytes, bytes, reason) &&
               ParseHints(bytes, m_Table.GetStateSize(), m_Nodes, reason);
  } catch (const std::exception& error) {
    // Out of memory, for one: the level goes on without hints rather than failing its script.
    m_Loaded = false;
    m_Nodes.clear();
    reason = error.what();
  }
  return m_Loaded;
}

std::uint8_t CLevelHints::LiveSceneMask(bool skipDead) const {
  if (!m_SceneView) return 0;
  // The main scene and each child scene add their bits; with skipDead true, children reported Dead
  // are left out.
  std::uint8_t mask = m_Table.GetSceneBit(m_SceneView->GetSceneId());
  for (const IHintsSceneView::ChildScene& child : m_SceneView->GetChildScenes())
    if (!(skipDead && child.Dead)) mask |= m_Table.GetSceneBit(child.Id);
  return mask;
}

HintState CLevelHints::LiveState(bool skipDead, bool normalise) const {
  HintState state;
  // Without a box, the state is captured as if the box were empty.
  static const CObjectsBox kEmptyBox;
  m_Table.Capture(m_Box ? *m_Box : kEmptyBox, LiveSceneMask(skipDead), state);
  if (normalise) Normalise(state);
  return state;
}

const HintNode* CLevelHints::FindNode(const HintState& state) const {
  for (const HintNode& node : m_Nodes)
    if (HintStatesMatch(node.State, state)) return &node;
  return nullptr;
}

std::wstring CLevelHints::GetHintObject() const {
  if (!m_Loaded) return std::wstring();
  // The raw state, not normalised and with dead scenes included, is matched here, unlike in the
  // take and action queries.
  const HintNode* node = FindNode(LiveState(false, false));
  // A state missing from the file falls back to any object that can always be taken and is not
  // removed; a found node with no shortest-way edge gives no hint.
  if (!node) return FallbackHint();
  std::vector<const HintEdge*> best;
  for (const HintEdge& edge : node->Edges)
    if (edge.Type & kShortestWayEdge) best.push_back(&edge);
  if (best.empty()) return std::wstring();
  // With three shortest-way edges, Rand() = 7 gives 7 % 3 = 1 and picks best[1].
  const std::size_t pick = static_cast<std::size_t>(tarn::misc::Rand()) % best.size();
  return m_Table.GetIdByIndex(best[pick]->Object);
}

std::wstring CLevelHints::FallbackHint() const {
  for (const auto& scene : m_Level->GetSceneList())
    for (const auto* list : {&scene->GetObjectList(), &scene->GetAreaList()})
      for (const auto& object : *list)
        if (object->ReadObjectFlag(CBaseSceneObject::ObjectCanAlwaysTake) &&
            !object->ReadObjectFlag(CBaseSceneObject::ObjectFlagRemoved))
          return object->GetId();
  return std::wstring();
}

void CLevelHints::GetPossibleTakeObjects(ObjectsListT& list) const {
  list.clear();
  if (!m_Loaded) return;
  const HintNode* node = FindNode(LiveState(true, true));
  if (!node) return;
  // A set, so an object taken by several edges is listed once, in index order.
  std::set<std::uint16_t> taken;
  for (const HintEdge& edge : node->Edges)
    if (IsBareHandTake(edge)) taken.insert(edge.Taken);
  for (std::uint16_t index : taken) {
    CBaseSceneObject* object = m_Level->FindObjectById(m_Table.GetIdByIndex(index), false, false);
    if (!object) continue;
    const int flags = object->GetObjectFlags();
    // An always-takeable object is listed only when that is its only flag; one that also carries
    // other flags is left out.
    if (!(flags & CBaseSceneObject::ObjectCanAlwaysTake) || flags == CBaseSceneObject::ObjectCanAlwaysTake)
      list.emplace_back(object);
  }
}

void CLevelHints::GetObjectActions(std::vector<ObjectsActionsT>& lists) const {
  lists.assign(ActionCount, ObjectsActionsT());
  if (!m_Loaded) return;
  const HintState live = LiveState(true, true);
  const HintNode* node = FindNode(live);
  if (!node) return;
  auto find = [this](std::uint16_t index) -> ObjectPtrT {
    // Removed objects are still found here (includeRemoved true), unlike in
    // GetPossibleTakeObjects.
    return ObjectPtrT(m_Level->FindObjectById(m_Table.GetIdByIndex(index), false, true));
  };
  for (const HintEdge& edge : node->Edges) {
    if (IsBareHandTake(edge)) continue;
    const ObjectPtrT clicked = find(edge.Object);
    if (!clicked) continue;
    const HintNode& target = m_Nodes[edge.Target];
    // Checks go in order: an applied object first, then completing the level, then a minigame,
    // then a move into a scene not shown now; an edge matching none is not listed. The pair is
    // (object applied, object clicked).
    if (edge.With != kNoHintIndex) {
      if (const ObjectPtrT with = find(edge.With)) lists[ActionCanApply].emplace_back(with, clicked);
    } else if (target.Complete) {
      lists[ActionCompleteLevel].emplace_back(clicked, nullptr);
    } else if (edge.Type & kMinigameEdge) {
      lists[ActionMinigame].emplace_back(clicked, nullptr);
    } else if (target.State.SceneMask & ~live.SceneMask) {
      lists[ActionMiniscene].emplace_back(clicked, nullptr);
    }
  }
}

}  // namespace qe
