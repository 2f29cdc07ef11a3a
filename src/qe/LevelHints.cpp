#include "qe/LevelHints.h"

#include <fstream>
#include <iterator>
#include <set>

#include "core/SubSystemLogClient.h"
#include "misc/Random.h"
#include "platform/Path.h"
#include "platform/Text.h"
#include "qe/HintFiles.h"
#include "qe/HintsSceneView.h"
#include "qe/Level.h"
#include "qe/ObjectsBox.h"

namespace qe {

namespace {

bool IsBareHandTake(const HintEdge& edge) { return edge.Taken != kNoHintIndex && edge.With == kNoHintIndex; }

// When something can always be taken right now, every such object counts alike.
void Normalise(HintState& state) {
  bool any = false;
  for (std::uint8_t byte : state.Bytes) any = any || byte == CBaseSceneObject::ObjectCanAlwaysTake;
  if (!any) return;
  for (std::uint8_t& byte : state.Bytes)
    if (byte & CBaseSceneObject::ObjectCanAlwaysTake) byte = CBaseSceneObject::ObjectCanAlwaysTake;
}

}  // namespace

CLevelHints::CLevelHints(CLevel* level, CObjectsBox* box, IHintsSceneView* sceneView)
    : m_Table(*level), m_Level(level), m_Box(box), m_SceneView(sceneView) {
  Load();
}

void CLevelHints::Load() {
  const std::wstring path = HintFileToRead(m_Level->GetId());
  if (path.empty()) {
    tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning, "No hint file for the level %s",
                                   tarn::platform::WideToUtf8(m_Level->GetId()));
    return;
  }
  std::ifstream in(tarn::platform::ToOsPath(path), std::ios::binary);
  if (!in) {
    tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning, "Hint file %s cannot be opened",
                                   tarn::platform::WideToUtf8(tarn::platform::ToLogPath(path)));
    return;
  }
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::string reason;
  m_Loaded = ParseHints(bytes, m_Table.GetStateSize(), m_Nodes, reason);
  if (!m_Loaded)
    tarn::core::GetLog().LogFormat(tarn::core::LogLevel::Warning, "Hint file %s is not used: %s",
                                   tarn::platform::WideToUtf8(tarn::platform::ToLogPath(path)), reason);
}

std::uint8_t CLevelHints::LiveSceneMask(bool skipDead) const {
  if (!m_SceneView) return 0;
  std::uint8_t mask = m_Table.GetSceneBit(m_SceneView->GetSceneId());
  for (const IHintsSceneView::ChildScene& child : m_SceneView->GetChildScenes())
    if (!(skipDead && child.Dead)) mask |= m_Table.GetSceneBit(child.Id);
  return mask;
}

HintState CLevelHints::LiveState(bool skipDead, bool normalise) const {
  HintState state;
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
  const HintNode* node = FindNode(LiveState(false, false));
  if (!node) return FallbackHint();
  std::vector<const HintEdge*> best;
  for (const HintEdge& edge : node->Edges)
    if (edge.Type & kShortestWayEdge) best.push_back(&edge);
  if (best.empty()) return std::wstring();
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
  std::set<std::uint16_t> taken;
  for (const HintEdge& edge : node->Edges)
    if (IsBareHandTake(edge)) taken.insert(edge.Taken);
  for (std::uint16_t index : taken) {
    CBaseSceneObject* object = m_Level->FindObjectById(m_Table.GetIdByIndex(index), false, false);
    if (!object) continue;
    const int flags = object->GetObjectFlags();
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
    return ObjectPtrT(m_Level->FindObjectById(m_Table.GetIdByIndex(index), false, true));
  };
  for (const HintEdge& edge : node->Edges) {
    if (IsBareHandTake(edge)) continue;
    const ObjectPtrT clicked = find(edge.Object);
    if (!clicked) continue;
    const HintNode& target = m_Nodes[edge.Target];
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
