/*
 * Decides whether a texture gets the neighbour-texel table and builds it. The check combines the
 * texel limit, whether the loops in use read the table and a process-wide switch for tests; the
 * builder walks the table's rows from y = -1 and fills four words per entry.
 */
#include "platform/video/NeighbourTexels.h"

#include <algorithm>
#include <atomic>
#include <cstddef>

#include "platform/video/SpanFill.h"

namespace tarn::platform::video::raster {

namespace {

// At most 64 x 64 texels: a table of at most 68 kB.
constexpr int kMostTexels = 4096;

std::atomic<bool> g_forgone{false};

}  // namespace

bool WantsNeighbourTexels(int width, int height) {
  return width >= 2 && height >= 1 && width * height <= kMostTexels && LoopsReadNeighbourTexels() &&
         !g_forgone.load(std::memory_order_relaxed);
}

void ForgoNeighbourTexels(bool off) { g_forgone.store(off, std::memory_order_relaxed); }

void BuildNeighbourTexels(const std::uint32_t* texels, int stride, int width, int height,
                          std::vector<std::uint32_t>& out) {
  // There are (width + 1) by (height + 1) entries of four words each: a 2 x 2 texture gives 9
  // entries, 36 words.
  out.resize(4 * static_cast<std::size_t>(width + 1) * (height + 1));
  const auto texel = [&](int x, int y) {
    return texels[static_cast<std::ptrdiff_t>(std::clamp(y, 0, height - 1)) * stride + std::clamp(x, 0, width - 1)];
  };
  std::uint32_t* entry = out.data();
  for (int y = -1; y < height; ++y) {
    for (int x = -1; x < width; ++x, entry += 4) {
      entry[0] = texel(x, y);
      entry[1] = texel(x + 1, y);
      entry[2] = texel(x, y + 1);
      entry[3] = texel(x + 1, y + 1);
    }
  }
}

}  // namespace tarn::platform::video::raster
