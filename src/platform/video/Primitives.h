#pragma once
// The primitives of recorded calls: how a call's vertices become triangles, rectangles,
// quadrilaterals, lines and points, which pixels each may change, how each is drawn into
// a clip, and what of each makes its pixels (for telling a tile that stays the same).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/video/StagePipeline.h"
#include "platform/video/TriangleSetup.h"

namespace tarn::platform::video::raster {

// One primitive of a call, or one rectangle of a clear: indices into the recording's
// vertices (or rectangles).
// Sixteen bytes, so that it travels in registers.
struct Primitive {
  enum Kind { Triangle, RectPair, QuadPair, Line, Point, ClearRect };
  Kind kind : 3;
  std::uint32_t call : 29;
  std::uint32_t a, b, c;
};
static_assert(sizeof(Primitive) == 16);

// Calls and primitives one recording may hold.
constexpr std::size_t kMostCalls = std::size_t{1} << 29;
constexpr int kBandBits = 4;
constexpr std::size_t kMostPrimitives = std::size_t{1} << (32 - kBandBits);

struct Call {
  Pipeline pipeline;
  DWORD colour;        // of a clear
  std::uint64_t hash;  // of everything but the vertices that makes its pixels
};

// What v[0..5] are, when they are the triangles (tl, tr, bl), (bl, tr, br) of one
// quadrilateral with one colour and texture coordinates on one plane, all finite:
// RectPair for an upright rectangle, QuadPair for one that is all but a parallelogram
// (br within kQuadSlack of tr + bl - tl; drawn as one, its texture coordinates come
// from the first triangle's plane). Triangle for anything else.
constexpr float kQuadSlack = 1.0f / 64;

Primitive::Kind PairKind(const Rasterizer::Vertex* v, int stages);

// Calls add(primitive) for the primitives of a triangle list in v[first, end) in the
// order they are drawn; clears `ok` when one has a non-finite value (it is left out).
template <class Add>
void ListPrimitives(const std::vector<Rasterizer::Vertex>& v, std::uint32_t first, std::uint32_t end, int stages,
                    std::uint32_t call, Add&& add, bool& ok) {
  std::uint32_t i = first;
  while (i + 2 < end) {
    const Primitive::Kind pair = i + 5 < end ? PairKind(&v[i], stages) : Primitive::Triangle;
    if (pair != Primitive::Triangle) {
      add(Primitive{pair, call, i, i, i});
      i += 6;
    } else {
      if (Finite(v[i], stages) && Finite(v[i + 1], stages) && Finite(v[i + 2], stages)) {
        add(Primitive{Primitive::Triangle, call, i, i + 1, i + 2});
      } else {
        ok = false;
      }
      i += 3;
    }
  }
}

// Calls add(primitive) for every primitive of `count` vertices from `first` in the
// order they are drawn; false when one has a non-finite value (it is left out).
template <class Add>
bool ForEachPrimitive(DWORD type, const std::vector<Rasterizer::Vertex>& v, std::uint32_t first, std::uint32_t count,
                      int stages, std::uint32_t call, Add&& add) {
  bool ok = true;
  const std::uint32_t end = first + count;
  auto triangle = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    if (Finite(v[a], stages) && Finite(v[b], stages) && Finite(v[c], stages)) {
      add(Primitive{Primitive::Triangle, call, a, b, c});
    } else {
      ok = false;
    }
  };
  auto line = [&](std::uint32_t a, std::uint32_t b) {
    if (Finite(v[a], stages) && Finite(v[b], stages)) {
      add(Primitive{Primitive::Line, call, a, b, b});
    } else {
      ok = false;
    }
  };
  switch (type) {
    case D3DPT_POINTLIST:
      for (std::uint32_t i = first; i < end; ++i) {
        if (Finite(v[i], stages)) {
          add(Primitive{Primitive::Point, call, i, i, i});
        } else {
          ok = false;
        }
      }
      break;
    case D3DPT_LINELIST:
      for (std::uint32_t i = first; i + 1 < end; i += 2) line(i, i + 1);
      break;
    case D3DPT_LINESTRIP:
      for (std::uint32_t i = first; i + 1 < end; ++i) line(i, i + 1);
      break;
    case D3DPT_TRIANGLELIST: ListPrimitives(v, first, end, stages, call, add, ok); break;
    case D3DPT_TRIANGLESTRIP:
      // Every second triangle is turned round so that all keep the first one's winding.
      for (std::uint32_t i = first; i + 2 < end; ++i) {
        if ((i - first) % 2 == 0) {
          triangle(i, i + 1, i + 2);
        } else {
          triangle(i + 1, i, i + 2);
        }
      }
      break;
    case D3DPT_TRIANGLEFAN:
      for (std::uint32_t i = first + 1; i + 1 < end; ++i) triangle(first, i, i + 1);
      break;
  }
  return ok;
}

void DrawPrimitive(const Call& call, Primitive primitive, const std::vector<Rasterizer::Vertex>& v,
                   const std::vector<D3DRECT>& rects, const PixelBox& clip, std::vector<std::uint32_t>& scratch);

// Whether a primitive gives every pixel of the target inside `box` (inclusive; found
// here) a value that does not depend on what the pixel held, so that whatever was drawn
// there before it need not be: a clear, or an upright rectangle that the standard path
// draws opaque or with the replace blend. `views` are the recording's texture levels.
bool PaintsOver(const Call& call, Primitive primitive, const std::vector<Rasterizer::Vertex>& v,
                const std::vector<D3DRECT>& rects, const IDirectDrawSurface7::TexelView* views, PixelBox& box);

// The pixels of the target that a primitive may change, or false when none.
bool Bounds(Primitive primitive, const std::vector<Rasterizer::Vertex>& v, const std::vector<D3DRECT>& rects,
            int width, int height, PixelBox& box);

// Decodes `count` vertices of the layout onto the end of `out`.
void DecodeVertices(const Rasterizer::Layout& layout, const Rasterizer::State& state, const void* data, DWORD count,
                    std::vector<Rasterizer::Vertex>& out);

// Loads the first and last word of each vertex a primitive is drawn from (a vertex may
// lie across two cache lines) and returns them or-ed together, so that the loads are kept.
inline std::uint32_t LoadVertices(Primitive primitive, const std::vector<Rasterizer::Vertex>& v) {
  if (primitive.kind == Primitive::ClearRect) return 0;
  auto load = [&v](std::uint32_t i) {
    std::uint32_t first, last;
    std::memcpy(&first, &v[i].x, sizeof first);
    std::memcpy(&last, &v[i].v[kTextureStageCount - 1], sizeof last);
    return first | last;
  };
  std::uint32_t words = load(primitive.a) | load(primitive.b) | load(primitive.c);
  if (primitive.kind == Primitive::RectPair || primitive.kind == Primitive::QuadPair) {
    words |= load(primitive.a + 1) | load(primitive.a + 2) | load(primitive.a + 5);
  }
  return words;
}

// Calls hold(surface, written) for the surfaces a recorded call writes and reads.
template <class HoldFn>
void HoldSurfaces(IDirectDrawSurface7& target, const Pipeline& pipeline, HoldFn&& hold) {
  hold(&target, true);
  for (int i = 0; i < pipeline.stages; ++i) {
    const StageInfo& s = pipeline.stage[i];
    if (s.texture == nullptr) continue;
    ForEachLevel(s.texture, s.mipFilter, [&hold](IDirectDrawSurface7* level) { hold(level, false); });
  }
}

// Whether a call would read the surface it draws into.
bool ReadsTarget(const Rasterizer::State& state, const IDirectDrawSurface7& target);

// A primitive's kind and vertices (those it draws from) or cleared rectangle, after its
// call's hash.
std::uint64_t HashPrimitive(std::uint64_t call, Primitive primitive, const std::vector<Rasterizer::Vertex>& v,
                            const std::vector<D3DRECT>& rects);

}  // namespace tarn::platform::video::raster
