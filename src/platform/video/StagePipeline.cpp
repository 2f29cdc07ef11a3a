/*
 * Turns a draw call's device states into the Pipeline the rasteriser reads, and hashes that
 * pipeline. MakePipeline copies the blend, cull and per-stage states, appends a texel view for
 * every level of each bound texture to the caller's vector, and counts the stages up to the first
 * disabled one. Unless ForceGenericCombiner has set the shared flag, it then marks a call of at
 * most one stage as standard when stage 0 only selects or multiplies texture and diffuse.
 * HashPipeline mixes the same states with each texture level's serial and change count.
 */
#include "platform/video/StagePipeline.h"

#include <atomic>

#include "platform/video/RecordingHash.h"

namespace tarn::platform::video::raster {
namespace {

// Read once in each MakePipeline, so a pipeline already built keeps the path it was given.
std::atomic<bool> g_genericOnly{false};

// Bit flags: 1 for texture, 2 for diffuse. Modulating both gives 3, and 0 means the operation
// reads neither.
constexpr int kUseTex = 1, kUseDiff = 2, kOther = -1;

// Which of texture and diffuse one operation of stage 0 combines, or kOther.
int ClassifyOperation(DWORD op, DWORD arg1, DWORD arg2, bool hasTexture) {
  auto arg = [hasTexture](DWORD a) {
    switch (a) {
      // With no texture bound, the argument counts as white (0), so it adds no flag.
      case D3DTA_TEXTURE: return hasTexture ? kUseTex : 0;
      case D3DTA_DIFFUSE:
      case D3DTA_CURRENT: return kUseDiff;
      default: return kOther;
    }
  };
  switch (op) {
    // A disabled stage 0 passes the diffuse colour on unchanged.
    case D3DTOP_DISABLE: return kUseDiff;
    case D3DTOP_SELECTARG1: return arg(arg1);
    case D3DTOP_SELECTARG2: return arg(arg2);
    case D3DTOP_MODULATE: {
      const int a = arg(arg1), b = arg(arg2);
      // Two arguments with the same flag, such as diffuse times current (2 & 2), cannot be written
      // as one OR of flags, so the generic combiner must take them.
      if (a == kOther || b == kOther || (a & b) != 0) return kOther;
      return a | b;
    }
    default: return kOther;
  }
}

BlendMode ClassifyBlend(const DWORD* rs) {
  // With blending off, the blend factors are ignored.
  if (rs[D3DRENDERSTATE_ALPHABLENDENABLE] == 0) return BlendMode::Replace;
  const DWORD src = rs[D3DRENDERSTATE_SRCBLEND], dst = rs[D3DRENDERSTATE_DESTBLEND];
  if (src == D3DBLEND_SRCALPHA && dst == D3DBLEND_INVSRCALPHA) return BlendMode::Normal;
  if (src == D3DBLEND_SRCALPHA && dst == D3DBLEND_ONE) return BlendMode::Additive;
  if (src == D3DBLEND_ONE && dst == D3DBLEND_ZERO) return BlendMode::Replace;
  return BlendMode::Generic;
}

}  // namespace

Pipeline MakePipeline(IDirectDrawSurface7& target, const Rasterizer::State& state,
                      std::vector<IDirectDrawSurface7::TexelView>& views) {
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
  // firstView is the size of views before this stage's levels are appended, and levels is how many
  // were added.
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
  // With no stages at all, colour and alpha keep their kUseDiff defaults, so the pixel is the
  // diffuse colour.
  if (p.stages <= 1 && !g_genericOnly.load(std::memory_order_relaxed)) {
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
      // Channels that do not use the texture are forced to white, so multiplying by it changes
      // nothing. For texture times diffuse colour with diffuse alpha (3 and 2), texOr is
      // 0xFF000000 and diffOr is 0.
      p.texOr = ((colour & kUseTex) != 0 ? 0 : 0x00FFFFFFu) | ((alpha & kUseTex) != 0 ? 0 : 0xFF000000u);
      p.diffOr = ((colour & kUseDiff) != 0 ? 0 : 0x00FFFFFFu) | ((alpha & kUseDiff) != 0 ? 0 : 0xFF000000u);
    }
  }
  return p;
}

std::uint64_t HashPipeline(const Pipeline& p) {
  // Each Mix takes two 32-bit values packed into one 64-bit word.
  std::uint64_t h = Mix(0, static_cast<std::uint64_t>(p.targetFormat) << 32 | static_cast<std::uint32_t>(p.stages));
  h = Mix(h, static_cast<std::uint64_t>(p.blend) << 32 | p.tfactor);
  h = Mix(h, static_cast<std::uint64_t>(p.srcBlend) << 32 | p.destBlend);
  h = Mix(h, static_cast<std::uint64_t>(p.standard) << 32 | p.cull);
  for (const StageInfo& s : p.stage) {
    for (const DWORD value : {s.colorOp, s.colorArg1, s.colorArg2, s.alphaOp, s.alphaArg1, s.alphaArg2, s.addressU,
                              s.addressV, s.magFilter, s.minFilter, s.mipFilter}) {
      h = Mix(h, value);
    }
    if (s.texture == nullptr) continue;
    ForEachLevel(s.texture, s.mipFilter, [&h](IDirectDrawSurface7* level) {
      // Serial and Changes make a new surface, or one whose pixels changed, give a different hash.
      h = Mix(Mix(h, level->Serial()), level->Changes());
    });
  }
  return h;
}

void ForceGenericCombiner(bool forced) { g_genericOnly.store(forced, std::memory_order_relaxed); }

}  // namespace tarn::platform::video::raster
