#pragma once
// The numbering of a level's objects that hint files use: every object and area of every
// scene in order, a group followed by its children; the game state as one byte per
// numbered object plus a mask of the open scenes; and the hint file's records.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "qe/BaseSceneObject.h"

namespace qe {

class CLevel;
class CObjectsBox;

constexpr std::uint16_t kNoHintIndex = 0xFFFF;
constexpr std::uint8_t kInBoxBit = 0x80;
constexpr std::uint8_t kNotNeededBit = 0x08;
constexpr std::uint8_t kShortestWayEdge = 1;
constexpr std::uint8_t kMinigameEdge = 2;

struct HintState {
  std::vector<std::uint8_t> Bytes;
  std::uint8_t SceneMask = 0;
};

// Equal masks and equal bytes, except where the older state marks an object as not needed.
bool HintStatesMatch(const HintState& older, const HintState& newer);

struct HintEdge {
  std::uint8_t Type = 0;
  std::uint16_t Object = kNoHintIndex;
  std::uint16_t With = kNoHintIndex;
  std::uint16_t Target = 0;
  std::uint16_t Taken = kNoHintIndex;
};

struct HintNode {
  HintState State;
  std::uint8_t Complete = 0;
  std::vector<HintEdge> Edges;
};

// The hint file's bytes for the nodes (node 0 first).
std::string SerializeHints(std::uint32_t stateSize, const std::vector<HintNode>& nodes);
// Parses a hint file; false with a reason when it is cut short, made for another state
// size, or names a node that does not exist.
bool ParseHints(const std::string& bytes, std::uint32_t stateSize, std::vector<HintNode>& nodes,
                std::string& reason);

class CLevelObjectTable {
 public:
  struct Entry {
    boost::intrusive_ptr<CBaseSceneObject> Object;
    const CBaseSceneObject* Group = nullptr;  // set for group children
  };

  explicit CLevelObjectTable(const CLevel& level);

  std::uint32_t GetStateSize() const { return static_cast<std::uint32_t>(m_Entries.size()); }
  const std::vector<Entry>& GetEntries() const { return m_Entries; }
  const std::vector<std::wstring>& GetSceneIds() const { return m_SceneIds; }
  // The bit of the scene at that position (none past the eighth); all ones for a stranger.
  std::uint8_t GetSceneBit(const std::wstring& sceneId) const;
  static std::uint8_t SceneBitAt(std::size_t position) {
    return position < 8 ? static_cast<std::uint8_t>(1u << position) : 0;
  }
  // kNoHintIndex for an id that has no entry.
  std::uint16_t FindIndex(const std::wstring& id) const;
  // The id entered for that index; empty when none is.
  std::wstring GetIdByIndex(std::uint32_t index) const;
  void Capture(const CObjectsBox& box, std::uint8_t sceneMask, HintState& state) const;

 private:
  void Add(const boost::intrusive_ptr<CBaseSceneObject>& object);
  void AddEntry(const boost::intrusive_ptr<CBaseSceneObject>& object, const CBaseSceneObject* group);

  std::vector<std::wstring> m_SceneIds;
  std::vector<Entry> m_Entries;
  std::unordered_map<std::wstring, std::uint16_t> m_Index{100};
  std::unordered_map<const CBaseSceneObject*, std::uint16_t> m_IndexOfObject;
  std::vector<std::wstring> m_IdOfIndex;
};

}  // namespace qe
