#include "platform/video/Recording.h"

#include <algorithm>

#include "platform/video/RecordingHash.h"
#include "platform/video/RenderPool.h"

namespace tarn::platform::video {
namespace {

using raster::PixelBox;
using raster::Primitive;
using raster::kBandBits;
using raster::Mix;

// Tiles of 128 x 128 pixels: small enough to share a frame's work out evenly, large
// enough that few small triangles are set up twice.
constexpr int kTileShift = 7;
// A busy tile is shared out in four bands of 32 rows (raster::kBandBits). Bands rather than
// quarters: a small shape cut by a band's edge is set up once more, but each of its rows is
// still drawn whole, where a quarter's edge would also cut its rows in two.
constexpr int kBandsShift = 2;
constexpr int kBandShift = kTileShift - kBandsShift;
constexpr int kBands = 1 << kBandsShift;
static_assert(raster::kBandBits == 1 << kBandsShift, "a bit for each band of a tile");

// The box of a primitive that changes no pixel of the target.
constexpr PixelBox kNoPixels{0, 0, -1, -1};

bool Inside(const PixelBox& inner, const PixelBox& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

}  // namespace

void Rasterizer::Recording::Start(IDirectDrawSurface7& on) {
  target = &on;
  width = static_cast<int>(on.Width());
  height = static_cast<int>(on.Height());
  columns = (width + (1 << kTileShift) - 1) >> kTileShift;
  rows = (height + (1 << kTileShift) - 1) >> kTileShift;
  bins.resize(static_cast<std::size_t>(columns) * rows);
  starts.assign(bins.size(), 0);
}

void Rasterizer::Recording::Measure(std::size_t begin, std::size_t end) {
  for (std::size_t i = begin; i < end; ++i) {
    const Primitive primitive = primitives[i];
    if (!raster::Bounds(primitive, vertices, rects, width, height, boxes[i])) boxes[i] = kNoPixels;
    hashes[i] = raster::HashPrimitive(calls[primitive.call].hash, primitive, vertices, rects);
  }
}

void Rasterizer::Recording::BinRows(int firstRow, int lastRow, const IDirectDrawSurface7::DrawnTiles& drawn) {
  for (std::size_t index = 0; index < primitives.size(); ++index) {
    const PixelBox& box = boxes[index];
    const int top = std::max(box.top >> kTileShift, firstRow), bottom = std::min(box.bottom >> kTileShift, lastRow);
    if (box.left > box.right || top > bottom) continue;
    // Whether the primitive paints over what a tile held is asked only of one whose bounds
    // take in a whole tile.
    enum { kUnknown, kPaints, kBlends } paints = kUnknown;
    PixelBox painted{};
    for (int row = top; row <= bottom; ++row) {
      // The bands of this row of tiles that the box reaches, from `first` to `last`.
      const int band = row << kBandsShift;
      const int first = std::max(box.top >> kBandShift, band) - band;
      const int last = std::min(box.bottom >> kBandShift, band + (1 << kBandsShift) - 1) - band;
      const std::uint32_t bands = ((2u << last) - 1) & ~((1u << first) - 1);
      for (int column = box.left >> kTileShift; column <= box.right >> kTileShift; ++column) {
        const std::size_t tile = static_cast<std::size_t>(row) * columns + column;
        std::vector<std::uint32_t>& bin = bins[tile];
        const PixelBox whole = TileAt(row, column);
        if (paints == kUnknown && Inside(whole, box)) {
          const Primitive primitive = primitives[index];
          paints = raster::PaintsOver(calls[primitive.call], primitive, vertices, rects, views.data(), painted)
                       ? kPaints
                       : kBlends;
        }
        if (paints == kPaints && Inside(whole, painted)) starts[tile] = bin.size();
        bin.push_back(static_cast<std::uint32_t>(index) << kBandBits | bands);
      }
    }
  }
  for (auto tile = static_cast<std::size_t>(firstRow) * columns; tile < static_cast<std::size_t>(lastRow + 1) * columns;
       ++tile) {
    after[tile] = TileHash(tile, Before(drawn, tile));
  }
}

std::uint64_t Rasterizer::Recording::TileHash(std::size_t tile, std::uint64_t before) const {
  const std::vector<std::uint32_t>& bin = bins[tile];
  if (bin.empty()) return before;
  std::uint64_t hash = Mix(0, bin.size());
  for (const std::uint32_t entry : bin) hash = Mix(hash, hashes[entry >> kBandBits]);
  if (ClearsWhole(bin.front(), static_cast<int>(tile))) return hash;
  return before != 0 ? Mix(before, hash) : 0;
}

std::uint64_t Rasterizer::Recording::Before(const IDirectDrawSurface7::DrawnTiles& drawn, std::size_t tile) const {
  const bool known = drawn.changes == target->Changes() && drawn.hashes.size() == bins.size();
  return known ? drawn.hashes[tile] : 0;
}

void Rasterizer::Recording::ChooseTiles(const IDirectDrawSurface7::DrawnTiles& drawn, bool redraw) {
  chosen.clear();
  for (int tile = 0; tile < static_cast<int>(bins.size()); ++tile) {
    if (bins[static_cast<std::size_t>(tile)].empty()) continue;
    const std::uint64_t hash = after[static_cast<std::size_t>(tile)];
    if (redraw || hash == 0 || hash != Before(drawn, static_cast<std::size_t>(tile))) chosen.push_back(tile);
  }
}

bool Rasterizer::Recording::ClearsWhole(std::uint32_t entry, int tile) const {
  const Primitive& primitive = primitives[entry >> kBandBits];
  if (primitive.kind != Primitive::ClearRect) return false;
  const D3DRECT& r = rects[primitive.a];
  const PixelBox box = Tile(tile);
  return r.x1 <= box.left && r.y1 <= box.top && r.x2 > box.right && r.y2 > box.bottom;
}

void Rasterizer::Recording::PlanJobs(const RenderPool& pool) {
  constexpr std::size_t kFewest = 64;  // primitives of a tile worth sharing out in bands
  std::size_t total = 0;
  auto drawn = [this](int tile) {
    return bins[static_cast<std::size_t>(tile)].size() - starts[static_cast<std::size_t>(tile)];
  };
  for (const int tile : chosen) total += drawn(tile);
  jobs.clear();
  const auto threads = static_cast<std::size_t>(pool.Threads());
  for (const int tile : chosen) {
    const std::size_t size = drawn(tile);
    // As few jobs as keep each within half a thread's part: 1, 2 or 4, each of as many bands.
    int split = 1;
    while (size >= kFewest && split < kBands && 2 * threads * size > split * total) split *= 2;
    const int bands = kBands / split;
    for (int part = 0; part < kBands; part += bands) {
      const Job job{tile, part, bands, size / split};
      const PixelBox box = JobBox(job);
      if (box.left <= box.right && box.top <= box.bottom) jobs.push_back(job);
    }
  }
  const int count = static_cast<int>(jobs.size());
  for (int k = 0; k < pool.Threads(); ++k) {
    std::stable_sort(jobs.begin() + pool.ShareStart(k, count), jobs.begin() + pool.ShareStart(k + 1, count),
                     [](const Job& a, const Job& b) { return a.weight > b.weight; });
  }
}

PixelBox Rasterizer::Recording::JobBox(const Job& job) const {
  const PixelBox tile = Tile(job.tile);
  const int top = tile.top + (job.part << kBandShift);
  return {tile.left, top, tile.right, std::min(top + (job.bands << kBandShift) - 1, tile.bottom)};
}

PixelBox Rasterizer::Recording::Tile(int tile) const { return TileAt(tile / columns, tile % columns); }

PixelBox Rasterizer::Recording::TileAt(int row, int column) const {
  const int left = column << kTileShift, top = row << kTileShift;
  return {left, top, std::min(left + (1 << kTileShift), width) - 1, std::min(top + (1 << kTileShift), height) - 1};
}

}  // namespace tarn::platform::video
