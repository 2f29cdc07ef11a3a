#pragma once
// Finds, among the states the hint search has kept, the first one (in the order they were
// kept) that a new state equals, without comparing the new state with each of them: a level
// whose things must be found in order keeps tens of thousands of states. States are grouped by
// the objects they mark as not needed, which the comparison skips; within a group a hash of
// the bytes that count finds the few that may be equal.
#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "qe/LevelObjectTable.h"

namespace qe {

class CHintStateIndex {
 public:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  void Clear();
  // Keeps a state under its node's number; numbers go up from one call to the next. The
  // state is not copied: it must stay as it is until Clear.
  void Add(const HintState& state, std::uint32_t node);
  // The lowest number whose state the given one equals (HintStatesMatch, the kept state as
  // the older one); kNone when there is none.
  std::uint32_t Find(const HintState& state) const;

 private:
  using Positions = std::vector<std::uint32_t>;
  using Kept = std::vector<std::pair<std::uint32_t, const HintState*>>;

  static std::uint64_t Hash(const HintState& state, const Positions& skipped);

  // By the positions of the bytes not needed: the kept states, by the hash of the others.
  std::map<Positions, std::unordered_map<std::uint64_t, Kept>> m_Groups;
};

}  // namespace qe
