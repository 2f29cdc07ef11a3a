#pragma once
// The calls a rasteriser has recorded and not yet drawn, binned to the tiles of their
// target, and the plan of which tiles to draw and how to share them among the threads.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/video/Primitives.h"
#include "platform/video/Rasterizer.h"

namespace tarn::platform::video {

class RenderPool;

// Calls recorded one after the other, all into one target, with their vertices and the
// primitives binned to the target's tiles.
struct Rasterizer::Recording {
  IDirectDrawSurface7* target = nullptr;
  int width = 0, height = 0, columns = 0, rows = 0;
  std::vector<raster::Call> calls;
  std::vector<raster::Primitive> primitives;
  // Per primitive, worked out when the recording is to be drawn: the pixels of the target it
  // may change (none: left > right), and the hash of what makes them. Those past the
  // recording's primitives are left from an earlier one.
  std::vector<raster::PixelBox> boxes;
  std::vector<std::uint64_t> hashes;
  std::vector<D3DRECT> rects;
  // Per tile, in order, its primitives' indices, each shifted up past four bits that tell
  // which bands of the tile the primitive may reach (bit k: part k of a Job).
  std::vector<std::vector<std::uint32_t>> bins;
  // Per tile, where in its bin drawing starts: at the last primitive that paints over the
  // whole tile (see PaintsOver), as what comes before leaves nothing to see.
  std::vector<std::size_t> starts;
  // The tiles to draw, and what every tile holds once they are drawn (see DrawnTiles).
  std::vector<int> chosen;
  std::vector<std::uint64_t> after;
  // Bands of a tile, one above the other, drawn by one thread: from band `part` (0 to 3,
  // from the top) down, `bands` of them (4: the whole tile).
  struct Job {
    int tile;
    int part;
    int bands;
    std::size_t weight;
  };
  std::vector<Job> jobs;  // in the order they are taken
  struct Held {
    IDirectDrawSurface7* surface;
    bool written;
  };
  std::vector<Held> held;
  std::vector<Vertex> vertices;
  std::vector<IDirectDrawSurface7::TexelView> views;  // mip levels of the textures in use

  // Starts recording calls into a target.
  void Start(IDirectDrawSurface7& on);
  // The boxes and hashes of primitives [begin, end). They, and the bins, are worked out when
  // the recording is to be drawn (a large one shared among the threads), rather than as the
  // thread that records goes.
  void Measure(std::size_t begin, std::size_t end);
  // Adds every primitive, in order, to the bins of the tiles it may change in rows
  // [firstRow, lastRow] of tiles, and works out what those tiles will hold (`after`, sized
  // beforehand). A tile's pixels after a recording are known by a hash of its primitives,
  // chained to the hash of what it held before unless the first of them clears it whole.
  void BinRows(int firstRow, int lastRow, const IDirectDrawSurface7::DrawnTiles& drawn);
  // The tiles whose primitives change them, once every row is binned. While nothing else
  // has written the target since the last recording drawn into it, a tile whose hash would
  // stay the same keeps its pixels.
  void ChooseTiles(const IDirectDrawSurface7::DrawnTiles& drawn, bool redraw);
  // What a tile holds once its primitives are drawn over what it held `before`.
  std::uint64_t TileHash(std::size_t tile, std::uint64_t before) const;
  // What a tile held before this recording, as far as it is known (0: not known).
  std::uint64_t Before(const IDirectDrawSurface7::DrawnTiles& drawn, std::size_t tile) const;
  // Whether a bin entry is a clear of the whole tile.
  bool ClearsWhole(std::uint32_t entry, int tile) const;
  // The jobs of the chosen tiles. A tile holding more than half a thread's part of the
  // work is drawn as two or four jobs of bands, one above the other, each going over the
  // tile's primitives: as few as keep each job within half a thread's part, as a primitive
  // that reaches two jobs is set up in both. Each thread's share covers the same part of
  // the target from one flush to the next when the same tiles are drawn. Within a share
  // the busiest jobs go first, so that the threads that help with it at its end take the
  // lighter ones.
  void PlanJobs(const RenderPool& pool);
  // The pixels a job draws, and those of a tile.
  raster::PixelBox JobBox(const Job& job) const;
  raster::PixelBox Tile(int tile) const;
  raster::PixelBox TileAt(int row, int column) const;
};

}  // namespace tarn::platform::video
