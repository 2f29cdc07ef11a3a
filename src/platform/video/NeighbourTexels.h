#pragma once
// A small texture's texels laid out for bilinear sampling with clamped addressing: each
// texel beside its right, lower and lower-right neighbours, so that one 128-bit load
// brings the four texels a sample weighs.
#include <cstdint>
#include <vector>

namespace tarn::platform::video::raster {

// Whether a texture of this size gets the table: the loops in use read it (those of a
// processor with AVX-512) and it is small (particle sprites and the like), so that the
// table, about sixteen times the texels, stays small too.
bool WantsNeighbourTexels(int width, int height);

// No texture viewed from now on gets the table while `off` (for tests that compare the
// loops that read it with those that do not).
void ForgoNeighbourTexels(bool off);

// The table of a texture of width by height texels (rows `stride` words apart): for x
// from -1 to width - 1 and y from -1 to height - 1, entry (x + 1) + (y + 1) * (width + 1)
// holds the texels (x, y), (x + 1, y), (x, y + 1) and (x + 1, y + 1), coordinates past an
// edge taking the edge's texel. A bilinear sample at (x, y) with x and y clamped to those
// ranges weighs the same texels as one with clamped addressing at the coordinates
// unclamped: past an edge the pairs it weighs hold one texel twice.
void BuildNeighbourTexels(const std::uint32_t* texels, int stride, int width, int height,
                          std::vector<std::uint32_t>& out);

}  // namespace tarn::platform::video::raster
