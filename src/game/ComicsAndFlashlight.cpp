// The phrase search of comic clips and the two-texture flashlight drawing.
#include <cstdint>

#include "clips/Clip.h"
#include "clips/ClipObject.h"
#include "clips/ClipViewObject.h"
#include "clips/TextObject.h"
#include "game/GameFunctions.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/RenderBatch.h"
#include "graphics/Renderer.h"
#include "graphics/Surface.h"
#include "log/SubSystemLogClient.h"
#include "misc/Matrix.h"
#include "platform/video/VideoTypes.h"

namespace game {
namespace {

using tarn::misc::anim::CClipObject;

bool IsPhrase(const CClipObject& object) {
  return std::string(object.GetType()) == tarn::misc::anim::CTextObject::GetClassType() &&
         (object.GetId().empty() || object.GetId()[0] != '_');
}

// The first key after the object's time that is visible right after an invisible key.
int PhraseCandidate(const CClipObject& phrase) {
  const int now = phrase.GetTime();
  bool previousVisible = false;
  for (const auto& key : phrase.GetKeyStateList()) {
    const bool visible = key.State.Color.Alpha > 0;
    if (!previousVisible && key.Time > now && visible) return key.Time;
    previousVisible = visible;
  }
  return -1;
}

struct FlashlightVertex {
  float x, y, z, rhw;
  std::uint32_t diffuse, specular;
  float tu1, tv1, tu2, tv2;
};
static_assert(sizeof(FlashlightVertex) == 40, "the flashlight vertex layout is fixed");

constexpr std::uint32_t kFlashlightFvf = tarn::platform::video::D3DFVF_XYZRHW | tarn::platform::video::D3DFVF_DIFFUSE |
                                         tarn::platform::video::D3DFVF_SPECULAR | tarn::platform::video::D3DFVF_TEX2;
static_assert(kFlashlightFvf == 0x2C4, "the flashlight vertex format is fixed");

const tarn::graphics::TexturePart* FirstPart(const tarn::graphics::CAnimatedTexture* texture) {
  if (!texture) return nullptr;
  const tarn::graphics::CTexture* frame = texture->GetTexture(0.0f);
  return frame ? frame->GetPart(0) : nullptr;
}

}  // namespace

int FindNextPhraseTime(const tarn::misc::anim::CClip& clip) {
  int result = -1;
  for (const CClipObject* object : clip.GetObjectList()) {
    int candidate = -1;
    if (IsPhrase(*object)) {
      candidate = PhraseCandidate(*object);
    } else if (const auto* nested = dynamic_cast<const tarn::misc::anim::CClipViewObject*>(object)) {
      candidate = FindNextPhraseTime(nested->GetClip());
    }
    if (result == -1 || (candidate != -1 && candidate < result)) result = candidate;
  }
  return result;
}

int SkipComicsToNextPhrase(tarn::misc::anim::CClip& clip) {
  const int time = FindNextPhraseTime(clip);
  if (time != -1) clip.MoveTime(time);
  return time;
}

void RenderFlashlightEffect(tarn::graphics::CRenderer& renderer, const tarn::graphics::CAnimatedTexture* cover,
                            const tarn::graphics::CAnimatedTexture* spot, float x, float y) {
  using namespace tarn::platform::video;
  const tarn::graphics::TexturePart* coverPart = FirstPart(cover);
  const tarn::graphics::TexturePart* spotPart = FirstPart(spot);
  if (!coverPart || !spotPart || !coverPart->surface || !spotPart->surface) {
    tarn::graphics::GetLog().LogString(tarn::core::Error, "RenderFlashlightEffect: a texture or its first frame is missing");
    return;
  }
  const float W = static_cast<float>(coverPart->width);
  const float H = static_cast<float>(coverPart->height);
  const int w = spotPart->width;
  const int h = spotPart->height;
  const float sx = x - static_cast<float>(w / 2);
  const float sy = y - static_cast<float>(h / 2);
  const float corners[6][4] = {{0, 0, 0, 0}, {W, 0, 1, 0}, {0, H, 0, 1}, {0, H, 0, 1}, {W, 0, 1, 0}, {W, H, 1, 1}};
  const tarn::misc::Matrix<float> transform =
      renderer.GetMatrix() * tarn::misc::MatrixScale(renderer.GetScale().X, renderer.GetScale().Y) *
      tarn::misc::MatrixTranslation(renderer.GetOffset().X, renderer.GetOffset().Y);
  FlashlightVertex vertices[6];
  for (int i = 0; i < 6; ++i) {
    const auto& c = corners[i];
    const tarn::misc::FloatVector p = tarn::misc::FloatVector(c[0], c[1]) * transform;
    vertices[i] = {p.X, p.Y, 0.0f, 1.0f, 0xFFFFFFFFu, 0u, c[2], c[3],
                   w ? (c[0] - sx) / static_cast<float>(w) : 0.0f, h ? (c[1] - sy) / static_cast<float>(h) : 0.0f};
  }
  auto& batch = renderer.GetBatch();
  batch.SetAdditiveBlend(false);
  batch.SetTexture(0, coverPart->surface->GetDDSurface());
  batch.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  batch.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  batch.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  batch.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  batch.SetTexture(1, spotPart->surface->GetDDSurface());
  batch.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  batch.SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
  batch.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  batch.SetTextureStageState(1, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  batch.SetTextureStageState(1, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  batch.SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  batch.AddVertices(4, vertices, 6, kFlashlightFvf, sizeof(FlashlightVertex));
  batch.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  batch.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  batch.SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_CURRENT);
  batch.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  batch.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  batch.SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
  batch.SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  batch.SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  batch.SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
}

}  // namespace game
