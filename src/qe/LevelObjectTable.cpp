/*
 * Implements the hint file's binary format and the numbering that states index into.
 * SerializeHints writes a little-endian header of state size and node count, then per node the
 * scene mask, completion byte, state bytes, edge count and nine-byte edges; ParseHints reads that
 * layout back, checking lengths before each read and every edge target. CLevelObjectTable numbers
 * entries as it walks the scenes, and Capture turns live flags and box contents into a HintState.
 */
#include "qe/LevelObjectTable.h"

#include "qe/Level.h"
#include "qe/ObjectsBox.h"
#include "qe/SceneGroup.h"

namespace qe {

bool HintStatesMatch(const HintState& older, const HintState& newer) {
  // States of different sizes or open scenes never match.
  if (older.SceneMask != newer.SceneMask || older.Bytes.size() != newer.Bytes.size()) return false;
  for (std::size_t i = 0; i < older.Bytes.size(); ++i)
    if (!(older.Bytes[i] & kNotNeededBit) && older.Bytes[i] != newer.Bytes[i]) return false;
  return true;
}

namespace {

void Put8(std::string& out, std::uint8_t value) { out.push_back(static_cast<char>(value)); }
// Low byte first: 0x1234 is written as 0x34, 0x12.
void Put16(std::string& out, std::uint16_t value) {
  Put8(out, static_cast<std::uint8_t>(value));
  Put8(out, static_cast<std::uint8_t>(value >> 8));
}
void Put32(std::string& out, std::uint32_t value) {
  Put16(out, static_cast<std::uint16_t>(value));
  Put16(out, static_cast<std::uint16_t>(value >> 16));
}

class Reader {
 public:
  explicit Reader(const std::string& bytes) : m_Bytes(bytes) {}
  // The subtraction cannot wrap, since every read is preceded by a Has check.
  bool Has(std::size_t count) const { return m_Bytes.size() - m_Pos >= count; }
  std::uint8_t Get8() { return static_cast<std::uint8_t>(m_Bytes[m_Pos++]); }
  std::uint16_t Get16() {
    const std::uint16_t low = Get8();
    // The low byte is read in its own statement, because the order in which operands of one
    // expression are evaluated is unspecified.
    return static_cast<std::uint16_t>(low | (Get8() << 8));
  }
  std::uint32_t Get32() {
    const std::uint32_t low = Get16();
    return low | (static_cast<std::uint32_t>(Get16()) << 16);
  }
  std::size_t Left() const { return m_Bytes.size() - m_Pos; }

 private:
  const std::string& m_Bytes;
  std::size_t m_Pos = 0;
};

// One type byte and four 16-bit fields.
constexpr std::size_t kEdgeBytes = 9;

bool ParseNode(Reader& in, std::uint32_t stateSize, HintNode& node) {
  // Mask, completion byte, state bytes and the 16-bit edge count.
  if (!in.Has(2u + stateSize + 2u)) return false;
  node.State.SceneMask = in.Get8();
  node.Complete = in.Get8();
  node.State.Bytes.resize(stateSize);
  for (std::uint8_t& byte : node.State.Bytes) byte = in.Get8();
  const std::uint16_t count = in.Get16();
  if (!in.Has(count * kEdgeBytes)) return false;
  node.Edges.resize(count);
  for (HintEdge& edge : node.Edges) {
    edge.Type = in.Get8();
    edge.Object = in.Get16();
    edge.With = in.Get16();
    edge.Target = in.Get16();
    edge.Taken = in.Get16();
  }
  return true;
}

}  // namespace

std::string SerializeHints(std::uint32_t stateSize, const std::vector<HintNode>& nodes) {
  std::string out;
  Put32(out, stateSize);
  Put32(out, static_cast<std::uint32_t>(nodes.size()));
  for (const HintNode& node : nodes) {
    Put8(out, node.State.SceneMask);
    Put8(out, node.Complete);
    out.append(node.State.Bytes.begin(), node.State.Bytes.end());
    Put16(out, static_cast<std::uint16_t>(node.Edges.size()));
    for (const HintEdge& edge : node.Edges) {
      Put8(out, edge.Type);
      Put16(out, edge.Object);
      Put16(out, edge.With);
      Put16(out, edge.Target);
      Put16(out, edge.Taken);
    }
  }
  return out;
}

bool ParseHints(const std::string& bytes, std::uint32_t stateSize, std::vector<HintNode>& nodes,
                std::string& reason) {
  nodes.clear();
  Reader in(bytes);
  if (!in.Has(8)) {
    reason = "the file is cut short";
    return false;
  }
  // The state size doubles as the version check: the level's object count must match.
  if (in.Get32() != stateSize) {
    reason = "it was made for another version of the level, or is no hint file";
    return false;
  }
  const std::uint32_t count = in.Get32();
  // Every node takes at least 4 bytes besides its state: refuse counts the file cannot hold.
  if (count > in.Left() / (4u + static_cast<std::size_t>(stateSize))) {
    reason = "the file is cut short";
    return false;
  }
  nodes.resize(count);
  for (HintNode& node : nodes) {
    if (!ParseNode(in, stateSize, node)) {
      nodes.clear();
      reason = "the file is cut short";
      return false;
    }
    for (const HintEdge& edge : node.Edges)
      if (edge.Target >= count) {
        nodes.clear();
        reason = "an edge leads to a node that does not exist";
        return false;
      }
  }
  return true;
}

CLevelObjectTable::CLevelObjectTable(const CLevel& level) {
  for (const auto& scene : level.GetSceneList()) {
    m_SceneIds.push_back(scene->GetId());
    // Within each scene, objects come before areas.
    for (const auto& object : scene->GetObjectList()) Add(object);
    for (const auto& area : scene->GetAreaList()) Add(area);
  }
}

void CLevelObjectTable::Add(const boost::intrusive_ptr<CBaseSceneObject>& object) {
  const std::size_t index = m_Entries.size();
  AddEntry(object, nullptr);
  // Only the first entry with an id below kNoHintIndex is found by id; later duplicates and group
  // children are found only by pointer.
  if (index < kNoHintIndex && m_Index.emplace(object->GetId(), static_cast<std::uint16_t>(index)).second)
    m_IdOfIndex[index] = object->GetId();
  if (object->GetType() != CBaseSceneObject::GroupType) return;
  for (const auto& child : static_cast<const CSceneGroup&>(*object).GetChildList()) AddEntry(child, object.get());
}

void CLevelObjectTable::AddEntry(const boost::intrusive_ptr<CBaseSceneObject>& object, const CBaseSceneObject* group) {
  // Entries past kNoHintIndex are still stored but cannot be found by pointer.
  if (m_Entries.size() < kNoHintIndex)
    m_IndexOfObject.emplace(object.get(), static_cast<std::uint16_t>(m_Entries.size()));
  m_Entries.push_back({object, group});
  // Keeps m_IdOfIndex as long as m_Entries, with an empty id where none was entered.
  m_IdOfIndex.emplace_back();
}

std::uint8_t CLevelObjectTable::GetSceneBit(const std::wstring& sceneId) const {
  for (std::size_t i = 0; i < m_SceneIds.size(); ++i)
    if (m_SceneIds[i] == sceneId) return SceneBitAt(i);
  // All ones, so any scene mask tested against it counts as open.
  return 0xFF;
}

std::uint16_t CLevelObjectTable::FindIndex(const std::wstring& id) const {
  const auto found = m_Index.find(id);
  return found == m_Index.end() ? kNoHintIndex : found->second;
}

std::wstring CLevelObjectTable::GetIdByIndex(std::uint32_t index) const {
  return index < m_IdOfIndex.size() ? m_IdOfIndex[index] : std::wstring();
}

void CLevelObjectTable::Capture(const CObjectsBox& box, std::uint8_t sceneMask, HintState& state) const {
  state.SceneMask = sceneMask;
  state.Bytes.resize(m_Entries.size());
  for (std::size_t i = 0; i < m_Entries.size(); ++i) {
    const Entry& entry = m_Entries[i];
    // Bit 7 is left free for kInBoxBit.
    std::uint8_t byte = static_cast<std::uint8_t>(entry.Object->GetObjectFlags() & 0x7F);
    // A child whose group is marked not needed is excluded from state matching.
    if (entry.Group && entry.Group->ReadObjectFlag(CBaseSceneObject::ObjectFlagDoNotNeed)) byte |= kNotNeededBit;
    state.Bytes[i] = byte;
  }
  for (auto it = box.GetObjects(); !it.IsEnd(); it.Next()) {
    const CBaseSceneObject* item = it.Get().Item.get();
    if (!item) continue;
    // The object's own byte where the table has it, so that a member of a group or the second
    // of two objects with one id comes back into the box; else the byte its id names.
    const auto own = m_IndexOfObject.find(item);
    const std::uint16_t index = own != m_IndexOfObject.end() ? own->second : FindIndex(item->GetId());
    // kNoHintIndex and other out-of-range indices set no bit.
    if (index < state.Bytes.size()) state.Bytes[index] |= kInBoxBit;
  }
}

}  // namespace qe
