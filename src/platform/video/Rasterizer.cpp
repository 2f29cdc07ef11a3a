#include "platform/video/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

#include "misc/NumberCast.h"
#include "platform/video/Coverage.h"
#include "platform/video/DisplayState.h"
#include "platform/video/IDirectDrawSurface7.h"
#include "platform/video/PixelCodec.h"
#include "platform/video/Presenter.h"
#include "platform/video/RecordingHash.h"
#include "platform/video/RenderPool.h"
#include "platform/video/SpanFill.h"

namespace tarn::platform::video {
namespace {

using misc::NumberCast;
using namespace raster;

using TexelView = IDirectDrawSurface7::TexelView;

// Texel coordinates and colours are stepped in 16.16 fixed point.
constexpr double kFixScale = 65536.0;

// Tiles of 128 x 128 pixels: small enough to share a frame's work out evenly, large
// enough that few small triangles are set up twice.
constexpr int kTileShift = 7;

// The pixels a tile may change, inclusive.
struct PixelBox {
  int left, top, right, bottom;
  bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

// ---- Pipeline state of one draw call ----

struct StageInfo {
  DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
  IDirectDrawSurface7* texture;
  DWORD addressU, addressV, magFilter, minFilter, mipFilter;
  int firstView;  // the texture's levels among the pipeline's views, read once per call
  int levels;
};

struct Pipeline {
  StageInfo stage[kTextureStageCount];
  int stages = 0;           // stages that take part (before the first disabled one)
  bool standard = false;    // stage 0 alone, texture times diffuse in some form
  bool useTexture = false;  // standard: samples the stage 0 texture
  std::uint32_t texOr = 0;  // standard: channels where the texture counts as white
  std::uint32_t diffOr = 0; // standard: channels where the diffuse counts as white
  BlendMode blend = BlendMode::Replace;
  DWORD srcBlend = D3DBLEND_ONE, destBlend = D3DBLEND_ZERO;
  std::uint32_t tfactor = 0xFFFFFFFF;
  DWORD cull = D3DCULL_NONE;
  IDirectDrawSurface7* target = nullptr;
  PixelFormat targetFormat = PixelFormat::X8R8G8B8;
  int width = 0, height = 0;
  const TexelView* views = nullptr;  // set when the call is drawn
};

bool Mipmapped(DWORD mipFilter) { return mipFilter == D3DTFP_POINT || mipFilter == D3DTFP_LINEAR; }

// Calls fn(level) for the texture's top level and, when a mip filter is on, for the
// levels of its chain below (as many as a triangle may pick).
template <class Fn>
void ForEachLevel(IDirectDrawSurface7* texture, DWORD mipFilter, Fn&& fn) {
  fn(texture);
  if (!Mipmapped(mipFilter)) return;
  IDirectDrawSurface7* level = texture;
  for (int i = 0; i < 16 && level->Attached() != nullptr && (level->Attached()->Caps() & DDSCAPS_MIPMAP) != 0; ++i) {
    level = level->Attached();
    fn(level);
  }
}

constexpr int kUseTex = 1, kUseDiff = 2, kOther = -1;

// Which of texture and diffuse one operation of stage 0 combines, or kOther.
int ClassifyOperation(DWORD op, DWORD arg1, DWORD arg2, bool hasTexture) {
  auto arg = [hasTexture](DWORD a) {
    switch (a) {
      case D3DTA_TEXTURE: return hasTexture ? kUseTex : 0;
      case D3DTA_DIFFUSE:
      case D3DTA_CURRENT: return kUseDiff;
      default: return kOther;
    }
  };
  switch (op) {
    case D3DTOP_DISABLE: return kUseDiff;
    case D3DTOP_SELECTARG1: return arg(arg1);
    case D3DTOP_SELECTARG2: return arg(arg2);
    case D3DTOP_MODULATE: {
      const int a = arg(arg1), b = arg(arg2);
      if (a == kOther || b == kOther || (a & b) != 0) return kOther;
      return a | b;
    }
    default: return kOther;
  }
}

BlendMode ClassifyBlend(const DWORD* rs) {
  if (rs[D3DRENDERSTATE_ALPHABLENDENABLE] == 0) return BlendMode::Replace;
  const DWORD src = rs[D3DRENDERSTATE_SRCBLEND], dst = rs[D3DRENDERSTATE_DESTBLEND];
  if (src == D3DBLEND_SRCALPHA && dst == D3DBLEND_INVSRCALPHA) return BlendMode::Normal;
  if (src == D3DBLEND_SRCALPHA && dst == D3DBLEND_ONE) return BlendMode::Additive;
  if (src == D3DBLEND_ONE && dst == D3DBLEND_ZERO) return BlendMode::Replace;
  return BlendMode::Generic;
}

// The pipeline of a call; the views of its textures' levels are appended to `views`.
Pipeline MakePipeline(IDirectDrawSurface7& target, const Rasterizer::State& state, std::vector<TexelView>& views) {
  Pipeline p;
  p.target = &target;
  p.targetFormat = target.Format();
  p.width = static_cast<int>(target.Width());
  p.height = static_cast<int>(target.Height());
  const DWORD* rs = state.renderStates;
  p.blend = ClassifyBlend(rs);
  p.srcBlend = rs[D3DRENDERSTATE_SRCBLEND];
  p.destBlend = rs[D3DRENDERSTATE_DESTBLEND];
  p.tfactor = rs[D3DRENDERSTATE_TEXTUREFACTOR];
  p.cull = rs[D3DRENDERSTATE_CULLMODE];
  for (DWORD i = 0; i < kTextureStageCount; ++i) {
    const DWORD* ts = state.stageStates[i];
    StageInfo& s = p.stage[i];
    s = {ts[D3DTSS_COLOROP], ts[D3DTSS_COLORARG1], ts[D3DTSS_COLORARG2], ts[D3DTSS_ALPHAOP],
         ts[D3DTSS_ALPHAARG1], ts[D3DTSS_ALPHAARG2], state.textures[i], ts[D3DTSS_ADDRESSU],
         ts[D3DTSS_ADDRESSV], ts[D3DTSS_MAGFILTER], ts[D3DTSS_MINFILTER], ts[D3DTSS_MIPFILTER],
         static_cast<int>(views.size()), 0};
    if (s.texture != nullptr) {
      ForEachLevel(s.texture, s.mipFilter, [&](IDirectDrawSurface7* level) { views.push_back(level->View()); });
      s.levels = static_cast<int>(views.size()) - s.firstView;
    }
  }
  while (p.stages < static_cast<int>(kTextureStageCount) && p.stage[p.stages].colorOp != D3DTOP_DISABLE) ++p.stages;
  if (p.stages <= 1) {
    const StageInfo& s = p.stage[0];
    const bool hasTexture = s.texture != nullptr;
    int colour = kUseDiff, alpha = kUseDiff;
    if (p.stages == 1) {
      colour = ClassifyOperation(s.colorOp, s.colorArg1, s.colorArg2, hasTexture);
      alpha = ClassifyOperation(s.alphaOp, s.alphaArg1, s.alphaArg2, hasTexture);
    }
    if (colour != kOther && alpha != kOther) {
      p.standard = true;
      p.useTexture = ((colour | alpha) & kUseTex) != 0;
      p.texOr = ((colour & kUseTex) != 0 ? 0 : 0x00FFFFFFu) | ((alpha & kUseTex) != 0 ? 0 : 0xFF000000u);
      p.diffOr = ((colour & kUseDiff) != 0 ? 0 : 0x00FFFFFFu) | ((alpha & kUseDiff) != 0 ? 0 : 0xFF000000u);
    }
  }
  return p;
}

// ---- Generic stage combining, for whatever the standard path does not cover ----

struct PixelInputs {
  std::uint32_t diffuse = 0xFFFFFFFF;
  std::uint32_t specular = 0;
  std::uint32_t texel[kTextureStageCount] = {0xFFFFFFFF, 0xFFFFFFFF};
};

std::uint32_t Argument(DWORD arg, const PixelInputs& in, std::uint32_t current, std::uint32_t texel,
                       std::uint32_t tfactor) {
  std::uint32_t v;
  switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: v = in.diffuse; break;
    case D3DTA_CURRENT: v = current; break;
    case D3DTA_TEXTURE: v = texel; break;
    case D3DTA_TFACTOR: v = tfactor; break;
    case D3DTA_SPECULAR: v = in.specular; break;
    default: v = current; break;
  }
  if ((arg & D3DTA_COMPLEMENT) != 0) v = ~v;
  if ((arg & D3DTA_ALPHAREPLICATE) != 0) v = Replicate(v >> 24);
  return v;
}

std::uint32_t Operate(DWORD op, std::uint32_t a, std::uint32_t b) {
  switch (op) {
    case D3DTOP_SELECTARG1: return a;
    case D3DTOP_SELECTARG2: return b;
    case 5: {  // modulate, doubled
      const std::uint32_t m = Modulate(a, b);
      return AddSaturate(m, m);
    }
    case 6: {  // modulate, four times
      std::uint32_t m = Modulate(a, b);
      m = AddSaturate(m, m);
      return AddSaturate(m, m);
    }
    case D3DTOP_ADD: return AddSaturate(a, b);
    default: return Modulate(a, b);
  }
}

std::uint32_t Combine(const Pipeline& p, const PixelInputs& in) {
  std::uint32_t current = in.diffuse;
  for (int i = 0; i < p.stages; ++i) {
    const StageInfo& s = p.stage[i];
    const std::uint32_t texel = in.texel[i];
    const std::uint32_t colour = Operate(s.colorOp, Argument(s.colorArg1, in, current, texel, p.tfactor),
                                         Argument(s.colorArg2, in, current, texel, p.tfactor));
    std::uint32_t alpha = current;
    if (s.alphaOp != D3DTOP_DISABLE) {
      alpha = Operate(s.alphaOp, Argument(s.alphaArg1, in, current, texel, p.tfactor),
                      Argument(s.alphaArg2, in, current, texel, p.tfactor));
    }
    current = (colour & 0x00FFFFFF) | (alpha & 0xFF000000);
  }
  return current;
}

std::uint32_t BlendPixel(const Pipeline& p, std::uint32_t src, std::uint32_t dst) {
  switch (p.blend) {
    case BlendMode::Replace: return src;
    case BlendMode::Normal: return BlendNormal(src, dst);
    case BlendMode::Additive: return BlendAdditive(src, dst);
    case BlendMode::Generic: break;
  }
  return BlendGeneric(src, dst, p.srcBlend, p.destBlend);
}

void PutPixel(const Pipeline& p, int x, int y, std::uint32_t src) {
  std::uint8_t* at = p.target->Row(static_cast<DWORD>(y)) + x * BytesPerPixel(p.targetFormat);
  EncodePixel(p.targetFormat, BlendPixel(p, src, DecodePixel(p.targetFormat, at)), at);
}

// ---- Attribute planes over a triangle ----

struct Plane {
  double base = 0, dx = 0, dy = 0;
};

struct Triangle {
  double x[3], y[3];
  double det;  // twice the signed area

  Plane Make(double a0, double a1, double a2) const {
    const double ex1 = x[1] - x[0], ey1 = y[1] - y[0], ex2 = x[2] - x[0], ey2 = y[2] - y[0];
    Plane plane;
    plane.base = a0;
    plane.dx = ((a1 - a0) * ey2 - (a2 - a0) * ey1) / det;
    plane.dy = ((a2 - a0) * ex1 - (a1 - a0) * ex2) / det;
    return plane;
  }
  double At(const Plane& plane, double px, double py) const {
    return plane.base + plane.dx * (px - x[0]) + plane.dy * (py - y[0]);
  }
};

inline std::int64_t ToFixed(double v) { return NumberCast<std::int64_t>(std::floor(v * kFixScale + 0.5)); }

// A plane in integer fixed point about an origin near the visible part of its triangle,
// so spans start without floating point: 24 fractional bits inside, 16.16 outside.
struct FixedPlane {
  std::int64_t base = 0, dx = 0, dy = 0;
  int xo = 0, yo = 0;

  static FixedPlane Make(const Triangle& tri, const Plane& plane, int xo, int yo) {
    // Limits keep every product within 64 bits; texel coordinates beyond 2^30 mean nothing.
    auto fix = [](double v, double limit) {
      return NumberCast<std::int64_t>(std::floor(std::clamp(v, -limit, limit) * 16777216.0 + 0.5));
    };
    FixedPlane f;
    f.base = fix(tri.At(plane, xo, yo), 1073741824.0);
    f.dx = fix(plane.dx, 1048576.0);
    f.dy = fix(plane.dy, 1048576.0);
    f.xo = xo;
    f.yo = yo;
    return f;
  }
  std::int64_t At(int x, int y) const { return (base + dx * (x - xo) + dy * (y - yo) + 128) >> 8; }
  std::int64_t Step() const { return (dx + 128) >> 8; }
};

// A texture of one stage as one triangle samples it: the mip level and filter chosen
// for the whole triangle, and the texel-space coordinate planes.
struct TextureSetup {
  Sampler sampler;
  bool linear = false;
  bool opaque = false;
  Plane s, t;
};

TextureSetup SetUpTexture(const Pipeline& p, const StageInfo& stage, const Triangle& tri,
                          const Rasterizer::Vertex* v[3], int index) {
  TextureSetup setup;
  const TexelView* levels = p.views + stage.firstView;
  const bool mipmapped = Mipmapped(stage.mipFilter);
  double lod = 0;
  int level = 0;
  if (mipmapped || stage.minFilter != stage.magFilter) {
    // Texels per pixel over the triangle: the level of detail.
    const double w0 = levels[0].width, h0 = levels[0].height;
    const double du1 = (v[1]->u[index] - v[0]->u[index]) * w0, dv1 = (v[1]->v[index] - v[0]->v[index]) * h0;
    const double du2 = (v[2]->u[index] - v[0]->u[index]) * w0, dv2 = (v[2]->v[index] - v[0]->v[index]) * h0;
    const double ratio = std::fabs(du1 * dv2 - du2 * dv1) / std::fabs(tri.det);
    lod = ratio > 0 ? 0.5 * std::log2(ratio) : 0.0;
  }
  if (mipmapped) {
    // The nearest level for the triangle as a whole.
    const int wanted = lod > 0 ? static_cast<int>(std::min(std::floor(lod + 0.5), 16.0)) : 0;
    level = std::min(wanted, stage.levels - 1);
  }
  setup.linear = (lod > 0 ? stage.minFilter : stage.magFilter) >= D3DTFG_LINEAR;
  const TexelView& view = levels[level];
  setup.sampler = {view.texels, view.stride, view.width, view.height, view.alphaOr, stage.addressU, stage.addressV};
  setup.opaque = view.opaque;
  const double w = view.width, h = view.height;
  // Texel k's centre lies at (k + 0.5) / size.
  setup.s = tri.Make(v[0]->u[index] * w - 0.5, v[1]->u[index] * w - 0.5, v[2]->u[index] * w - 0.5);
  setup.t = tri.Make(v[0]->v[index] * h - 0.5, v[1]->v[index] * h - 0.5, v[2]->v[index] * h - 0.5);
  return setup;
}



bool Finite(const Rasterizer::Vertex& v, int stages) {
  if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
  for (int i = 0; i < stages; ++i) {
    if (!std::isfinite(v.u[i]) || !std::isfinite(v.v[i])) return false;
  }
  return true;
}

std::uint32_t PackColour(const std::int64_t c[4]) {
  auto channel = [](std::int64_t v) {
    v >>= 16;
    return static_cast<std::uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
  };
  return channel(c[0]) << 24 | channel(c[1]) << 16 | channel(c[2]) << 8 | channel(c[3]);
}

// Draws triangles of one call into the pixels of `clip`. A span cut by the clip starts
// from the values of its first pixel inside the target, stepped along, so the pixels
// are the same whatever the clip.
class TriangleDrawer {
 public:
  TriangleDrawer(const Pipeline& p, std::vector<std::uint32_t>& scratch, const PixelBox& clip)
      : p_(p), scratch_(scratch), clip_(clip) {}

  // False when the triangle has a non-finite value.
  bool Draw(const Rasterizer::Vertex& a, const Rasterizer::Vertex& b, const Rasterizer::Vertex& c) {
    const Rasterizer::Vertex* v[3] = {&a, &b, &c};
    const int stages = std::max(p_.stages, 1);
    if (!Finite(a, stages) || !Finite(b, stages) || !Finite(c, stages)) return false;
    const Triangle tri = TriangleOf(v);
    if (tri.det == 0 || !std::isfinite(tri.det) || Culled(tri.det)) return true;
    Shade(tri, v);
    return true;
  }

  // Draws such a pair as one rectangle: the two triangles cover exactly the pixels whose
  // centres lie in the half-open rectangle, so one set-up and whole rows do.
  void DrawRect(const Rasterizer::Vertex* v) {
    const Rasterizer::Vertex* corners[3] = {&v[0], &v[1], &v[2]};
    const Triangle tri = TriangleOf(corners);
    if (tri.det == 0 || !std::isfinite(tri.det) || Culled(tri.det)) return;
    auto snap = [](double value, int size) {
      return NumberCast<std::int64_t>(std::floor(std::clamp(value, -2.0, size + 2.0) * kSubScale + 0.5));
    };
    const std::int64_t x0 = snap(tri.x[0], p_.width), x1 = snap(tri.x[1], p_.width);
    const std::int64_t y0 = snap(tri.y[0], p_.height), y1 = snap(tri.y[2], p_.height);
    const std::int64_t S = 1 << kSubBits;
    rect_.left = std::max<std::int64_t>(CeilDiv(std::min(x0, x1), S), 0);
    rect_.right = std::min<std::int64_t>(CeilDiv(std::max(x0, x1), S) - 1, p_.width - 1);
    rect_.top = std::max<std::int64_t>(CeilDiv(std::min(y0, y1), S), 0);
    rect_.bottom = std::min<std::int64_t>(CeilDiv(std::max(y0, y1), S) - 1, p_.height - 1);
    if (rect_.left > rect_.right || rect_.top > rect_.bottom) return;
    rect_.active = true;
    Shade(tri, corners);
    rect_.active = false;
  }

  // Draws such a pair as one quadrilateral: its pixels are those of the two triangles,
  // so one set-up and whole rows do. One reaching outside the band round the target,
  // or not convex, is drawn as its two triangles.
  void DrawQuad(const Rasterizer::Vertex* v) {
    const Rasterizer::Vertex* corners[3] = {&v[0], &v[1], &v[2]};
    const Triangle tri = TriangleOf(corners);
    const double qx[4] = {v[0].x, v[1].x, v[5].x, v[2].x}, qy[4] = {v[0].y, v[1].y, v[5].y, v[2].y};
    if (!InsideBand(qx, qy) || !Convex(qx, qy)) {
      Draw(v[0], v[1], v[2]);
      Draw(v[3], v[4], v[5]);
      return;
    }
    if (Culled(tri.det)) return;
    std::copy(qx, qx + 4, quad_.x);
    std::copy(qy, qy + 4, quad_.y);
    quad_.active = true;
    Shade(tri, corners);
    quad_.active = false;
  }

 private:
  // The triangle of three corners, with twice its signed area.
  static Triangle TriangleOf(const Rasterizer::Vertex* const corners[3]) {
    Triangle tri;
    for (int i = 0; i < 3; ++i) {
      tri.x[i] = corners[i]->x;
      tri.y[i] = corners[i]->y;
    }
    tri.det = (tri.x[1] - tri.x[0]) * (tri.y[2] - tri.y[0]) - (tri.x[2] - tri.x[0]) * (tri.y[1] - tri.y[0]);
    return tri;
  }

  // Whether the cull mode drops a triangle: on screen (y down) a positive determinant
  // runs clockwise.
  bool Culled(double det) const {
    return (p_.cull == D3DCULL_CW && det > 0) || (p_.cull == D3DCULL_CCW && det < 0);
  }

  void Shade(const Triangle& tri, const Rasterizer::Vertex* v[3]) {
    if (p_.standard) {
      DrawStandard(tri, v);
    } else {
      DrawGeneric(tri, v);
    }
  }

  void SetUpColour(const Triangle& tri, const Rasterizer::Vertex* v[3], std::uint32_t orMask) {
    const std::uint32_t d0 = v[0]->diffuse | orMask, d1 = v[1]->diffuse | orMask, d2 = v[2]->diffuse | orMask;
    gouraud_ = d0 != d1 || d0 != d2;
    flat_ = d0;
    opaqueDiffuse_ = (d0 >> 24) == 0xFF && (d1 >> 24) == 0xFF && (d2 >> 24) == 0xFF;
    if (gouraud_) {
      for (int k = 0; k < 4; ++k) {
        const int shift = 24 - 8 * k;
        colour_[k] = tri.Make((d0 >> shift) & 0xFF, (d1 >> shift) & 0xFF, (d2 >> shift) & 0xFF);
      }
    }
  }

  // The origin of the fixed-point planes: the triangle's top-left, kept near the target.
  void SetOrigin(const Triangle& tri) {
    const double minX = std::min({tri.x[0], tri.x[1], tri.x[2]}), minY = std::min({tri.y[0], tri.y[1], tri.y[2]});
    xo_ = static_cast<int>(std::clamp(std::floor(minX), -1.0, static_cast<double>(p_.width)));
    yo_ = static_cast<int>(std::clamp(std::floor(minY), -1.0, static_cast<double>(p_.height)));
    if (gouraud_) {
      for (int k = 0; k < 4; ++k) fixedColour_[k] = FixedPlane::Make(tri, colour_[k], xo_, yo_);
    }
  }

  void StartColour(int x, int y, std::int64_t c[4], std::int64_t dc[4]) const {
    for (int k = 0; k < 4; ++k) {
      c[k] = fixedColour_[k].At(x, y);
      dc[k] = fixedColour_[k].Step();
    }
  }

  // The rows of a 16-bit target are blended in 32-bit words and written back.
  std::uint32_t* SpanTarget(int y, int x0, int count) {
    std::uint8_t* row = p_.target->Row(static_cast<DWORD>(y));
    if (BytesPerPixel(p_.targetFormat) == 4) return reinterpret_cast<std::uint32_t*>(row) + x0;
    if (scratch_.size() < static_cast<std::size_t>(count)) scratch_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) scratch_[i] = DecodePixel(p_.targetFormat, row + (x0 + i) * 2);
    return scratch_.data();
  }

  void FinishSpan(int y, int x0, int count) {
    if (BytesPerPixel(p_.targetFormat) == 4) return;
    std::uint8_t* row = p_.target->Row(static_cast<DWORD>(y));
    for (int i = 0; i < count; ++i) EncodePixel(p_.targetFormat, scratch_[i], row + (x0 + i) * 2);
  }

  void DrawStandard(const Triangle& tri, const Rasterizer::Vertex* v[3]) {
    SetUpColour(tri, v, p_.diffOr);
    SetOrigin(tri);
    TexMode texMode = TexMode::None;
    TextureSetup tex;
    Span span;
    bool opaque = opaqueDiffuse_;
    if (p_.useTexture) {
      tex = SetUpTexture(p_, p_.stage[0], tri, v, 0);
      texMode = tex.linear ? TexMode::Bilinear : TexMode::Point;
      span.tex = tex.sampler;
      span.tex.orMask |= p_.texOr;
      opaque = opaque && (tex.opaque || (span.tex.orMask >> 24) == 0xFF);
    }
    const ColorMode colorMode = gouraud_ ? ColorMode::Gouraud
                                : flat_ == 0xFFFFFFFF ? ColorMode::White
                                                      : ColorMode::Flat;
    BlendMode blend = p_.blend;
    if (blend == BlendMode::Normal && opaque) blend = BlendMode::Replace;
    const SpanFunction fill = PickSpan(texMode, colorMode, blend);
    span.flat = flat_;
    span.srcBlend = p_.srcBlend;
    span.destBlend = p_.destBlend;
    FixedPlane fs, ft;
    if (texMode != TexMode::None) {
      fs = FixedPlane::Make(tri, tex.s, xo_, yo_);
      ft = FixedPlane::Make(tri, tex.t, xo_, yo_);
      span.ds = fs.Step();
      span.dt = ft.Step();
    }
    if (texMode != TexMode::None && colorMode != ColorMode::Gouraud && CopiesTexels(fs, ft, span, colorMode, blend)) {
      return;
    }
    if (texMode == TexMode::Bilinear && ScalesRect(fs, ft, span, colorMode, blend)) return;
    if (texMode == TexMode::Bilinear && colorMode != ColorMode::Gouraud && BytesPerPixel(p_.targetFormat) == 4 &&
        CoordinatesFit(tri, fs, ft)) {
      if (const RowsFunction rows = PickClampedRows(colorMode, blend, span.tex)) {
        FillRows(tri, fs, ft, span, rows);
        return;
      }
    }
    ForEachSpan(tri, [&](int y, int x0, int from, int to) {
      const std::int64_t skip = from - x0;
      span.count = to - from + 1;
      span.dst = SpanTarget(y, from, span.count);
      if (texMode != TexMode::None) {
        span.s = fs.At(x0, y) + skip * span.ds;
        span.t = ft.At(x0, y) + skip * span.dt;
      }
      if (colorMode == ColorMode::Gouraud) {
        std::int64_t c[4], dc[4];
        StartColour(x0, y, c, dc);
        for (int k = 0; k < 4; ++k) {
          const std::int64_t step = std::clamp<std::int64_t>(dc[k], -(1 << 24), 1 << 24);
          // The loop steps in 32 bits: wrapping here gives what stepping from x0 would.
          span.c[k] = static_cast<std::int32_t>(
              static_cast<std::uint32_t>(std::clamp<std::int64_t>(c[k], -(1 << 30), 1 << 30) + skip * step));
          span.dc[k] = static_cast<std::int32_t>(step);
        }
      }
      fill(span);
      FinishSpan(y, from, span.count);
    });
  }

  // Draws a rectangle whose pixels sample texel centres 1:1, every texel inside the
  // texture, onto a 32-bit target as rows of texels copied and blended; false (nothing
  // drawn) for any other.
  bool CopiesTexels(const FixedPlane& fs, const FixedPlane& ft, const Span& span, ColorMode colorMode, BlendMode blend) {
    constexpr std::int64_t kOne = std::int64_t{1} << 24;  // a texel in the planes' fixed point
    if (!rect_.active || blend == BlendMode::Generic || BytesPerPixel(p_.targetFormat) != 4 || fs.dx != kOne ||
        fs.dy != 0 || ft.dx != 0 || ft.dy != kOne) {
      return false;
    }
    const int from = std::max(static_cast<int>(rect_.left), clip_.left);
    const int to = std::min(static_cast<int>(rect_.right), clip_.right);
    const int top = std::max(static_cast<int>(rect_.top), clip_.top);
    const int bottom = std::min(static_cast<int>(rect_.bottom), clip_.bottom);
    if (from > to || top > bottom) return true;
    // The spans' first texel coordinates, as drawing them row by row would step them.
    const std::int64_t s = fs.At(static_cast<int>(rect_.left), top) + (from - rect_.left) * span.ds;
    const std::int64_t t = ft.At(static_cast<int>(rect_.left), top);
    const int count = to - from + 1, rows = bottom - top + 1;
    const Sampler& tex = span.tex;
    if (((s | t) & 0xFFFF) != 0 || s < 0 || (s >> 16) + count > tex.width || t < 0 || (t >> 16) + rows > tex.height) {
      return false;
    }
    const std::ptrdiff_t pitch = p_.target->Pitch() / 4;
    CopyRows(colorMode, blend,
             reinterpret_cast<std::uint32_t*>(p_.target->Row(static_cast<DWORD>(top))) + from, pitch,
             tex.texels + static_cast<std::ptrdiff_t>(t >> 16) * tex.stride + (s >> 16), tex.stride, count, rows,
             tex.orMask, span.flat);
    return true;
  }

  // The rows of a primitive onto a 32-bit target, a batch of them at a time.
  void FillRows(const Triangle& tri, const FixedPlane& fs, const FixedPlane& ft, const Span& span, RowsFunction fill) {
    constexpr int kRows = 32;
    SpanRow rows[kRows];
    int count = 0;
    ForEachSpan(tri, [&](int y, int x0, int from, int to) {
      const std::int64_t skip = from - x0;
      rows[count++] = {reinterpret_cast<std::uint32_t*>(p_.target->Row(static_cast<DWORD>(y))) + from, to - from + 1,
                       fs.At(x0, y) + skip * span.ds, ft.At(x0, y) + skip * span.dt};
      if (count == kRows) {
        fill(span, rows, count);
        count = 0;
      }
    });
    if (count > 0) fill(span, rows, count);
  }

  // Whether the texel coordinates of every pixel of the primitive inside the clip, and of
  // eight pixels past its right, lie within 2^29.
  bool CoordinatesFit(const Triangle& tri, const FixedPlane& fs, const FixedPlane& ft) const {
    const double* xs = quad_.active ? quad_.x : tri.x;
    const double* ys = quad_.active ? quad_.y : tri.y;
    const int n = quad_.active ? 4 : 3;
    const double minX = *std::min_element(xs, xs + n), maxX = *std::max_element(xs, xs + n);
    const double minY = *std::min_element(ys, ys + n), maxY = *std::max_element(ys, ys + n);
    auto pixel = [](double v, int lo, int hi) {
      return static_cast<int>(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi)));
    };
    const int left = pixel(std::floor(minX), clip_.left, clip_.right);
    const int right = pixel(std::ceil(maxX), clip_.left, clip_.right) + 8;
    const int top = pixel(std::floor(minY), clip_.top, clip_.bottom);
    const int bottom = pixel(std::ceil(maxY), clip_.top, clip_.bottom);
    constexpr std::int64_t kLimit = std::int64_t{1} << 29;
    for (const int x : {left, right}) {
      for (const int y : {top, bottom}) {
        if (std::abs(fs.At(x, y)) >= kLimit || std::abs(ft.At(x, y)) >= kLimit) return false;
      }
    }
    return true;
  }

  // Draws an upright rectangle whose texel coordinates follow its rows and columns
  // (s the same down a column, t along a row) onto a 32-bit target in one go; false
  // (nothing drawn) for any other, or where the rectangle loop cannot take it.
  bool ScalesRect(const FixedPlane& fs, const FixedPlane& ft, const Span& span, ColorMode colorMode, BlendMode blend) {
    if (!rect_.active || BytesPerPixel(p_.targetFormat) != 4 || fs.dy != 0 || ft.dx != 0) return false;
    const int from = std::max(static_cast<int>(rect_.left), clip_.left);
    const int to = std::min(static_cast<int>(rect_.right), clip_.right);
    const int top = std::max(static_cast<int>(rect_.top), clip_.top);
    const int bottom = std::min(static_cast<int>(rect_.bottom), clip_.bottom);
    if (from > to || top > bottom) return true;
    raster::ScaledRect rect;
    rect.dstStride = p_.target->Pitch() / 4;
    rect.dst = reinterpret_cast<std::uint32_t*>(p_.target->Row(static_cast<DWORD>(top))) + from;
    rect.count = to - from + 1;
    rect.rows = bottom - top + 1;
    rect.tex = span.tex;
    // The coordinates of each row's first pixel, as filling the rows one by one steps them.
    rect.s = fs.At(static_cast<int>(rect_.left), top) + (from - rect_.left) * span.ds;
    rect.ds = span.ds;
    rect.t = ft.base + ft.dy * (top - ft.yo);
    rect.dt = ft.dy;
    rect.flat = span.flat;
    return raster::ScaleRect(colorMode, blend, rect);
  }

  void DrawGeneric(const Triangle& tri, const Rasterizer::Vertex* v[3]) {
    SetUpColour(tri, v, 0);
    SetOrigin(tri);
    TextureSetup tex[kTextureStageCount];
    FixedPlane fs[kTextureStageCount], ft[kTextureStageCount];
    bool textured[kTextureStageCount] = {};
    for (int i = 0; i < p_.stages; ++i) {
      if (p_.stage[i].texture == nullptr) continue;
      textured[i] = true;
      tex[i] = SetUpTexture(p_, p_.stage[i], tri, v, i);
      fs[i] = FixedPlane::Make(tri, tex[i].s, xo_, yo_);
      ft[i] = FixedPlane::Make(tri, tex[i].t, xo_, yo_);
    }
    PixelInputs in;
    in.specular = v[0]->specular;
    in.diffuse = flat_;
    ForEachSpan(tri, [&](int y, int x0, int from, int to) {
      const std::int64_t skip = from - x0;
      const int count = to - from + 1;
      std::uint32_t* dst = SpanTarget(y, from, count);
      std::int64_t s[kTextureStageCount] = {}, t[kTextureStageCount] = {};
      std::int64_t ds[kTextureStageCount] = {}, dt[kTextureStageCount] = {};
      for (int i = 0; i < p_.stages; ++i) {
        if (!textured[i]) continue;
        ds[i] = fs[i].Step();
        dt[i] = ft[i].Step();
        s[i] = fs[i].At(x0, y) + skip * ds[i];
        t[i] = ft[i].At(x0, y) + skip * dt[i];
      }
      std::int64_t c[4] = {}, dc[4] = {};
      if (gouraud_) {
        StartColour(x0, y, c, dc);
        for (int k = 0; k < 4; ++k) c[k] += skip * dc[k];
      }
      for (int x = 0; x < count; ++x) {
        for (int i = 0; i < p_.stages; ++i) {
          if (!textured[i]) continue;
          in.texel[i] = Sample(tex[i].sampler, tex[i].linear, s[i], t[i]);
          s[i] += ds[i];
          t[i] += dt[i];
        }
        if (gouraud_) {
          in.diffuse = PackColour(c);
          for (int k = 0; k < 4; ++k) c[k] += dc[k];
        }
        dst[x] = BlendPixel(p_, Combine(p_, in), dst[x]);
      }
      FinishSpan(y, from, count);
    });
  }

  // Calls span(y, x0, from, to) for every row of covered pixels: x0 is where the row
  // starts in the target, [from, to] its part inside the clip.
  template <class SpanFn>
  void ForEachSpan(const Triangle& tri, SpanFn&& span) {
    auto clipped = [&](int y, int x0, int x1) {
      const int from = std::max(x0, clip_.left), to = std::min(x1, clip_.right);
      if (from <= to) span(y, x0, from, to);
    };
    if (quad_.active) {
      CoverPolygon<4>(quad_.x, quad_.y, p_.width, p_.height, clip_.top, clip_.bottom, clipped);
      return;
    }
    if (!rect_.active) {
      CoverClipped(tri.x, tri.y, p_.width, p_.height, clip_.top, clip_.bottom, clipped);
      return;
    }
    const int bytes = BytesPerPixel(p_.targetFormat);
    const int from = std::max(static_cast<int>(rect_.left), clip_.left);
    const int to = std::min(static_cast<int>(rect_.right), clip_.right);
    const int top = std::max(static_cast<int>(rect_.top), clip_.top);
    const int bottom = std::min(static_cast<int>(rect_.bottom), clip_.bottom);
    if (from > to) return;
    for (int y = top; y <= bottom; ++y) {
      if (y < bottom) {
        // The next row of the target is fetched while this one is drawn.
        const std::uint8_t* next = p_.target->Row(static_cast<DWORD>(y + 1));
        for (int x = from * bytes; x <= to * bytes; x += 64) __builtin_prefetch(next + x, 1);
      }
      span(y, static_cast<int>(rect_.left), from, to);
    }
  }

  // Whether the corners lie in the band one pixel beyond the target, where coverage
  // needs no clipping.
  bool InsideBand(const double* x, const double* y) const {
    for (int i = 0; i < 4; ++i) {
      if (!(x[i] >= -1 && x[i] <= p_.width && y[i] >= -1 && y[i] <= p_.height)) return false;
    }
    return true;
  }

  // Whether the corners, snapped as coverage snaps them, turn the same way at each one.
  static bool Convex(const double* x, const double* y) {
    std::int64_t X[4], Y[4];
    for (int i = 0; i < 4; ++i) {
      X[i] = NumberCast<std::int64_t>(std::floor(x[i] * kSubScale + 0.5));
      Y[i] = NumberCast<std::int64_t>(std::floor(y[i] * kSubScale + 0.5));
    }
    int positive = 0, negative = 0;
    for (int i = 0; i < 4; ++i) {
      const int a = (i + 1) % 4, b = (i + 2) % 4;
      const std::int64_t turn = (X[a] - X[i]) * (Y[b] - Y[a]) - (Y[a] - Y[i]) * (X[b] - X[a]);
      positive += turn > 0;
      negative += turn < 0;
    }
    return positive == 4 || negative == 4;
  }

  struct QuadCover {
    bool active = false;
    double x[4], y[4];  // round the quadrilateral: tl, tr, br, bl
  };

  struct RectCover {
    bool active = false;
    std::int64_t left = 0, right = 0, top = 0, bottom = 0;  // pixels, inclusive
  };

  const Pipeline& p_;
  std::vector<std::uint32_t>& scratch_;
  const PixelBox clip_;
  RectCover rect_;
  QuadCover quad_;
  bool gouraud_ = false;
  bool opaqueDiffuse_ = true;
  std::uint32_t flat_ = 0xFFFFFFFF;
  Plane colour_[4];
  FixedPlane fixedColour_[4];
  int xo_ = 0, yo_ = 0;
};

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
    const TexelView& view = p.views[p.stage[i].firstView];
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
constexpr int kQuarterBits = 4;
constexpr std::size_t kMostPrimitives = std::size_t{1} << (32 - kQuarterBits);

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

Primitive::Kind PairKind(const Rasterizer::Vertex* v, int stages) {
  const Rasterizer::Vertex &tl = v[0], &tr = v[1], &bl = v[2], &br = v[5];
  if (std::memcmp(&v[3], &bl, sizeof bl) != 0 || std::memcmp(&v[4], &tr, sizeof tr) != 0) return Primitive::Triangle;
  if (tl.diffuse != tr.diffuse || tl.diffuse != bl.diffuse || tl.diffuse != br.diffuse) return Primitive::Triangle;
  for (int i = 0; i < stages; ++i) {
    if (br.u[i] != tr.u[i] + bl.u[i] - tl.u[i] || br.v[i] != tr.v[i] + bl.v[i] - tl.v[i]) return Primitive::Triangle;
  }
  if (!Finite(tl, stages) || !Finite(tr, stages) || !Finite(bl, stages) || !Finite(br, stages)) {
    return Primitive::Triangle;
  }
  if (tl.y == tr.y && bl.y == br.y && tl.x == bl.x && tr.x == br.x) return Primitive::RectPair;
  const bool parallelogram =
      std::fabs(br.x - (tr.x + bl.x - tl.x)) <= kQuadSlack && std::fabs(br.y - (tr.y + bl.y - tl.y)) <= kQuadSlack;
  return parallelogram ? Primitive::QuadPair : Primitive::Triangle;
}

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

// The pixels of the target that a primitive may change, or false when none.
inline bool Bounds(Primitive primitive, const std::vector<Rasterizer::Vertex>& v,
                   const std::vector<D3DRECT>& rects, int width, int height, PixelBox& box) {
  std::int64_t left, top, right, bottom;
  if (primitive.kind == Primitive::ClearRect) {
    const D3DRECT& r = rects[primitive.a];
    left = r.x1;
    top = r.y1;
    right = std::int64_t{r.x2} - 1;
    bottom = std::int64_t{r.y2} - 1;
  } else {
    const Rasterizer::Vertex &a = v[primitive.a], &b = v[primitive.b], &c = v[primitive.c];
    float minX = std::min({a.x, b.x, c.x}), maxX = std::max({a.x, b.x, c.x});
    float minY = std::min({a.y, b.y, c.y}), maxY = std::max({a.y, b.y, c.y});
    if (primitive.kind == Primitive::RectPair || primitive.kind == Primitive::QuadPair) {
      // Corners tl and br, and for a quadrilateral tr and bl.
      for (const std::uint32_t corner : {primitive.a + 1, primitive.a + 2, primitive.a + 5}) {
        const Rasterizer::Vertex& d = v[corner];
        minX = std::min(minX, d.x);
        maxX = std::max(maxX, d.x);
        minY = std::min(minY, d.y);
        maxY = std::max(maxY, d.y);
      }
    }
    // Pixel centres within reach of the shape, with a pixel's margin for the rounding of
    // lines and points: a pixel more each way for truncating rather than rounding down
    // and up (a tile more that the shape misses draws nothing).
    auto truncated = [](float value, int size) {
      return static_cast<int>(std::clamp(value, -4.0f, static_cast<float>(size) + 4.0f));
    };
    left = truncated(minX, width) - 2;
    top = truncated(minY, height) - 2;
    right = truncated(maxX, width) + 2;
    bottom = truncated(maxY, height) + 2;
  }
  box.left = static_cast<int>(std::clamp<std::int64_t>(left, 0, width));
  box.top = static_cast<int>(std::clamp<std::int64_t>(top, 0, height));
  box.right = static_cast<int>(std::clamp<std::int64_t>(right, -1, width - 1));
  box.bottom = static_cast<int>(std::clamp<std::int64_t>(bottom, -1, height - 1));
  return box.left <= box.right && box.top <= box.bottom;
}

// Decodes `count` vertices of the layout onto the end of `out`.
void DecodeVertices(const Rasterizer::Layout& layout, const Rasterizer::State& state, const void* data, DWORD count,
                    std::vector<Rasterizer::Vertex>& out) {
  int texOffset[kTextureStageCount];
  for (DWORD s = 0; s < kTextureStageCount; ++s) {
    const int set = static_cast<int>(state.stageStates[s][D3DTSS_TEXCOORDINDEX] & 0xFFFF);
    texOffset[s] = set < layout.texCount ? layout.tex[set] : -1;
  }
  const std::size_t first = out.size();
  out.resize(first + count);
  Rasterizer::Vertex* to = out.data() + first;
  // The vertices were last read by the workers: their cache lines are asked for ahead.
  constexpr DWORD kAhead = 16;
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (DWORD i = 0; i < count; ++i, ++to) {
    if (i + kAhead < count) __builtin_prefetch(to + kAhead, 1);
    const std::uint8_t* at = bytes + static_cast<std::size_t>(i) * layout.stride;
    Rasterizer::Vertex& v = *to;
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

// A tile's primitives and their vertices were written on the recording thread: a
// drawing thread asks for their cache lines a few primitives ahead.
constexpr std::size_t kReadAhead = 8;

void AskAhead(Primitive primitive, const std::vector<Rasterizer::Vertex>& v) {
  if (primitive.kind == Primitive::ClearRect) return;
  __builtin_prefetch(&v[primitive.a]);
  __builtin_prefetch(&v[primitive.b]);
  __builtin_prefetch(&v[primitive.c]);
  if (primitive.kind == Primitive::RectPair || primitive.kind == Primitive::QuadPair) {
    __builtin_prefetch(&v[primitive.a + 2]);
    __builtin_prefetch(&v[primitive.a + 5]);
  }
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

// Everything of a call's pipeline that makes its pixels, but for the vertices: the states
// and, for every texture level it reads, which surface that is and how often its pixels
// have changed.
std::uint64_t HashPipeline(const Pipeline& p) {
  std::uint64_t h = Mix(0, static_cast<std::uint64_t>(p.targetFormat) << 32 | static_cast<std::uint32_t>(p.stages));
  h = Mix(h, static_cast<std::uint64_t>(p.blend) << 32 | p.tfactor);
  h = Mix(h, static_cast<std::uint64_t>(p.srcBlend) << 32 | p.destBlend);
  h = Mix(h, p.cull);
  for (const StageInfo& s : p.stage) {
    for (const DWORD value : {s.colorOp, s.colorArg1, s.colorArg2, s.alphaOp, s.alphaArg1, s.alphaArg2, s.addressU,
                              s.addressV, s.magFilter, s.minFilter, s.mipFilter}) {
      h = Mix(h, value);
    }
    if (s.texture == nullptr) continue;
    ForEachLevel(s.texture, s.mipFilter, [&h](IDirectDrawSurface7* level) {
      h = Mix(Mix(h, level->Serial()), level->Changes());
    });
  }
  return h;
}

// A primitive's kind and vertices (those it draws from) or cleared rectangle, after its
// call's hash.
std::uint64_t HashPrimitive(std::uint64_t call, Primitive primitive, const std::vector<Rasterizer::Vertex>& v,
                            const std::vector<D3DRECT>& rects) {
  std::uint64_t h = Mix(call, primitive.kind);
  switch (primitive.kind) {
    case Primitive::RectPair:
    case Primitive::QuadPair:
      for (const std::uint32_t corner : {0u, 1u, 2u, 5u}) h = MixBytes(h, v[primitive.a + corner]);
      break;
    case Primitive::ClearRect: h = MixBytes(h, rects[primitive.a]); break;
    default:
      for (const std::uint32_t index : {primitive.a, primitive.b, primitive.c}) h = MixBytes(h, v[index]);
      break;
  }
  return h;
}

}  // namespace

// Calls recorded one after the other, all into one target, with their vertices and the
// primitives binned to the target's tiles.
struct Rasterizer::Recording {
  IDirectDrawSurface7* target = nullptr;
  int width = 0, height = 0, columns = 0, rows = 0;
  std::vector<Call> calls;
  std::vector<Primitive> primitives;
  std::vector<std::uint64_t> hashes;  // per primitive
  std::vector<D3DRECT> rects;
  // Per tile, in order, its primitives' indices, each shifted up past four bits that tell
  // which quarters of the tile the primitive may reach (bit k: part k of a Job).
  std::vector<std::vector<std::uint32_t>> bins;
  // The tiles to draw, and what every tile holds once they are drawn (see DrawnTiles).
  std::vector<int> chosen;
  std::vector<std::uint64_t> after;
  // A tile, or a quarter of one (part 0 to 3), drawn by one thread.
  struct Job {
    int tile;
    int part;  // -1: the whole tile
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

  void Start(IDirectDrawSurface7& on) {
    target = &on;
    width = static_cast<int>(on.Width());
    height = static_cast<int>(on.Height());
    columns = (width + (1 << kTileShift) - 1) >> kTileShift;
    rows = (height + (1 << kTileShift) - 1) >> kTileShift;
    bins.resize(static_cast<std::size_t>(columns) * rows);
  }

  void Bin(Primitive primitive, std::uint64_t hash) {
    PixelBox box;
    if (!Bounds(primitive, vertices, rects, width, height, box)) return;
    const auto index = static_cast<std::uint32_t>(primitives.size());
    primitives.push_back(primitive);
    hashes.push_back(hash);
    constexpr int kHalf = kTileShift - 1;
    for (int row = box.top >> kTileShift; row <= box.bottom >> kTileShift; ++row) {
      const std::uint32_t upper = (box.top >> kHalf) <= 2 * row, lower = (box.bottom >> kHalf) > 2 * row;
      for (int column = box.left >> kTileShift; column <= box.right >> kTileShift; ++column) {
        const std::uint32_t left = (box.left >> kHalf) <= 2 * column, right = (box.right >> kHalf) > 2 * column;
        const std::uint32_t quarters =
            (left & upper) | (right & upper) << 1 | (left & lower) << 2 | (right & lower) << 3;
        bins[static_cast<std::size_t>(row) * columns + column].push_back(index << kQuarterBits | quarters);
      }
    }
  }

  // The tiles whose primitives change them. A tile's pixels after a recording are known
  // by a hash of its primitives, chained to the hash of what it held before unless the
  // first of them clears it whole. While nothing else has written the target since the
  // last recording drawn into it, a tile whose hash would stay the same keeps its pixels.
  void ChooseTiles(const IDirectDrawSurface7::DrawnTiles& drawn, bool redraw) {
    const bool known = drawn.changes == target->Changes() && drawn.hashes.size() == bins.size();
    chosen.clear();
    after.assign(bins.size(), 0);
    for (int tile = 0; tile < static_cast<int>(bins.size()); ++tile) {
      const std::vector<std::uint32_t>& bin = bins[static_cast<std::size_t>(tile)];
      const std::uint64_t before = known ? drawn.hashes[static_cast<std::size_t>(tile)] : 0;
      std::uint64_t& hash = after[static_cast<std::size_t>(tile)];
      if (bin.empty()) {
        hash = before;
        continue;
      }
      hash = Mix(0, bin.size());
      for (const std::uint32_t entry : bin) hash = Mix(hash, hashes[entry >> kQuarterBits]);
      if (!ClearsWhole(bin.front(), tile)) hash = before != 0 ? Mix(before, hash) : 0;
      if (redraw || hash == 0 || hash != before) chosen.push_back(tile);
    }
  }

  // Whether a bin entry is a clear of the whole tile.
  bool ClearsWhole(std::uint32_t entry, int tile) const {
    const Primitive& primitive = primitives[entry >> kQuarterBits];
    if (primitive.kind != Primitive::ClearRect) return false;
    const D3DRECT& r = rects[primitive.a];
    const PixelBox box = Tile(tile);
    return r.x1 <= box.left && r.y1 <= box.top && r.x2 > box.right && r.y2 > box.bottom;
  }

  // The jobs of the chosen tiles. A tile holding more than half a thread's part of the
  // work is drawn as four quarters side by side, each going over the tile's primitives.
  // Each thread's share covers the same part of the target from one flush to the next
  // when the same tiles are drawn. Within a share the busiest jobs go first, so that the
  // threads that help with it at its end take the lighter ones.
  void PlanJobs(const RenderPool& pool) {
    constexpr std::size_t kFewest = 64;  // primitives of a tile worth quartering
    std::size_t total = 0;
    for (const int tile : chosen) total += bins[static_cast<std::size_t>(tile)].size();
    jobs.clear();
    const auto threads = static_cast<std::size_t>(pool.Threads());
    for (const int tile : chosen) {
      const std::size_t size = bins[static_cast<std::size_t>(tile)].size();
      if (size >= kFewest && 2 * threads * size > total) {
        for (int part = 0; part < 4; ++part) {
          const Job job{tile, part, size / 4};
          const PixelBox box = JobBox(job);
          if (box.left <= box.right && box.top <= box.bottom) jobs.push_back(job);
        }
      } else {
        jobs.push_back({tile, -1, size});
      }
    }
    const int count = static_cast<int>(jobs.size());
    for (int k = 0; k < pool.Threads(); ++k) {
      std::stable_sort(jobs.begin() + pool.ShareStart(k, count), jobs.begin() + pool.ShareStart(k + 1, count),
                       [](const Job& a, const Job& b) { return a.weight > b.weight; });
    }
  }

  PixelBox JobBox(const Job& job) const {
    const PixelBox tile = Tile(job.tile);
    if (job.part < 0) return tile;
    const int half = 1 << (kTileShift - 1);
    const int left = tile.left + (job.part & 1) * half, top = tile.top + (job.part >> 1) * half;
    return {left, top, std::min(left + half - 1, tile.right), std::min(top + half - 1, tile.bottom)};
  }

  PixelBox Tile(int tile) const {
    const int left = (tile % columns) << kTileShift, top = (tile / columns) << kTileShift;
    return {left, top, std::min(left + (1 << kTileShift), width) - 1, std::min(top + (1 << kTileShift), height) - 1};
  }
};

Rasterizer::Rasterizer(std::shared_ptr<DisplayState> display, int workers)
    : display_(std::move(display)),
      recorded_(display_ != nullptr),
      workers_(recorded_ ? workers : 0),
      recording_(std::make_unique<Recording>()),
      scratch_(1) {
  if (recorded_) AddDrawer(*display_, this);
}

Rasterizer::~Rasterizer() {
  if (recorded_) RemoveDrawer(*display_, this);
  Stop();
}

bool Rasterizer::ParseLayout(DWORD fvf, Layout& layout) {
  layout = Layout{};
  int offset;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: offset = 12; break;
    case D3DFVF_XYZRHW: offset = 16; break;
    case 0x6: offset = 16; break;  // position with 1 to 5 blend weights
    case 0x8: offset = 20; break;
    case 0xA: offset = 24; break;
    case 0xC: offset = 28; break;
    case 0xE: offset = 32; break;
    default: return false;
  }
  if ((fvf & D3DFVF_NORMAL) != 0) offset += 12;
  if ((fvf & 0x20) != 0) offset += 4;  // point size
  if ((fvf & D3DFVF_DIFFUSE) != 0) {
    layout.diffuse = offset;
    offset += 4;
  }
  if ((fvf & D3DFVF_SPECULAR) != 0) {
    layout.specular = offset;
    offset += 4;
  }
  layout.texCount = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  if (layout.texCount > 8) return false;
  for (int i = 0; i < layout.texCount; ++i) {
    static constexpr int kFloats[4] = {2, 3, 4, 1};
    layout.tex[i] = offset;
    offset += 4 * kFloats[(fvf >> (16 + 2 * i)) & 3];
  }
  layout.stride = offset;
  return true;
}

HRESULT Rasterizer::Draw(IDirectDrawSurface7& target, const State& state, DWORD type, DWORD fvf, const void* data,
                         DWORD count) {
  Layout layout;
  if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN || !ParseLayout(fvf, layout) ||
      (data == nullptr && count != 0)) {
    return DDERR_INVALIDPARAMS;
  }
  // Textures that recorded calls draw into get their pixels before they are read.
  if (recorded_) {
    for (DWORD i = 0; i < kTextureStageCount; ++i) {
      if (state.textures[i] == nullptr) continue;
      ForEachLevel(state.textures[i], state.stageStates[i][D3DTSS_MIPFILTER], [this](IDirectDrawSurface7* level) {
        if (level->PendingWrites()) FlushDrawing(*display_);
      });
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // A call that reads its own target is drawn at once, in order: tiles drawn side by
  // side would read each other's pixels.
  const bool now = !recorded_ || count >= kMostPrimitives || ReadsTarget(state, target);
  if (now || recording_->target != &target || recording_->calls.size() == kMostCalls ||
      recording_->primitives.size() + count >= kMostPrimitives) {
    FlushLocked();
  }
  Recording& r = *recording_;
  if (r.target == nullptr) r.Start(target);
  const auto first = static_cast<std::uint32_t>(r.vertices.size());
  DecodeVertices(layout, state, data, count, r.vertices);
  const auto call = static_cast<std::uint32_t>(r.calls.size());
  r.calls.push_back({MakePipeline(target, state, r.views), 0, 0});
  Call& recorded = r.calls.back();
  const int stages = std::max(recorded.pipeline.stages, 1);
  bool ok;
  if (now) {
    recorded.pipeline.views = r.views.data();
    const PixelBox whole{0, 0, recorded.pipeline.width - 1, recorded.pipeline.height - 1};
    ok = ForEachPrimitive(type, r.vertices, first, count, stages, call, [&](Primitive primitive) {
      DrawPrimitive(recorded, primitive, r.vertices, r.rects, whole, scratch_[0]);
    });
    FlushLocked();
    target.Touch();
  } else {
    recorded.hash = HashPipeline(recorded.pipeline);
    ok = ForEachPrimitive(type, r.vertices, first, count, stages, call, [&](Primitive primitive) {
      r.Bin(primitive, HashPrimitive(recorded.hash, primitive, r.vertices, r.rects));
    });
    HoldSurfaces(target, recorded.pipeline,
                 [this](IDirectDrawSurface7* surface, bool written) { Hold(surface, written); });
  }
  return ok ? D3D_OK : DDERR_INVALIDPARAMS;
}

void Rasterizer::Clear(IDirectDrawSurface7& target, DWORD count, const D3DRECT* rects, DWORD color) {
  const D3DRECT whole{0, 0, static_cast<std::int32_t>(target.Width()), static_cast<std::int32_t>(target.Height())};
  if (rects == nullptr || count == 0) {
    rects = &whole;
    count = 1;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (!recorded_ || recording_->target != &target || recording_->calls.size() == kMostCalls ||
      recording_->primitives.size() + count >= kMostPrimitives) {
    FlushLocked();
  }
  Recording& r = *recording_;
  if (r.target == nullptr) r.Start(target);
  const auto call = static_cast<std::uint32_t>(r.calls.size());
  Call clear{};
  clear.pipeline.target = &target;
  clear.colour = color;
  clear.hash = Mix(Mix(0, static_cast<std::uint64_t>(target.Format())), color);
  r.calls.push_back(clear);
  const PixelBox box{0, 0, whole.x2 - 1, whole.y2 - 1};
  for (DWORD i = 0; i < count; ++i) {
    const Primitive primitive{Primitive::ClearRect, call, static_cast<std::uint32_t>(r.rects.size()), 0, 0};
    r.rects.push_back(rects[i]);
    if (recorded_) {
      r.Bin(primitive, HashPrimitive(clear.hash, primitive, r.vertices, r.rects));
    } else {
      DrawPrimitive(r.calls.back(), primitive, r.vertices, r.rects, box, scratch_[0]);
    }
  }
  if (recorded_) {
    Hold(&target, true);
  } else {
    FlushLocked();
    target.Touch();
  }
}

void Rasterizer::Hold(IDirectDrawSurface7* surface, bool written) {
  for (const Recording::Held& h : recording_->held) {
    if (h.surface == surface && h.written == written) return;
  }
  surface->AddRef();
  surface->AddPending(written);
  recording_->held.push_back({surface, written});
}

void Rasterizer::Flush() {
  std::lock_guard<std::mutex> lock(mutex_);
  FlushLocked();
}

void Rasterizer::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  FlushLocked();
  pool_.reset();
}

void Rasterizer::FlushLocked() {
  Recording& r = *recording_;
  if (!r.primitives.empty()) DrawRecording(r);
  Retire(r);
}

void Rasterizer::DrawRecording(Recording& r) {
  IDirectDrawSurface7::DrawnTiles& drawn = r.target->Drawn();
  r.ChooseTiles(drawn, RedrawsUnchangedFrames());
  std::size_t busy = 0;
  for (const std::vector<std::uint32_t>& bin : r.bins) busy += !bin.empty();
  CountTiles(r.chosen.size(), busy - r.chosen.size());
  drawn.hashes.swap(r.after);
  if (r.chosen.empty()) return;
  for (Call& call : r.calls) call.pipeline.views = r.views.data();
  if (workers_ == 0 && 2 * r.chosen.size() >= busy) {
    // Most tiles change: drawn call by call over the whole target, each primitive set up
    // once rather than once per tile. A tile that needs no drawing gets its pixels again.
    const PixelBox whole{0, 0, r.width - 1, r.height - 1};
    for (const Primitive primitive : r.primitives) {
      DrawPrimitive(r.calls[primitive.call], primitive, r.vertices, r.rects, whole, scratch_[0]);
    }
  } else {
    DrawTiles(r);
  }
  r.target->Touch();
  drawn.changes = r.target->Changes();
}

void Rasterizer::DrawTiles(Recording& r) {
  if (pool_ == nullptr) {
    pool_ = std::make_unique<RenderPool>(workers_);
    scratch_.resize(static_cast<std::size_t>(pool_->Threads()));
    picked_.resize(static_cast<std::size_t>(pool_->Threads()));
  }
  r.PlanJobs(*pool_);
  // A job takes some ten microseconds, about what waking a worker costs: one is woken for
  // every four jobs, so that a few changed tiles are drawn by the calling thread alone.
  constexpr int kJobsPerHelper = 4;
  const int count = static_cast<int>(r.jobs.size());
  pool_->Run(count, count / kJobsPerHelper, [&r, this](int index, int thread) { DrawJob(r, index, thread); });
}

void Rasterizer::DrawJob(Recording& r, int index, int thread) {
  const Recording::Job job = r.jobs[static_cast<std::size_t>(index)];
  const PixelBox clip = r.JobBox(job);
  const std::vector<std::uint32_t>* entries = &r.bins[static_cast<std::size_t>(job.tile)];
  if (job.part >= 0) {
    // The quarter's own primitives, so that those asked for ahead are ones it draws.
    std::vector<std::uint32_t>& picked = picked_[static_cast<std::size_t>(thread)];
    picked.clear();
    for (const std::uint32_t entry : *entries) {
      if ((entry & (1u << job.part)) != 0) picked.push_back(entry);
    }
    entries = &picked;
  }
  const std::vector<std::uint32_t>& bin = *entries;
  std::vector<std::uint32_t>& scratch = scratch_[static_cast<std::size_t>(thread)];
  for (std::size_t k = 0; k < bin.size(); ++k) {
    if (k + kReadAhead < bin.size()) AskAhead(r.primitives[bin[k + kReadAhead] >> kQuarterBits], r.vertices);
    if (k + 2 * kReadAhead < bin.size()) __builtin_prefetch(&r.primitives[bin[k + 2 * kReadAhead] >> kQuarterBits]);
    const Primitive primitive = r.primitives[bin[k] >> kQuarterBits];
    DrawPrimitive(r.calls[primitive.call], primitive, r.vertices, r.rects, clip, scratch);
  }
}

void Rasterizer::Retire(Recording& r) {
  for (std::vector<std::uint32_t>& bin : r.bins) bin.clear();
  for (const Recording::Held& h : r.held) {
    h.surface->DropPending(h.written);
    h.surface->Release();
  }
  r.held.clear();
  r.calls.clear();
  r.primitives.clear();
  r.hashes.clear();
  r.rects.clear();
  r.target = nullptr;
  r.vertices.clear();
  r.views.clear();
}

void AddDrawer(DisplayState& display, Rasterizer* rasterizer) {
  std::lock_guard<std::mutex> lock(display.drawersMutex);
  display.drawers.push_back(rasterizer);
}

void RemoveDrawer(DisplayState& display, Rasterizer* rasterizer) {
  std::lock_guard<std::mutex> lock(display.drawersMutex);
  display.drawers.erase(std::remove(display.drawers.begin(), display.drawers.end(), rasterizer), display.drawers.end());
}

void FlushDrawing(DisplayState& display) {
  std::lock_guard<std::mutex> lock(display.drawersMutex);
  for (Rasterizer* rasterizer : display.drawers) rasterizer->Flush();
}

}  // namespace tarn::platform::video
