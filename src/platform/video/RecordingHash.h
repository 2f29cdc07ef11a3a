#pragma once
// Hashes that tell whether two recordings of draw calls give the same pixels: 64-bit words
// mixed in one at a time, or in lanes, each step a bijection of the hash or lane so far.
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace tarn::platform::video::raster {

inline std::uint64_t Mix(std::uint64_t hash, std::uint64_t word) {
  hash += word * 0xC2B2AE3D27D4EB4FULL;
  hash = hash << 31 | hash >> 33;
  return hash * 0x9E3779B185EBCA87ULL;
}

// The bytes of values made of whole 64-bit words, mixed in four lanes side by side, each
// from a start of its own, and the lanes then into `hash` one after the other: four
// chains of a quarter the length, whose steps the processor overlaps.
template <class T, std::size_t N>
std::uint64_t MixInLanes(std::uint64_t hash, const T* const (&values)[N]) {
  static_assert(sizeof(T) % 8 == 0 && sizeof(T) * N % 32 == 0, "whole words, four to a lane step");
  std::uint64_t words[sizeof(T) / 8 * N];
  for (std::size_t i = 0; i < N; ++i) std::memcpy(words + sizeof(T) / 8 * i, values[i], sizeof(T));
  std::uint64_t lanes[4] = {1, 2, 3, 4};
  for (std::size_t i = 0; i < sizeof words / 8; i += 4) {
    for (std::size_t k = 0; k < 4; ++k) lanes[k] = Mix(lanes[k], words[i + k]);
  }
  for (const std::uint64_t lane : lanes) hash = Mix(hash, lane);
  return hash;
}

// The bytes of a value made of whole 64-bit words, mixed in.
template <class T>
std::uint64_t MixBytes(std::uint64_t hash, const T& value) {
  static_assert(sizeof(T) % 8 == 0, "whole words");
  std::uint64_t words[sizeof(T) / 8];
  std::memcpy(words, &value, sizeof words);
  for (const std::uint64_t word : words) hash = Mix(hash, word);
  return hash;
}

}  // namespace tarn::platform::video::raster
