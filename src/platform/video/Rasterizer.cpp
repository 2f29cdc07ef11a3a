#include "platform/video/Rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "misc/NumberCast.h"
#include "platform/video/IDirectDrawSurface7.h"
#include "platform/video/PixelCodec.h"

namespace tarn::platform::video {
namespace {

using misc::NumberCast;

// Sub-pixel precision of positions during set-up.
constexpr int kSubBits = 8;
constexpr double kSubScale = 1 << kSubBits;
// Texel coordinates and colours are stepped in 16.16 fixed point.
constexpr double kFixScale = 65536.0;

enum class TexMode { None, Point, Bilinear };
enum class ColorMode { White, Flat, Gouraud };
enum class BlendMode { Replace, Normal, Additive, Generic };

// ---- Pixel arithmetic on 0xAARRGGBB words ----

inline std::uint32_t Mul255(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t x = a * b + 128;
  return (x + (x >> 8)) >> 8;
}

inline std::uint32_t Modulate(std::uint32_t p, std::uint32_t c) {
  return Mul255(p >> 24, c >> 24) << 24 | Mul255((p >> 16) & 0xFF, (c >> 16) & 0xFF) << 16 |
         Mul255((p >> 8) & 0xFF, (c >> 8) & 0xFF) << 8 | Mul255(p & 0xFF, c & 0xFF);
}

// Two channels at a time: each 16-bit lane of x holds a product of two bytes.
inline std::uint32_t Div255Lanes(std::uint32_t x) {
  x += 0x800080;
  return ((x + ((x >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
}

inline std::uint32_t SaturateLanes(std::uint32_t x) { return (x | (((x >> 8) & 0x10001) * 0xFF)) & 0xFF00FF; }

inline std::uint32_t AddSaturate(std::uint32_t a, std::uint32_t b) {
  const std::uint32_t rb = SaturateLanes((a & 0xFF00FF) + (b & 0xFF00FF));
  const std::uint32_t ag = SaturateLanes(((a >> 8) & 0xFF00FF) + ((b >> 8) & 0xFF00FF));
  return rb | ag << 8;
}

// src * a + dst * (1 - a), every channel (alpha too) rounded once.
inline std::uint32_t BlendNormal(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t a = s >> 24;
  if (a == 0xFF) return s;
  if (a == 0) return d;
  const std::uint32_t ia = 255 - a;
  const std::uint32_t rb = Div255Lanes((s & 0xFF00FF) * a + (d & 0xFF00FF) * ia);
  const std::uint32_t ag = Div255Lanes(((s >> 8) & 0xFF00FF) * a + ((d >> 8) & 0xFF00FF) * ia);
  return rb | ag << 8;
}

// src * a + dst, saturated.
inline std::uint32_t BlendAdditive(std::uint32_t s, std::uint32_t d) {
  const std::uint32_t a = s >> 24;
  if (a == 0) return d;
  const std::uint32_t rb = Div255Lanes((s & 0xFF00FF) * a);
  const std::uint32_t ag = Div255Lanes(((s >> 8) & 0xFF00FF) * a);
  return AddSaturate(rb | ag << 8, d);
}

inline std::uint32_t Lerp(std::uint32_t a, std::uint32_t b, std::uint32_t f) {
  const std::uint32_t g = 256 - f;
  const std::uint32_t rb = (((a & 0xFF00FF) * g + (b & 0xFF00FF) * f) >> 8) & 0xFF00FF;
  const std::uint32_t ag = (((a >> 8) & 0xFF00FF) * g + ((b >> 8) & 0xFF00FF) * f) & 0xFF00FF00;
  return rb | ag;
}

inline std::uint32_t Replicate(std::uint32_t v) { return v * 0x01010101u; }

std::uint32_t BlendFactor(DWORD factor, std::uint32_t s, std::uint32_t d) {
  switch (factor) {
    case D3DBLEND_ZERO: return 0;
    case D3DBLEND_ONE: return 0xFFFFFFFF;
    case D3DBLEND_SRCCOLOR: return s;
    case D3DBLEND_INVSRCCOLOR: return ~s;
    case D3DBLEND_SRCALPHA: return Replicate(s >> 24);
    case D3DBLEND_INVSRCALPHA: return Replicate(255 - (s >> 24));
    case D3DBLEND_DESTALPHA: return Replicate(d >> 24);
    case D3DBLEND_INVDESTALPHA: return Replicate(255 - (d >> 24));
    case D3DBLEND_DESTCOLOR: return d;
    case D3DBLEND_INVDESTCOLOR: return ~d;
    default: return Replicate(s >> 24);
  }
}

inline std::uint32_t BlendGeneric(std::uint32_t s, std::uint32_t d, DWORD srcBlend, DWORD destBlend) {
  return AddSaturate(Modulate(s, BlendFactor(srcBlend, s, d)), Modulate(d, BlendFactor(destBlend, s, d)));
}

// ---- Texture sampling ----

struct Sampler {
  const std::uint32_t* texels = nullptr;
  std::int32_t stride = 0;
  std::int32_t width = 1;
  std::int32_t height = 1;
  std::uint32_t orMask = 0;
  DWORD addressU = D3DTADDRESS_CLAMP;
  DWORD addressV = D3DTADDRESS_CLAMP;
};

inline std::int32_t Address(std::int64_t i, std::int32_t n, DWORD mode) {
  if (mode == D3DTADDRESS_WRAP) {
    std::int64_t r = i % n;
    return static_cast<std::int32_t>(r < 0 ? r + n : r);
  }
  if (mode == D3DTADDRESS_MIRROR) {
    const std::int64_t period = 2 * static_cast<std::int64_t>(n);
    std::int64_t r = i % period;
    if (r < 0) r += period;
    return static_cast<std::int32_t>(r < n ? r : period - 1 - r);
  }
  return static_cast<std::int32_t>(i < 0 ? 0 : (i >= n ? n - 1 : i));
}

inline std::uint32_t Fetch(const Sampler& t, std::int32_t x, std::int32_t y) {
  return t.texels[static_cast<std::ptrdiff_t>(y) * t.stride + x];
}

inline std::uint32_t SamplePoint(const Sampler& t, std::int64_t s, std::int64_t u, bool inside) {
  const std::int64_t x = (s + 0x8000) >> 16, y = (u + 0x8000) >> 16;
  if (inside) return Fetch(t, static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
  return Fetch(t, Address(x, t.width, t.addressU), Address(y, t.height, t.addressV));
}

inline std::uint32_t SampleBilinear(const Sampler& t, std::int64_t s, std::int64_t u, bool inside) {
  const std::int64_t x = s >> 16, y = u >> 16;
  const std::uint32_t fx = static_cast<std::uint32_t>(s >> 8) & 0xFF;
  const std::uint32_t fy = static_cast<std::uint32_t>(u >> 8) & 0xFF;
  std::int32_t x0, x1, y0, y1;
  if (inside) {
    x0 = static_cast<std::int32_t>(x);
    y0 = static_cast<std::int32_t>(y);
    if ((fx | fy) == 0) return Fetch(t, x0, y0);
    x1 = x0 + 1;
    y1 = y0 + 1;
  } else {
    x0 = Address(x, t.width, t.addressU);
    x1 = Address(x + 1, t.width, t.addressU);
    y0 = Address(y, t.height, t.addressV);
    y1 = Address(y + 1, t.height, t.addressV);
  }
  const std::uint32_t top = Lerp(Fetch(t, x0, y0), Fetch(t, x1, y0), fx);
  const std::uint32_t bottom = Lerp(Fetch(t, x0, y1), Fetch(t, x1, y1), fx);
  return Lerp(top, bottom, fy);
}

inline std::uint32_t Sample(const Sampler& t, bool linear, std::int64_t s, std::int64_t u) {
  return (linear ? SampleBilinear(t, s, u, false) : SamplePoint(t, s, u, false)) | t.orMask;
}

// ---- Spans ----

struct Span {
  std::uint32_t* dst = nullptr;
  int count = 0;
  Sampler tex;
  std::int64_t s = 0, t = 0, ds = 0, dt = 0;
  std::uint32_t flat = 0xFFFFFFFF;
  std::int32_t c[4] = {}, dc[4] = {};  // a, r, g, b in 16.16
  DWORD srcBlend = D3DBLEND_ONE, destBlend = D3DBLEND_ZERO;
};

// True when every texel the span reads lies inside the texture, so no addressing is needed.
template <TexMode T>
bool SpanInside(const Span& sp) {
  const std::int64_t s1 = sp.s + sp.ds * (sp.count - 1), t1 = sp.t + sp.dt * (sp.count - 1);
  const std::int64_t sMin = std::min(sp.s, s1), sMax = std::max(sp.s, s1);
  const std::int64_t tMin = std::min(sp.t, t1), tMax = std::max(sp.t, t1);
  if constexpr (T == TexMode::Point) {
    return sMin + 0x8000 >= 0 && ((sMax + 0x8000) >> 16) < sp.tex.width && tMin + 0x8000 >= 0 &&
           ((tMax + 0x8000) >> 16) < sp.tex.height;
  } else {
    return sMin >= 0 && (sMax >> 16) + 1 < sp.tex.width && tMin >= 0 && (tMax >> 16) + 1 < sp.tex.height;
  }
}

inline std::uint32_t ClampChannel(std::int32_t v) {
  v >>= 16;
  return static_cast<std::uint32_t>(v < 0 ? 0 : (v > 255 ? 255 : v));
}

template <TexMode T, ColorMode C, BlendMode B>
void FillSpan(Span& sp) {
  std::uint32_t* d = sp.dst;
  bool inside = true;
  if constexpr (T != TexMode::None) inside = SpanInside<T>(sp);
  if constexpr (T == TexMode::Point && C == ColorMode::White && B == BlendMode::Replace) {
    // A texture drawn 1:1 onto whole pixels: a plain copy of the row.
    if (inside && sp.ds == 0x10000 && sp.dt == 0 && sp.tex.orMask == 0) {
      const std::uint32_t* from = sp.tex.texels +
                                  static_cast<std::ptrdiff_t>((sp.t + 0x8000) >> 16) * sp.tex.stride +
                                  static_cast<std::ptrdiff_t>((sp.s + 0x8000) >> 16);
      std::memcpy(d, from, static_cast<std::size_t>(sp.count) * 4);
      return;
    }
  }
  if constexpr (T == TexMode::None && C != ColorMode::Gouraud && B == BlendMode::Replace) {
    std::fill(d, d + sp.count, C == ColorMode::Flat ? sp.flat : 0xFFFFFFFFu);
    return;
  }
  std::int64_t s = sp.s, t = sp.t;
  std::int32_t c[4] = {sp.c[0], sp.c[1], sp.c[2], sp.c[3]};
  for (int i = 0; i < sp.count; ++i) {
    std::uint32_t src = 0xFFFFFFFF;
    if constexpr (T == TexMode::Point) src = SamplePoint(sp.tex, s, t, inside) | sp.tex.orMask;
    if constexpr (T == TexMode::Bilinear) src = SampleBilinear(sp.tex, s, t, inside) | sp.tex.orMask;
    if constexpr (T != TexMode::None) {
      s += sp.ds;
      t += sp.dt;
    }
    if constexpr (C == ColorMode::Flat) src = T == TexMode::None ? sp.flat : Modulate(src, sp.flat);
    if constexpr (C == ColorMode::Gouraud) {
      const std::uint32_t colour =
          ClampChannel(c[0]) << 24 | ClampChannel(c[1]) << 16 | ClampChannel(c[2]) << 8 | ClampChannel(c[3]);
      src = T == TexMode::None ? colour : Modulate(src, colour);
      for (int k = 0; k < 4; ++k) c[k] += sp.dc[k];
    }
    if constexpr (B == BlendMode::Replace) d[i] = src;
    if constexpr (B == BlendMode::Normal) d[i] = BlendNormal(src, d[i]);
    if constexpr (B == BlendMode::Additive) d[i] = BlendAdditive(src, d[i]);
    if constexpr (B == BlendMode::Generic) d[i] = BlendGeneric(src, d[i], sp.srcBlend, sp.destBlend);
  }
}

using SpanFunction = void (*)(Span&);

template <TexMode T, ColorMode C>
constexpr SpanFunction PickBlend(BlendMode b) {
  switch (b) {
    case BlendMode::Replace: return FillSpan<T, C, BlendMode::Replace>;
    case BlendMode::Normal: return FillSpan<T, C, BlendMode::Normal>;
    case BlendMode::Additive: return FillSpan<T, C, BlendMode::Additive>;
    case BlendMode::Generic: break;
  }
  return FillSpan<T, C, BlendMode::Generic>;
}

template <TexMode T>
constexpr SpanFunction PickColor(ColorMode c, BlendMode b) {
  switch (c) {
    case ColorMode::White: return PickBlend<T, ColorMode::White>(b);
    case ColorMode::Flat: return PickBlend<T, ColorMode::Flat>(b);
    case ColorMode::Gouraud: break;
  }
  return PickBlend<T, ColorMode::Gouraud>(b);
}

SpanFunction PickSpan(TexMode t, ColorMode c, BlendMode b) {
  switch (t) {
    case TexMode::None: return PickColor<TexMode::None>(c, b);
    case TexMode::Point: return PickColor<TexMode::Point>(c, b);
    case TexMode::Bilinear: break;
  }
  return PickColor<TexMode::Bilinear>(c, b);
}

// ---- Pipeline state of one draw call ----

struct StageInfo {
  DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
  IDirectDrawSurface7* texture;
  DWORD addressU, addressV, magFilter, minFilter, mipFilter;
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
};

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

Pipeline MakePipeline(IDirectDrawSurface7& target, const Rasterizer::State& state) {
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
         ts[D3DTSS_ADDRESSV], ts[D3DTSS_MAGFILTER], ts[D3DTSS_MINFILTER], ts[D3DTSS_MIPFILTER]};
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

// A texture of one stage as one triangle samples it: the mip level and filter chosen
// for the whole triangle, and the texel-space coordinate planes.
struct TextureSetup {
  Sampler sampler;
  bool linear = false;
  bool opaque = false;
  Plane s, t;
};

TextureSetup SetUpTexture(const StageInfo& stage, const Triangle& tri, const Rasterizer::Vertex* v[3], int index) {
  TextureSetup setup;
  IDirectDrawSurface7* level = stage.texture;
  const double w0 = level->Width(), h0 = level->Height();
  const double du1 = (v[1]->u[index] - v[0]->u[index]) * w0, dv1 = (v[1]->v[index] - v[0]->v[index]) * h0;
  const double du2 = (v[2]->u[index] - v[0]->u[index]) * w0, dv2 = (v[2]->v[index] - v[0]->v[index]) * h0;
  const double ratio = std::fabs(du1 * dv2 - du2 * dv1) / std::fabs(tri.det);
  const double lod = ratio > 0 ? 0.5 * std::log2(ratio) : 0.0;
  if (stage.mipFilter == D3DTFP_POINT || stage.mipFilter == D3DTFP_LINEAR) {
    // The nearest level for the triangle as a whole.
    int wanted = lod > 0 ? static_cast<int>(std::min(std::floor(lod + 0.5), 16.0)) : 0;
    while (wanted-- > 0 && level->Attached() != nullptr && (level->Attached()->Caps() & DDSCAPS_MIPMAP) != 0) {
      level = level->Attached();
    }
  }
  setup.linear = (lod > 0 ? stage.minFilter : stage.magFilter) >= D3DTFG_LINEAR;
  const IDirectDrawSurface7::TexelView view = level->View();
  setup.sampler = {view.texels, view.stride, view.width, view.height, view.alphaOr, stage.addressU, stage.addressV};
  setup.opaque = view.opaque;
  const double w = view.width, h = view.height;
  // Texel k's centre lies at (k + 0.5) / size.
  setup.s = tri.Make(v[0]->u[index] * w - 0.5, v[1]->u[index] * w - 0.5, v[2]->u[index] * w - 0.5);
  setup.t = tri.Make(v[0]->v[index] * h - 0.5, v[1]->v[index] * h - 0.5, v[2]->v[index] * h - 0.5);
  return setup;
}

// ---- Coverage ----

inline std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {  // b > 0
  std::int64_t q = a / b;
  if ((a % b) != 0 && a < 0) --q;
  return q;
}

inline std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// Calls span(y, x0, x1) for every row of pixels whose centres (i, j) the triangle
// covers, by the top-left rule, within [0, width) x [0, height).
template <class SpanFn>
void Cover(const double px[3], const double py[3], int width, int height, SpanFn&& span) {
  std::int64_t X[3], Y[3];
  for (int i = 0; i < 3; ++i) {
    X[i] = NumberCast<std::int64_t>(std::floor(px[i] * kSubScale + 0.5));
    Y[i] = NumberCast<std::int64_t>(std::floor(py[i] * kSubScale + 0.5));
  }
  std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
  if (area == 0) return;
  if (area < 0) {
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
  }
  struct Edge {
    std::int64_t ax, ay, dx, dy, need;
  } edges[3];
  for (int i = 0; i < 3; ++i) {
    const int a = (i + 1) % 3, b = (i + 2) % 3;
    Edge& e = edges[i];
    e.ax = X[a];
    e.ay = Y[a];
    e.dx = X[b] - X[a];
    e.dy = Y[b] - Y[a];
    const bool topLeft = e.dy < 0 || (e.dy == 0 && e.dx > 0);
    e.need = topLeft ? 0 : 1;
  }
  const std::int64_t yMinFixed = std::min({Y[0], Y[1], Y[2]}), yMaxFixed = std::max({Y[0], Y[1], Y[2]});
  const std::int64_t rowFirst = std::max<std::int64_t>(CeilDiv(yMinFixed, 1 << kSubBits), 0);
  const std::int64_t rowLast = std::min<std::int64_t>(FloorDiv(yMaxFixed, 1 << kSubBits), height - 1);
  const std::int64_t S = 1 << kSubBits;
  for (std::int64_t j = rowFirst; j <= rowLast; ++j) {
    const std::int64_t pyFixed = j * S;
    std::int64_t lo = 0, hi = width - 1;
    for (const Edge& e : edges) {
      // w(i) = dx * (py - ay) - dy * (i * S - ax) >= need
      const std::int64_t k = e.dx * (pyFixed - e.ay) + e.dy * e.ax;
      const std::int64_t a = -e.dy * S;
      if (a == 0) {
        if (k < e.need) {
          lo = 1;
          hi = 0;
        }
      } else if (a > 0) {
        lo = std::max(lo, CeilDiv(e.need - k, a));
      } else {
        hi = std::min(hi, FloorDiv(k - e.need, -a));
      }
    }
    if (lo <= hi) span(static_cast<int>(j), static_cast<int>(lo), static_cast<int>(hi));
  }
}

// Cuts a polygon to x >= lo, x <= hi, y >= lo, y <= hi (Sutherland-Hodgman). New points
// are computed from the inside end of each edge, so two triangles sharing an edge get
// the same points.
int ClipPolygon(double (*pts)[2], int n, double (*out)[2], int axis, double bound, bool keepBelow) {
  auto inside = [&](const double* p) { return keepBelow ? p[axis] <= bound : p[axis] >= bound; };
  int m = 0;
  for (int i = 0; i < n; ++i) {
    const double* a = pts[i];
    const double* b = pts[(i + 1) % n];
    const bool ia = inside(a), ib = inside(b);
    if (ia) {
      out[m][0] = a[0];
      out[m][1] = a[1];
      ++m;
    }
    if (ia != ib) {
      const double* in = ia ? a : b;
      const double* outside = ia ? b : a;
      const double t = (bound - in[axis]) / (outside[axis] - in[axis]);
      out[m][axis] = bound;
      out[m][1 - axis] = in[1 - axis] + t * (outside[1 - axis] - in[1 - axis]);
      ++m;
    }
  }
  return m;
}

// Covers the triangle, first clipped to a band one pixel beyond the target when it
// reaches outside it (the band's edges pass through no pixel centre of the target).
template <class SpanFn>
void CoverClipped(const Triangle& tri, int width, int height, SpanFn&& span) {
  const double left = -1, top = -1, right = width, bottom = height;
  bool inside = true;
  for (int i = 0; i < 3; ++i) {
    inside = inside && tri.x[i] >= left && tri.x[i] <= right && tri.y[i] >= top && tri.y[i] <= bottom;
  }
  if (inside) {
    Cover(tri.x, tri.y, width, height, span);
    return;
  }
  double a[8][2], b[8][2];
  for (int i = 0; i < 3; ++i) {
    a[i][0] = tri.x[i];
    a[i][1] = tri.y[i];
  }
  int n = ClipPolygon(a, 3, b, 0, left, false);
  n = ClipPolygon(b, n, a, 0, right, true);
  n = ClipPolygon(a, n, b, 1, top, false);
  n = ClipPolygon(b, n, a, 1, bottom, true);
  for (int k = 1; k + 1 < n; ++k) {
    const double fx[3] = {a[0][0], a[k][0], a[k + 1][0]};
    const double fy[3] = {a[0][1], a[k][1], a[k + 1][1]};
    Cover(fx, fy, width, height, span);
  }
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

class TriangleDrawer {
 public:
  TriangleDrawer(const Pipeline& p, std::vector<std::uint32_t>& scratch) : p_(p), scratch_(scratch) {}

  // False when the triangle has a non-finite value.
  bool Draw(const Rasterizer::Vertex& a, const Rasterizer::Vertex& b, const Rasterizer::Vertex& c) {
    const Rasterizer::Vertex* v[3] = {&a, &b, &c};
    const int stages = std::max(p_.stages, 1);
    if (!Finite(a, stages) || !Finite(b, stages) || !Finite(c, stages)) return false;
    Triangle tri;
    for (int i = 0; i < 3; ++i) {
      tri.x[i] = v[i]->x;
      tri.y[i] = v[i]->y;
    }
    tri.det = (tri.x[1] - tri.x[0]) * (tri.y[2] - tri.y[0]) - (tri.x[2] - tri.x[0]) * (tri.y[1] - tri.y[0]);
    if (tri.det == 0 || !std::isfinite(tri.det)) return true;
    // On screen (y down) a positive determinant runs clockwise.
    if ((p_.cull == D3DCULL_CW && tri.det > 0) || (p_.cull == D3DCULL_CCW && tri.det < 0)) return true;
    if (p_.standard) {
      DrawStandard(tri, v);
    } else {
      DrawGeneric(tri, v);
    }
    return true;
  }

 private:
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

  void StartColour(const Triangle& tri, double x, double y, std::int64_t c[4], std::int64_t dc[4]) const {
    for (int k = 0; k < 4; ++k) {
      c[k] = ToFixed(tri.At(colour_[k], x, y));
      dc[k] = ToFixed(colour_[k].dx);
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
    TexMode texMode = TexMode::None;
    TextureSetup tex;
    Span span;
    bool opaque = opaqueDiffuse_;
    if (p_.useTexture) {
      tex = SetUpTexture(p_.stage[0], tri, v, 0);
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
    if (texMode != TexMode::None) {
      span.ds = ToFixed(tex.s.dx);
      span.dt = ToFixed(tex.t.dx);
    }
    CoverClipped(tri, p_.width, p_.height, [&](int y, int x0, int x1) {
      span.count = x1 - x0 + 1;
      span.dst = SpanTarget(y, x0, span.count);
      if (texMode != TexMode::None) {
        span.s = ToFixed(tri.At(tex.s, x0, y));
        span.t = ToFixed(tri.At(tex.t, x0, y));
      }
      if (colorMode == ColorMode::Gouraud) {
        std::int64_t c[4], dc[4];
        StartColour(tri, x0, y, c, dc);
        for (int k = 0; k < 4; ++k) {
          span.c[k] = static_cast<std::int32_t>(std::clamp<std::int64_t>(c[k], -(1 << 30), 1 << 30));
          span.dc[k] = static_cast<std::int32_t>(std::clamp<std::int64_t>(dc[k], -(1 << 24), 1 << 24));
        }
      }
      fill(span);
      FinishSpan(y, x0, span.count);
    });
  }

  void DrawGeneric(const Triangle& tri, const Rasterizer::Vertex* v[3]) {
    SetUpColour(tri, v, 0);
    TextureSetup tex[kTextureStageCount];
    bool textured[kTextureStageCount] = {};
    for (int i = 0; i < p_.stages; ++i) {
      if (p_.stage[i].texture == nullptr) continue;
      textured[i] = true;
      tex[i] = SetUpTexture(p_.stage[i], tri, v, i);
    }
    PixelInputs in;
    in.specular = v[0]->specular;
    in.diffuse = flat_;
    CoverClipped(tri, p_.width, p_.height, [&](int y, int x0, int x1) {
      const int count = x1 - x0 + 1;
      std::uint32_t* dst = SpanTarget(y, x0, count);
      std::int64_t s[kTextureStageCount] = {}, t[kTextureStageCount] = {};
      std::int64_t ds[kTextureStageCount] = {}, dt[kTextureStageCount] = {};
      for (int i = 0; i < p_.stages; ++i) {
        if (!textured[i]) continue;
        s[i] = ToFixed(tri.At(tex[i].s, x0, y));
        t[i] = ToFixed(tri.At(tex[i].t, x0, y));
        ds[i] = ToFixed(tex[i].s.dx);
        dt[i] = ToFixed(tex[i].t.dx);
      }
      std::int64_t c[4] = {}, dc[4] = {};
      if (gouraud_) StartColour(tri, x0, y, c, dc);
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
      FinishSpan(y, x0, count);
    });
  }

  const Pipeline& p_;
  std::vector<std::uint32_t>& scratch_;
  bool gouraud_ = false;
  bool opaqueDiffuse_ = true;
  std::uint32_t flat_ = 0xFFFFFFFF;
  Plane colour_[4];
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
    IDirectDrawSurface7* texture = p.stage[i].texture;
    if (texture == nullptr) continue;
    const IDirectDrawSurface7::TexelView view = texture->View();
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
bool DrawLine(const Pipeline& p, const Rasterizer::Vertex& a, const Rasterizer::Vertex& b) {
  const int stages = std::max(p.stages, 1);
  if (!Finite(a, stages) || !Finite(b, stages)) return false;
  double t0 = 0, t1 = 1;
  const double x0 = a.x, y0 = a.y, dx = b.x - a.x, dy = b.y - a.y;
  auto clip = [&](double q, double r) {  // keep where q * t <= r
    if (q == 0) return r >= 0;
    const double t = r / q;
    if (q < 0) {
      t0 = std::max(t0, t);
    } else {
      t1 = std::min(t1, t);
    }
    return t0 <= t1;
  };
  if (!clip(-dx, x0 + 1) || !clip(dx, p.width - x0) || !clip(-dy, y0 + 1) || !clip(dy, p.height - y0)) return true;
  const bool xMajor = std::fabs(dx) >= std::fabs(dy);
  const double major0 = xMajor ? x0 : y0, majorD = xMajor ? dx : dy;
  if (majorD == 0) return true;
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
    if (x >= 0 && x < p.width && y >= 0 && y < p.height) ShadeAt(p, x, y, a, b, t);
  }
  return true;
}

bool DrawPoint(const Pipeline& p, const Rasterizer::Vertex& a) {
  if (!Finite(a, std::max(p.stages, 1))) return false;
  const double fx = std::floor(a.x + 0.5), fy = std::floor(a.y + 0.5);
  if (fx >= 0 && fx < p.width && fy >= 0 && fy < p.height) {
    ShadeAt(p, static_cast<int>(fx), static_cast<int>(fy), a, a, 0);
  }
  return true;
}

float ReadFloat(const std::uint8_t* p) {
  float f;
  std::memcpy(&f, p, 4);
  return f;
}

}  // namespace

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
  vertices_.resize(count);
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (DWORD i = 0; i < count; ++i) {
    const std::uint8_t* at = bytes + static_cast<std::size_t>(i) * layout.stride;
    Vertex& v = vertices_[i];
    v.x = ReadFloat(at);
    v.y = ReadFloat(at + 4);
    v.diffuse = 0xFFFFFFFF;
    v.specular = 0;
    if (layout.diffuse >= 0) std::memcpy(&v.diffuse, at + layout.diffuse, 4);
    if (layout.specular >= 0) std::memcpy(&v.specular, at + layout.specular, 4);
    for (DWORD s = 0; s < kTextureStageCount; ++s) {
      const int set = static_cast<int>(state.stageStates[s][D3DTSS_TEXCOORDINDEX] & 0xFFFF);
      v.u[s] = v.v[s] = 0;
      if (set < layout.texCount) {
        v.u[s] = ReadFloat(at + layout.tex[set]);
        v.v[s] = ReadFloat(at + layout.tex[set] + 4);
      }
    }
  }
  const Pipeline pipeline = MakePipeline(target, state);
  bool ok = true;
  const std::vector<Vertex>& v = vertices_;
  TriangleDrawer triangles(pipeline, scratch_);
  switch (type) {
    case D3DPT_POINTLIST:
      for (DWORD i = 0; i < count; ++i) ok &= DrawPoint(pipeline, v[i]);
      break;
    case D3DPT_LINELIST:
      for (DWORD i = 0; i + 1 < count; i += 2) ok &= DrawLine(pipeline, v[i], v[i + 1]);
      break;
    case D3DPT_LINESTRIP:
      for (DWORD i = 0; i + 1 < count; ++i) ok &= DrawLine(pipeline, v[i], v[i + 1]);
      break;
    case D3DPT_TRIANGLELIST:
      for (DWORD i = 0; i + 2 < count; i += 3) ok &= triangles.Draw(v[i], v[i + 1], v[i + 2]);
      break;
    case D3DPT_TRIANGLESTRIP:
      // Every second triangle is turned round so that all keep the first one's winding.
      for (DWORD i = 0; i + 2 < count; ++i) {
        ok &= (i % 2 == 0) ? triangles.Draw(v[i], v[i + 1], v[i + 2]) : triangles.Draw(v[i + 1], v[i], v[i + 2]);
      }
      break;
    case D3DPT_TRIANGLEFAN:
      for (DWORD i = 1; i + 1 < count; ++i) ok &= triangles.Draw(v[0], v[i], v[i + 1]);
      break;
  }
  target.Touch();
  return ok ? D3D_OK : DDERR_INVALIDPARAMS;
}

void Rasterizer::Clear(IDirectDrawSurface7& target, DWORD count, const D3DRECT* rects, DWORD color) {
  const D3DRECT whole{0, 0, static_cast<std::int32_t>(target.Width()), static_cast<std::int32_t>(target.Height())};
  if (rects == nullptr || count == 0) {
    rects = &whole;
    count = 1;
  }
  const PixelFormat format = target.Format();
  const int bytes = BytesPerPixel(format);
  std::uint8_t encoded[4];
  EncodePixel(format, color, encoded);
  for (DWORD r = 0; r < count; ++r) {
    const int x1 = std::max(rects[r].x1, 0), y1 = std::max(rects[r].y1, 0);
    const int x2 = std::min(rects[r].x2, whole.x2), y2 = std::min(rects[r].y2, whole.y2);
    for (int y = y1; y < y2; ++y) {
      std::uint8_t* row = target.Row(static_cast<DWORD>(y));
      if (bytes == 4) {
        std::fill(reinterpret_cast<std::uint32_t*>(row) + x1, reinterpret_cast<std::uint32_t*>(row) + x2, color);
      } else {
        for (int x = x1; x < x2; ++x) std::memcpy(row + x * 2, encoded, 2);
      }
    }
  }
  target.Touch();
}

}  // namespace tarn::platform::video
