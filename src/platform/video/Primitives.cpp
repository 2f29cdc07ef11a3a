#include "platform/video/Primitives.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "platform/video/Prefetch.h"
#include "platform/video/RecordingHash.h"
#include "platform/video/TriangleDrawer.h"

namespace tarn::platform::video::raster {
namespace {

std::uint32_t LerpColour(std::uint32_t a, std::uint32_t b, double t) {
  std::uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const double ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    out |= static_cast<std::uint32_t>(std::clamp(std::floor(ca + (cb - ca) * t + 0.5), 0.0, 255.0)) << shift;
  }
  return out;
}

// Shades one pixel of a line or point with the generic stage combiner.
void ShadeAt(const Pipeline& p, int x, int y, const Rasterizer::Vertex& a, const Rasterizer::Vertex& b, double t) {
  PixelInputs in;
  in.diffuse = LerpColour(a.diffuse, b.diffuse, t);
  in.specular = a.specular;
  for (int i = 0; i < p.stages; ++i) {
    if (p.stage[i].texture == nullptr) continue;
    const IDirectDrawSurface7::TexelView& view = p.views[p.stage[i].firstView];
    const Sampler sampler{view.texels, view.stride, view.width, view.height, view.alphaOr,
                          p.stage[i].addressU, p.stage[i].addressV};
    const double u = a.u[i] + (b.u[i] - a.u[i]) * t, v = a.v[i] + (b.v[i] - a.v[i]) * t;
    in.texel[i] = Sample(sampler, p.stage[i].magFilter >= D3DTFG_LINEAR, ToFixed(u * view.width - 0.5),
                         ToFixed(v * view.height - 0.5));
  }
  PutPixel(p, x, y, Combine(p, in));
}

// A line covers, along its major axis, the pixels from its start up to but not
// including its end; clipped to the band around the target first.
void DrawLine(const Pipeline& p, const PixelBox& clip, const Rasterizer::Vertex& a, const Rasterizer::Vertex& b) {
  double t0 = 0, t1 = 1;
  const double x0 = a.x, y0 = a.y, dx = b.x - a.x, dy = b.y - a.y;
  auto cut = [&](double q, double r) {  // keep where q * t <= r
    if (q == 0) return r >= 0;
    const double t = r / q;
    if (q < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    return t0 <= t1;
  };
  if (!cut(-dx, x0 + 1) || !cut(dx, p.width - x0) || !cut(-dy, y0 + 1) || !cut(dy, p.height - y0)) return;
  const bool xMajor = std::fabs(dx) >= std::fabs(dy);
  const double major0 = xMajor ? x0 : y0, majorD = xMajor ? dx : dy;
  if (majorD == 0) return;
  const double from = major0 + majorD * t0, to = major0 + majorD * t1;
  const double lo = std::min(from, to), hi = std::max(from, to);
  const bool forward = majorD > 0;
  const int first = static_cast<int>(forward ? std::ceil(lo) : std::floor(lo) + 1);
  const int last = static_cast<int>(forward ? std::ceil(hi) - 1 : std::floor(hi));
  for (int m = first; m <= last; ++m) {
    const double t = (m - major0) / majorD;
    const double minor = xMajor ? y0 + dy * t : x0 + dx * t;
    const int n = static_cast<int>(std::floor(minor + 0.5));
    const int x = xMajor ? m : n, y = xMajor ? n : m;
    if (clip.Contains(x, y)) ShadeAt(p, x, y, a, b, t);
  }
}

void DrawPoint(const Pipeline& p, const PixelBox& clip, const Rasterizer::Vertex& a) {
  const double fx = std::floor(a.x + 0.5), fy = std::floor(a.y + 0.5);
  if (fx >= clip.left && fx <= clip.right && fy >= clip.top && fy <= clip.bottom) {
    ShadeAt(p, static_cast<int>(fx), static_cast<int>(fy), a, a, 0);
  }
}

float ReadFloat(const std::uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

// The vertices were last read by the workers: their cache lines are asked for, to own,
// this many vertices ahead.
constexpr DWORD kVerticesAhead = 64;

#ifdef __SSE2__
// The layout the engine's renderer draws everything with: a transformed position, the
// diffuse and specular colours and one set of texture coordinates, 32 bytes a vertex. The
// second stage reads no coordinates or, as the renderer leaves it, those of the first.
bool IsSpriteLayout(const Rasterizer::Layout& layout, const int (&texOffset)[kTextureStageCount]) {
  static_assert(kTextureStageCount == 2 && sizeof(Rasterizer::Vertex) == 32, "x, y, colours, u[2], v[2]");
  return layout.stride == 32 && layout.diffuse == 16 && layout.specular == 20 && texOffset[0] == 24 &&
         (texOffset[1] < 0 || texOffset[1] == 24);
}

// Vertices of that layout, a 16-byte half at a time: x, y, z, rhw | diffuse, specular,
// u, v become x, y, diffuse, specular | u, u or 0, v, v or 0.
void DecodeSpriteVertices(const std::uint8_t* bytes, DWORD count, bool secondStage,
                          std::vector<Rasterizer::Vertex>& out) {
  const __m128 second = _mm_castsi128_ps(_mm_set1_epi32(secondStage ? -1 : 0));
  for (DWORD i = 0; i < count; ++i, bytes += 32) {
    if (i + kVerticesAhead < count) PrefetchToWrite(out.data() + out.size() + kVerticesAhead);
    const __m128 position = _mm_loadu_ps(reinterpret_cast<const float*>(bytes));
    const __m128 rest = _mm_loadu_ps(reinterpret_cast<const float*>(bytes + 16));
    auto* v = reinterpret_cast<float*>(&out.emplace_back());
    _mm_storeu_ps(v, _mm_shuffle_ps(position, rest, _MM_SHUFFLE(1, 0, 1, 0)));
    _mm_storeu_ps(v + 4, _mm_unpackhi_ps(rest, _mm_and_ps(rest, second)));
  }
}
#endif

void ClearBox(IDirectDrawSurface7& target, const D3DRECT& rect, DWORD colour, const PixelBox& clip) {
  const PixelFormat format = target.Format();
  const int bytes = BytesPerPixel(format);
  std::uint8_t encoded[4] = {};
  EncodePixel(format, colour, encoded);
  const int x1 = std::max(rect.x1, clip.left), y1 = std::max(rect.y1, clip.top);
  const int x2 = std::min(rect.x2, clip.right + 1), y2 = std::min(rect.y2, clip.bottom + 1);
  for (int y = y1; y < y2; ++y) {
    std::uint8_t* row = target.Row(static_cast<DWORD>(y));
    if (bytes == 4) {
      std::fill(reinterpret_cast<std::uint32_t*>(row) + x1, reinterpret_cast<std::uint32_t*>(row) + x2, colour);
    } else {
      for (int x = x1; x < x2; ++x) std::memcpy(row + x * 2, encoded, 2);
    }
  }
}

// The least and greatest x and y of four finite corners, each kept within [-4, most] and
// truncated to an integer; x in [0], y in [1].
void CornerRange(const Rasterizer::Vertex* const (&corners)[4], float mostX, float mostY, int (&low)[2],
                 int (&high)[2]) {
#ifdef __SSE2__
  auto position = [](const Rasterizer::Vertex* v) {
    return _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v->x)));
  };
  __m128 least = position(corners[0]), greatest = least;
  for (int i = 1; i < 4; ++i) {
    const __m128 p = position(corners[i]);
    least = _mm_min_ps(least, p);
    greatest = _mm_max_ps(greatest, p);
  }
  const __m128 lowest = _mm_set1_ps(-4.0f), highest = _mm_setr_ps(mostX, mostY, 0.0f, 0.0f);
  const __m128i lo = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(least, lowest), highest));
  const __m128i hi = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(greatest, lowest), highest));
  low[0] = _mm_cvtsi128_si32(lo);
  low[1] = _mm_cvtsi128_si32(_mm_shuffle_epi32(lo, 1));
  high[0] = _mm_cvtsi128_si32(hi);
  high[1] = _mm_cvtsi128_si32(_mm_shuffle_epi32(hi, 1));
#else
  float least[2] = {corners[0]->x, corners[0]->y}, greatest[2] = {least[0], least[1]};
  for (const Rasterizer::Vertex* corner : corners) {
    const float p[2] = {corner->x, corner->y};
    for (int k = 0; k < 2; ++k) {
      least[k] = std::min(least[k], p[k]);
      greatest[k] = std::max(greatest[k], p[k]);
    }
  }
  const float most[2] = {mostX, mostY};
  for (int k = 0; k < 2; ++k) {
    low[k] = static_cast<int>(std::clamp(least[k], -4.0f, most[k]));
    high[k] = static_cast<int>(std::clamp(greatest[k], -4.0f, most[k]));
  }
#endif
}

// Whether v[0..5] are the triangles (tl, tr, bl), (bl, tr, br) with one colour and texture
// coordinates on one plane, all finite (see PairKind). Every triangle pair of a frame is
// asked, so the vertices are compared half a vertex at a time: x, y, diffuse, specular
// and u[0], u[1], v[0], v[1].
bool SharesOnePlane(const Rasterizer::Vertex* v, int stages) {
  static_assert(sizeof(Rasterizer::Vertex) == 32 && kTextureStageCount == 2, "two halves of four lanes");
#ifdef __SSE2__
  auto half = [v](int vertex, int which) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(&v[vertex]) + which);
  };
  auto same = [&half](int a, int b) {
    return _mm_and_si128(_mm_cmpeq_epi8(half(a, 0), half(b, 0)), _mm_cmpeq_epi8(half(a, 1), half(b, 1)));
  };
  if (_mm_movemask_epi8(_mm_and_si128(same(3, 2), same(4, 1))) != 0xFFFF) return false;
  const __m128i tl = half(0, 0), tr = half(1, 0), bl = half(2, 0), br = half(5, 0);
  const __m128i diffuse = _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi32(tl, tr), _mm_cmpeq_epi32(tl, bl)),
                                        _mm_cmpeq_epi32(tl, br));
  if ((_mm_movemask_ps(_mm_castsi128_ps(diffuse)) & 0x4) == 0) return false;
  // The lanes of the stages' coordinates: u[0] and v[0], then u[1] and v[1].
  const int used = stages >= 2 ? 0xF : stages == 1 ? 0x5 : 0;
  auto coords = [&half](int vertex) { return _mm_castsi128_ps(half(vertex, 1)); };
  const __m128 planar = _mm_cmpeq_ps(coords(5), _mm_sub_ps(_mm_add_ps(coords(1), coords(2)), coords(0)));
  if ((_mm_movemask_ps(planar) & used) != used) return false;
  // A value is finite unless its exponent bits are all set.
  const __m128i exponent = _mm_set1_epi32(0x7F800000);
  auto infinite = [&exponent](__m128i values) {
    return _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(values, exponent), exponent)));
  };
  for (const int corner : {0, 1, 2, 5}) {
    if ((infinite(half(corner, 0)) & 0x3) != 0 || (infinite(half(corner, 1)) & used) != 0) return false;
  }
  return true;
#else
  const Rasterizer::Vertex &tl = v[0], &tr = v[1], &bl = v[2], &br = v[5];
  if (std::memcmp(&v[3], &bl, sizeof bl) != 0 || std::memcmp(&v[4], &tr, sizeof tr) != 0) return false;
  if (tl.diffuse != tr.diffuse || tl.diffuse != bl.diffuse || tl.diffuse != br.diffuse) return false;
  for (int i = 0; i < stages; ++i) {
    if (br.u[i] != tr.u[i] + bl.u[i] - tl.u[i] || br.v[i] != tr.v[i] + bl.v[i] - tl.v[i]) return false;
  }
  return Finite(tl, stages) && Finite(tr, stages) && Finite(bl, stages) && Finite(br, stages);
#endif
}

}  // namespace

Primitive::Kind PairKind(const Rasterizer::Vertex* v, int stages) {
  const Rasterizer::Vertex &tl = v[0], &tr = v[1], &bl = v[2], &br = v[5];
  if (!SharesOnePlane(v, stages)) return Primitive::Triangle;
  if (tl.y == tr.y && bl.y == br.y && tl.x == bl.x && tr.x == br.x) return Primitive::RectPair;
  const bool parallelogram =
      std::fabs(br.x - (tr.x + bl.x - tl.x)) <= kQuadSlack && std::fabs(br.y - (tr.y + bl.y - tl.y)) <= kQuadSlack;
  return parallelogram ? Primitive::QuadPair : Primitive::Triangle;
}

void DrawPrimitive(const Call& call, Primitive primitive, const std::vector<Rasterizer::Vertex>& v,
                   const std::vector<D3DRECT>& rects, const PixelBox& clip, std::vector<std::uint32_t>& scratch) {
  const Pipeline& p = call.pipeline;
  switch (primitive.kind) {
    case Primitive::Triangle:
      TriangleDrawer(p, scratch, clip).Draw(v[primitive.a], v[primitive.b], v[primitive.c]);
      break;
    case Primitive::RectPair: TriangleDrawer(p, scratch, clip).DrawRect(&v[primitive.a]); break;
    case Primitive::QuadPair: TriangleDrawer(p, scratch, clip).DrawQuad(&v[primitive.a]); break;
    case Primitive::Line: DrawLine(p, clip, v[primitive.a], v[primitive.b]); break;
    case Primitive::Point: DrawPoint(p, clip, v[primitive.a]); break;
    case Primitive::ClearRect: ClearBox(*p.target, rects[primitive.a], call.colour, clip); break;
  }
}

bool PaintsOver(const Call& call, Primitive primitive, const std::vector<Rasterizer::Vertex>& v,
                const std::vector<D3DRECT>& rects, const IDirectDrawSurface7::TexelView* views, PixelBox& box) {
  const Pipeline& p = call.pipeline;
  if (primitive.kind == Primitive::ClearRect) {
    const D3DRECT& r = rects[primitive.a];
    box = {r.x1, r.y1, r.x2 - 1, r.y2 - 1};
    return box.left <= box.right && box.top <= box.bottom;
  }
  if (primitive.kind != Primitive::RectPair || !p.standard) return false;
  const Rasterizer::Vertex* corners = &v[primitive.a];
  if (p.blend == BlendMode::Normal) {
    // Drawn with the replace blend when opaque, as DrawStandard decides; the pair has one colour.
    if (((corners[0].diffuse | p.diffOr) >> 24) != 0xFF) return false;
    if (p.useTexture) {
      const StageInfo& stage = p.stage[0];
      if (stage.levels == 0) return false;
      for (int level = 0; level < stage.levels; ++level) {
        const IDirectDrawSurface7::TexelView& view = views[stage.firstView + level];
        if (!view.opaque && ((view.alphaOr | p.texOr) >> 24) != 0xFF) return false;
      }
    }
  } else if (p.blend != BlendMode::Replace) {
    return false;
  }
  std::vector<std::uint32_t> unused;
  return TriangleDrawer(p, unused, PixelBox{0, 0, p.width - 1, p.height - 1}).RectPixels(corners, box);
}

bool Bounds(Primitive primitive, const std::vector<Rasterizer::Vertex>& v,
                   const std::vector<D3DRECT>& rects, int width, int height, PixelBox& box) {
  std::int64_t left, top, right, bottom;
  if (primitive.kind == Primitive::ClearRect) {
    const D3DRECT& r = rects[primitive.a];
    left = r.x1;
    top = r.y1;
    right = std::int64_t{r.x2} - 1;
    bottom = std::int64_t{r.y2} - 1;
  } else {
    // Corners tl and br, and for a quadrilateral tr and bl; a triangle's three, a line's two
    // and a point's one.
    const bool pair = primitive.kind == Primitive::RectPair || primitive.kind == Primitive::QuadPair;
    const Rasterizer::Vertex* const corners[4] = {&v[primitive.a], &v[pair ? primitive.a + 1 : primitive.b],
                                                  &v[pair ? primitive.a + 2 : primitive.c],
                                                  &v[pair ? primitive.a + 5 : primitive.c]};
    // Pixel centres within reach of the shape, with a pixel's margin for the rounding of
    // lines and points: a pixel more each way for truncating rather than rounding down
    // and up (a tile more that the shape misses draws nothing).
    int low[2], high[2];
    CornerRange(corners, static_cast<float>(width) + 4.0f, static_cast<float>(height) + 4.0f, low, high);
    left = low[0] - 2;
    top = low[1] - 2;
    right = high[0] + 2;
    bottom = high[1] + 2;
  }
  box.left = static_cast<int>(std::clamp<std::int64_t>(left, 0, width));
  box.top = static_cast<int>(std::clamp<std::int64_t>(top, 0, height));
  box.right = static_cast<int>(std::clamp<std::int64_t>(right, -1, width - 1));
  box.bottom = static_cast<int>(std::clamp<std::int64_t>(bottom, -1, height - 1));
  return box.left <= box.right && box.top <= box.bottom;
}

void DecodeVertices(const Rasterizer::Layout& layout, const Rasterizer::State& state, const void* data, DWORD count,
                    std::vector<Rasterizer::Vertex>& out) {
  int texOffset[kTextureStageCount];
  for (DWORD s = 0; s < kTextureStageCount; ++s) {
    const int set = static_cast<int>(state.stageStates[s][D3DTSS_TEXCOORDINDEX] & 0xFFFF);
    texOffset[s] = set < layout.texCount ? layout.tex[set] : -1;
  }
  // Each vertex is written once, whole: growing the vector by `count` first would clear
  // them all before.
  if (out.capacity() < out.size() + count) out.reserve(std::max(out.size() + count, 2 * out.capacity()));
  const auto* bytes = static_cast<const std::uint8_t*>(data);
#ifdef __SSE2__
  if (IsSpriteLayout(layout, texOffset)) {
    DecodeSpriteVertices(bytes, count, texOffset[1] >= 0, out);
    return;
  }
#endif
  for (DWORD i = 0; i < count; ++i) {
    if (i + kVerticesAhead < count) PrefetchToWrite(out.data() + out.size() + kVerticesAhead);
    const std::uint8_t* at = bytes + static_cast<std::size_t>(i) * layout.stride;
    Rasterizer::Vertex& v = out.emplace_back();
    v.x = ReadFloat(at);
    v.y = ReadFloat(at + 4);
    v.diffuse = 0xFFFFFFFF;
    v.specular = 0;
    if (layout.diffuse >= 0) std::memcpy(&v.diffuse, at + layout.diffuse, 4);
    if (layout.specular >= 0) std::memcpy(&v.specular, at + layout.specular, 4);
    for (DWORD s = 0; s < kTextureStageCount; ++s) {
      v.u[s] = v.v[s] = 0;
      if (texOffset[s] >= 0) {
        v.u[s] = ReadFloat(at + texOffset[s]);
        v.v[s] = ReadFloat(at + texOffset[s] + 4);
      }
    }
  }
}

bool ReadsTarget(const Rasterizer::State& state, const IDirectDrawSurface7& target) {
  for (DWORD i = 0; i < kTextureStageCount; ++i) {
    IDirectDrawSurface7* texture = state.textures[i];
    if (texture == nullptr) continue;
    bool reads = false;
    ForEachLevel(texture, state.stageStates[i][D3DTSS_MIPFILTER],
                 [&](IDirectDrawSurface7* level) { reads = reads || level == &target; });
    if (reads) return true;
  }
  return false;
}

std::uint64_t HashPrimitive(std::uint64_t call, Primitive primitive, const std::vector<Rasterizer::Vertex>& v,
                            const std::vector<D3DRECT>& rects) {
  std::uint64_t h = Mix(call, primitive.kind);
  switch (primitive.kind) {
    case Primitive::RectPair: {
      // The fourth corner of an upright rectangle follows from the other three (see
      // PairKind), and drawing reads those alone.
      const Rasterizer::Vertex* const corners[3] = {&v[primitive.a], &v[primitive.a + 1], &v[primitive.a + 2]};
      h = MixInLanes(h, corners);
      break;
    }
    case Primitive::QuadPair: {
      const Rasterizer::Vertex* const corners[4] = {&v[primitive.a], &v[primitive.a + 1], &v[primitive.a + 2],
                                                    &v[primitive.a + 5]};
      h = MixInLanes(h, corners);
      break;
    }
    case Primitive::ClearRect: h = MixBytes(h, rects[primitive.a]); break;
    default: {
      const Rasterizer::Vertex* const corners[3] = {&v[primitive.a], &v[primitive.b], &v[primitive.c]};
      h = MixInLanes(h, corners);
      break;
    }
  }
  return h;
}

}  // namespace tarn::platform::video::raster
