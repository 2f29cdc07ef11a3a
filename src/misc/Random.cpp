#include "misc/Random.h"

#include <atomic>
#include <cstdint>

namespace tarn::misc {
namespace {

std::atomic<std::uint32_t> g_State{1};

}  // namespace

void SRand(unsigned seed) { g_State.store(seed); }

int Rand() {
  std::uint32_t state = g_State.load();
  std::uint32_t next = 0;
  do {
    next = state * 214013u + 2531011u;
  } while (!g_State.compare_exchange_weak(state, next));
  return static_cast<int>((next >> 16) & 0x7FFFu);
}

}  // namespace tarn::misc
