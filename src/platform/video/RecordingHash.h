#pragma once
// Hashes that tell whether two recordings of draw calls give the same pixels: 64-bit words
// mixed in one at a time, each step a bijection of the hash so far.
#include <cstdint>
#include <cstring>

namespace tarn::platform::video::raster {

inline std::uint64_t Mix(std::uint64_t hash, std::uint64_t word) {
  hash += word * 0xC2B2AE3D27D4EB4FULL;
  hash = hash << 31 | hash >> 33;
  return hash * 0x9E3779B185EBCA87ULL;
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
