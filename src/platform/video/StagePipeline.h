#pragma once
// The state of one draw call as the rasteriser reads it: its texture stages, blend and
// target, with the generic stage combiner that shades a pixel for any of them. Most
// calls take the standard path instead (stage 0 alone, texture times diffuse in some
// form), which the span loops draw.
#include <cstdint>
#include <vector>

#include "platform/video/IDirectDrawSurface7.h"
#include "platform/video/PixelCodec.h"
#include "platform/video/Rasterizer.h"
#include "platform/video/SpanFill.h"

namespace tarn::platform::video::raster {

// Pixels of the target, inclusive: those a primitive may change.
struct PixelBox {
  int left, top, right, bottom;
  bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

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
  const IDirectDrawSurface7::TexelView* views = nullptr;  // set when the call is drawn
};

inline bool Mipmapped(DWORD mipFilter) { return mipFilter == D3DTFP_POINT || mipFilter == D3DTFP_LINEAR; }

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

// The pipeline of a call; the views of its textures' levels are appended to `views`.
Pipeline MakePipeline(IDirectDrawSurface7& target, const Rasterizer::State& state,
                      std::vector<IDirectDrawSurface7::TexelView>& views);

// Everything of a call's pipeline that makes its pixels, but for the vertices: the states
// and, for every texture level it reads, which surface that is and how often its pixels
// have changed.
std::uint64_t HashPipeline(const Pipeline& p);

// Whether every call goes through the generic stage combiner, the standard path left
// out (for tests: see Rasterizer.h for where their pixels may differ).
void ForceGenericCombiner(bool forced);

// ---- Generic stage combining, for whatever the standard path does not cover ----

struct PixelInputs {
  std::uint32_t diffuse = 0xFFFFFFFF;
  std::uint32_t specular = 0;
  std::uint32_t texel[kTextureStageCount] = {0xFFFFFFFF, 0xFFFFFFFF};
};

inline std::uint32_t Argument(DWORD arg, const PixelInputs& in, std::uint32_t current, std::uint32_t texel,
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

inline std::uint32_t Operate(DWORD op, std::uint32_t a, std::uint32_t b) {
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

inline std::uint32_t Combine(const Pipeline& p, const PixelInputs& in) {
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

inline std::uint32_t BlendPixel(const Pipeline& p, std::uint32_t src, std::uint32_t dst) {
  switch (p.blend) {
    case BlendMode::Replace: return src;
    case BlendMode::Normal: return BlendNormal(src, dst);
    case BlendMode::Additive: return BlendAdditive(src, dst);
    case BlendMode::Generic: break;
  }
  return BlendGeneric(src, dst, p.srcBlend, p.destBlend);
}

inline void PutPixel(const Pipeline& p, int x, int y, std::uint32_t src) {
  std::uint8_t* at = p.target->Row(static_cast<DWORD>(y)) + x * BytesPerPixel(p.targetFormat);
  EncodePixel(p.targetFormat, BlendPixel(p, src, DecodePixel(p.targetFormat, at)), at);
}

}  // namespace tarn::platform::video::raster
