/*
 * Indexes kept hint states by the positions of their not-needed bytes and, within each such group,
 * by a hash taken with those bytes zeroed. Find therefore hashes the new state once per group and
 * compares it only with the states filed under that hash. The early stop in Find relies on Add
 * receiving rising node numbers.
 */
#include "qe/HintStateIndex.h"

namespace qe {

void CHintStateIndex::Clear() { m_Groups.clear(); }

std::uint64_t CHintStateIndex::Hash(const HintState& state, const Positions& skipped) {
  constexpr std::uint64_t kPrime = 1099511628211ull;
  std::uint64_t hash = (14695981039346656037ull ^ state.SceneMask) * kPrime;
  auto skip = skipped.begin();
  for (std::uint32_t i = 0; i < state.Bytes.size(); ++i) {
    std::uint8_t byte = state.Bytes[i];
    // Add collects skipped in rising byte order, so one iterator stepping along with i meets each
    // skipped position, and a skipped byte hashes as zero.
    if (skip != skipped.end() && *skip == i) {
      byte = 0;
      ++skip;
    }
    hash = (hash ^ byte) * kPrime;
  }
  return hash;
}

void CHintStateIndex::Add(const HintState& state, std::uint32_t node) {
  Positions skipped;
  for (std::uint32_t i = 0; i < state.Bytes.size(); ++i)
    if (state.Bytes[i] & kNotNeededBit) skipped.push_back(i);
  const std::uint64_t hash = Hash(state, skipped);
  m_Groups[std::move(skipped)][hash].emplace_back(node, &state);
}

std::uint32_t CHintStateIndex::Find(const HintState& state) const {
  std::uint32_t first = kNone;
  for (const auto& [skipped, byHash] : m_Groups) {
    const auto found = byHash.find(Hash(state, skipped));
    if (found == byHash.end()) continue;
    // Kept in the order of their numbers: the first equal one is the group's lowest.
    for (const auto& [node, kept] : found->second) {
      if (node >= first) break;
      if (HintStatesMatch(*kept, state)) {
        first = node;
        break;
      }
    }
  }
  return first;
}

}  // namespace qe
