/*
 * Keeps the device's render states, texture-stage states, bound textures and target, and passes
 * each Clear and DrawPrimitive to a Rasterizer along with them. IDirect3D7 only creates devices
 * that share its display state. Both classes count references atomically and delete themselves
 * when the count reaches zero. A device holds one reference to its target and one to each bound
 * texture, dropping them on replacement and in the destructor. EndScene flushes the rasterizer,
 * and BeginScene refuses to start on a lost display.
 */
#include "platform/video/IDirect3DDevice7.h"

#include "platform/video/DisplayState.h"
#include "platform/video/IDirectDrawSurface7.h"
#include "platform/video/Rasterizer.h"
#include "platform/video/RenderPool.h"

namespace tarn::platform::video {

IDirect3D7::IDirect3D7(std::shared_ptr<DisplayState> display) : display_(std::move(display)) {}

ULONG IDirect3D7::AddRef() { return ++refs_; }

// At zero the object deletes itself, so the caller must not touch it afterwards.
ULONG IDirect3D7::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

// The out pointer is set to null first, so a refusal for missing caps still leaves it null.
HRESULT IDirect3D7::CreateDevice(IDirectDrawSurface7* target, IDirect3DDevice7** out) {
  if (target == nullptr || out == nullptr) return DDERR_INVALIDPARAMS;
  *out = nullptr;
  if ((target->Caps() & DDSCAPS_3DDEVICE) == 0) return DDERR_INVALIDCAPS;
  *out = new IDirect3DDevice7(display_, target);
  return D3D_OK;
}

// The rasterizer is built from the display_ member rather than the moved-from parameter; this
// works because display_ is declared before rasterizer_. Without a display it gets zero worker
// threads.
IDirect3DDevice7::IDirect3DDevice7(std::shared_ptr<DisplayState> display, IDirectDrawSurface7* target)
    : display_(std::move(display)),
      target_(target),
      rasterizer_(std::make_unique<Rasterizer>(display_, display_ != nullptr ? RenderThreads() : 0)) {
  if (target_ != nullptr) target_->AddRef();
  renderStates_[D3DRENDERSTATE_ZENABLE] = 0;
  renderStates_[D3DRENDERSTATE_SRCBLEND] = D3DBLEND_ONE;
  renderStates_[D3DRENDERSTATE_DESTBLEND] = D3DBLEND_ZERO;
  renderStates_[D3DRENDERSTATE_CULLMODE] = D3DCULL_NONE;
  renderStates_[D3DRENDERSTATE_TEXTUREFACTOR] = 0xFFFFFFFF;
  renderStates_[D3DRENDERSTATE_TEXTUREPERSPECTIVE] = 1;
  renderStates_[D3DRENDERSTATE_CLIPPING] = 1;
  renderStates_[D3DRENDERSTATE_LIGHTING] = 1;
  for (DWORD stage = 0; stage < kTextureStageCount; ++stage) {
    DWORD* s = stageStates_[stage];
    s[D3DTSS_COLOROP] = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    s[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    s[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    s[D3DTSS_ALPHAOP] = stage == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
    s[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    s[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    s[D3DTSS_TEXCOORDINDEX] = stage;
    // The combined address state and its U and V parts start equal, matching what
    // SetTextureStageState keeps in step.
    s[D3DTSS_ADDRESS] = s[D3DTSS_ADDRESSU] = s[D3DTSS_ADDRESSV] = D3DTADDRESS_WRAP;
    s[D3DTSS_MAGFILTER] = D3DTFG_POINT;
    s[D3DTSS_MINFILTER] = D3DTFN_POINT;
    s[D3DTSS_MIPFILTER] = D3DTFP_NONE;
  }
}

IDirect3DDevice7::~IDirect3DDevice7() {
  // The workers are joined, and every surface a recorded call held is let go.
  rasterizer_.reset();
  for (IDirectDrawSurface7* texture : textures_) {
    if (texture != nullptr) texture->Release();
  }
  if (target_ != nullptr) target_->Release();
}

ULONG IDirect3DDevice7::AddRef() { return ++refs_; }

ULONG IDirect3DDevice7::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

HRESULT IDirect3DDevice7::GetCaps(D3DDEVICEDESC7* caps) {
  if (caps == nullptr) return DDERR_INVALIDPARAMS;
  *caps = D3DDEVICEDESC7{};
  constexpr DWORD kFilters = D3DPTFILTERCAPS_NEAREST | D3DPTFILTERCAPS_LINEAR | D3DPTFILTERCAPS_MIPNEAREST |
                             D3DPTFILTERCAPS_LINEARMIPNEAREST | D3DPTFILTERCAPS_LINEARMIPLINEAR;
  constexpr DWORD kBlends = 0x3FF;  // every factor from ZERO to INVDESTCOLOR
  // Lines and triangles report the same capabilities.
  for (D3DPRIMCAPS* prim : {&caps->dpcLineCaps, &caps->dpcTriCaps}) {
    prim->dwTextureFilterCaps = kFilters;
    prim->dwSrcBlendCaps = kBlends;
    prim->dwDestBlendCaps = kBlends;
    prim->dwTextureAddressCaps = 0x7;  // wrap, mirror, clamp
  }
  caps->dwMinTextureWidth = caps->dwMinTextureHeight = 1;
  caps->dwMaxTextureWidth = caps->dwMaxTextureHeight = 4096;
  caps->dwFVFCaps = 8;  // texture coordinate sets
  caps->wMaxTextureBlendStages = kTextureStageCount;
  caps->wMaxSimultaneousTextures = kTextureStageCount;
  return D3D_OK;
}

HRESULT IDirect3DDevice7::SetRenderState(DWORD state, DWORD value) {
  // The state indexes a fixed array, so an out-of-range value is refused instead of written.
  if (state >= kRenderStateCount) return DDERR_INVALIDPARAMS;
  renderStates_[state] = value;
  return D3D_OK;
}

HRESULT IDirect3DDevice7::GetRenderState(DWORD state, DWORD* value) {
  if (state >= kRenderStateCount || value == nullptr) return DDERR_INVALIDPARAMS;
  *value = renderStates_[state];
  return D3D_OK;
}

HRESULT IDirect3DDevice7::SetTextureStageState(DWORD stage, DWORD state, DWORD value) {
  if (stage >= kTextureStageCount || state >= kTextureStageStateCount) return DDERR_INVALIDPARAMS;
  stageStates_[stage][state] = value;
  // Setting D3DTSS_ADDRESS also sets U and V; setting U or V alone leaves the combined value as it
  // was.
  if (state == D3DTSS_ADDRESS) stageStates_[stage][D3DTSS_ADDRESSU] = stageStates_[stage][D3DTSS_ADDRESSV] = value;
  return D3D_OK;
}

HRESULT IDirect3DDevice7::GetTextureStageState(DWORD stage, DWORD state, DWORD* value) {
  if (stage >= kTextureStageCount || state >= kTextureStageStateCount || value == nullptr) return DDERR_INVALIDPARAMS;
  *value = stageStates_[stage][state];
  return D3D_OK;
}

HRESULT IDirect3DDevice7::SetTexture(DWORD stage, IDirectDrawSurface7* texture) {
  if (stage >= kTextureStageCount) return DDERR_INVALIDPARAMS;
  // The reference is added before the old one is dropped, so binding the same texture again cannot
  // release it while it is being swapped.
  if (texture != nullptr) texture->AddRef();
  if (textures_[stage] != nullptr) textures_[stage]->Release();
  textures_[stage] = texture;
  return D3D_OK;
}

HRESULT IDirect3DDevice7::GetTexture(DWORD stage, IDirectDrawSurface7** texture) {
  if (stage >= kTextureStageCount || texture == nullptr) return DDERR_INVALIDPARAMS;
  *texture = textures_[stage];
  // The caller must Release the texture it receives.
  if (*texture != nullptr) (*texture)->AddRef();
  return D3D_OK;
}

HRESULT IDirect3DDevice7::SetRenderTarget(IDirectDrawSurface7* target, DWORD) {
  if (target == nullptr) return DDERR_INVALIDPARAMS;
  if ((target->Caps() & DDSCAPS_3DDEVICE) == 0) return DDERR_INVALIDCAPS;
  // Same add-before-release order as SetTexture, for the same reason.
  target->AddRef();
  if (target_ != nullptr) target_->Release();
  target_ = target;
  return D3D_OK;
}

HRESULT IDirect3DDevice7::BeginScene() {
  // Scenes do not nest.
  if (inScene_) return D3DERR_SCENE_IN_SCENE;
  // inScene_ stays false here, so a following EndScene answers D3DERR_SCENE_NOT_IN_SCENE.
  if (display_ != nullptr && FAILED(display_->LostState())) {
    // Nothing is drawn until the device is made again: the workers are not needed.
    rasterizer_->Stop();
    return DDERR_SURFACELOST;
  }
  inScene_ = true;
  return D3D_OK;
}

HRESULT IDirect3DDevice7::EndScene() {
  if (!inScene_) return D3DERR_SCENE_NOT_IN_SCENE;
  inScene_ = false;
  rasterizer_->Flush();
  return D3D_OK;
}

// Needs no open scene. Depth and stencil values are ignored, and nothing happens unless
// D3DCLEAR_TARGET is set.
HRESULT IDirect3DDevice7::Clear(DWORD count, const D3DRECT* rects, DWORD flags, DWORD color, float, DWORD) {
  if (target_ == nullptr) return DDERR_INVALIDPARAMS;
  if ((flags & D3DCLEAR_TARGET) != 0) rasterizer_->Clear(*target_, count, rects, color);
  return D3D_OK;
}

HRESULT IDirect3DDevice7::DrawPrimitive(DWORD type, DWORD fvf, const void* vertices, DWORD count, DWORD) {
  if (target_ == nullptr) return DDERR_INVALIDPARAMS;
  // The call is handed the render states, stage states and bound textures as they stand now.
  Rasterizer::State state;
  state.renderStates = renderStates_;
  state.stageStates = stageStates_;
  state.textures = textures_;
  return rasterizer_->Draw(*target_, state, type, fvf, vertices, count);
}

}  // namespace tarn::platform::video
