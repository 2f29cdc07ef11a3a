/*
 * Batches vertices for a fixed-function device and keeps two copies of the texture-stage and blend
 * state. The wanted copy is changed freely by the setters; the applied copy mirrors what has been
 * sent. Nothing reaches the device until AddVertices sees a change of state, primitive type,
 * vertex format or stride. It then flushes the pending vertices under the old state, sends only
 * the differing values and starts a new run. SetDevice must come first; without a device, vertices
 * are collected and discarded on flush.
 */
#include "graphics/RenderBatch.h"

#include <cstring>
#include <utility>

#include "graphics/DxResult.h"
#include "log/LogLevel.h"
#include "log/SubSystemLogClient.h"

using namespace tarn::platform::video;

namespace tarn::graphics {
namespace {

// Vertices per whole primitive and the fewest vertices that make a drawable call, by
// primitive type 1 (point list) to 6 (triangle fan).
constexpr unsigned kPrimitiveStep[7] = {0, 1, 2, 1, 3, 1, 1};
// Index 0 is unused. AddVertices rejects any type outside 1 to 6 before indexing.
constexpr unsigned kPrimitiveMin[7] = {0, 1, 2, 2, 3, 3, 3};

// The only stage states ever sent to the device.
constexpr DWORD kAppliedStates[] = {D3DTSS_COLOROP,       D3DTSS_COLORARG1, D3DTSS_COLORARG2,
                                    D3DTSS_ALPHAOP,       D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2,
                                    D3DTSS_TEXCOORDINDEX, D3DTSS_ADDRESSU,  D3DTSS_ADDRESSV,
                                    D3DTSS_MAGFILTER,     D3DTSS_MINFILTER, D3DTSS_MIPFILTER};

bool ValidType(uint32_t type) { return type >= 1 && type <= 6; }

}  // namespace

CRenderBatch::CRenderBatch() { SetDefaultStages(); }

void CRenderBatch::SetDefaultStages() {
  for (int stage = 0; stage < StageCount; ++stage) {
    StageState& s = m_Wanted[stage];
    s = StageState();
    // Stage 0 multiplies the texture by the incoming colour; stage 1 starts disabled.
    const uint32_t op = stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
    s.values[D3DTSS_COLOROP] = op;
    s.values[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
    s.values[D3DTSS_COLORARG2] = D3DTA_CURRENT;
    s.values[D3DTSS_ALPHAOP] = op;
    s.values[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
    s.values[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
    s.values[D3DTSS_ADDRESSU] = D3DTADDRESS_CLAMP;
    s.values[D3DTSS_ADDRESSV] = D3DTADDRESS_CLAMP;
    s.values[D3DTSS_MAGFILTER] = D3DTFG_LINEAR;
    s.values[D3DTSS_MINFILTER] = D3DTFN_LINEAR;
    // Mip filtering stays off until SetTexture binds a surface that has mip levels.
    s.values[D3DTSS_MIPFILTER] = D3DTFP_NONE;
  }
}

bool CRenderBatch::SetDevice(IDirect3DDevice7* device) {
  // Pending vertices are dropped here, not drawn.
  m_Device = device;
  m_Caps = D3DDEVICEDESC7{};
  m_Dirty = false;
  m_AdditiveWanted = false;
  m_AdditiveApplied = false;
  m_Count = 0;
  if (m_Device == nullptr) {
    // With no device, ApplyState does nothing, so there is no state to send.
    return true;
  }
  m_Device->GetCaps(&m_Caps);
  const std::pair<DWORD, DWORD> fixed[] = {{D3DRENDERSTATE_ALPHABLENDENABLE, 1},
                                           {D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA},
                                           {D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA},
                                           {D3DRENDERSTATE_LIGHTING, 0},
                                           {D3DRENDERSTATE_SPECULARENABLE, 0},
                                           {D3DRENDERSTATE_ZWRITEENABLE, 0},
                                           {D3DRENDERSTATE_ZENABLE, 0},
                                           {D3DRENDERSTATE_CULLMODE, D3DCULL_NONE},
                                           {D3DRENDERSTATE_CLIPPING, 0},
                                           {D3DRENDERSTATE_TEXTUREPERSPECTIVE, 0},
                                           {D3DRENDERSTATE_DITHERENABLE, 0}};
  for (const auto& [state, value] : fixed) {
    m_Device->SetRenderState(state, value);
  }
  SetDefaultStages();
  // A full apply sends every tracked value, so the applied copy matches the device even where
  // values equal the defaults.
  ApplyState(true);
  return true;
}

void CRenderBatch::Reset() {
  for (int stage = 0; stage < StageCount; ++stage) {
    SetTexture(stage, nullptr);
  }
  ApplyState(true);
  // Reset also drops pending vertices without drawing them. NoPrimitive differs from every valid
  // type, so the next AddVertices always flushes and applies state first.
  m_PrimitiveType = NoPrimitive;
  m_Count = 0;
}

void CRenderBatch::Flush() {
  if (m_Count == 0) {
    return;
  }
  if (m_Device != nullptr) {
    const HRESULT hr = m_Device->DrawPrimitive(m_PrimitiveType, m_FVF, m_Buffer.data(), m_Count, 0);
    // Failures are handed to CheckResult at error level. The count is cleared either way, so the
    // buffer never stays full.
    CheckResult(hr, L"DrawPrimitiveUP", core::Error);
  }
  m_Count = 0;
}

void CRenderBatch::EndFrame() {
  Flush();
  // The textures are unbound only in the wanted state; the device keeps them until the next apply.
  for (int stage = 0; stage < StageCount; ++stage) {
    SetTexture(stage, nullptr);
  }
}

void CRenderBatch::SetTexture(int stage, IDirectDrawSurface7* surface) {
  if (!ValidStage(stage)) {
    return;
  }
  StageState& wanted = m_Wanted[stage];
  // Rebinding the same surface leaves its mip filter and the dirty flag alone.
  if (surface == wanted.texture) {
    return;
  }
  uint32_t mipFilter = D3DTFP_NONE;
  // Linear mip filtering needs both the device capability and a surface that reports mip levels.
  // Otherwise it is forced off, overriding any earlier SetTextureStageState value.
  if (surface != nullptr &&
      (m_Caps.dpcTriCaps.dwTextureFilterCaps & D3DPTFILTERCAPS_LINEARMIPLINEAR)) {
    DDSURFACEDESC2 desc{};
    desc.dwSize = sizeof desc;
    if (surface->GetSurfaceDesc(&desc) >= 0 && desc.dwMipMapCount != 0) {
      mipFilter = D3DTFP_LINEAR;
    }
  }
  wanted.values[D3DTSS_MIPFILTER] = mipFilter;
  wanted.texture = surface;
  m_Dirty = true;
}

void CRenderBatch::SetTextureStageState(int stage, int state, uint32_t value) {
  if (!ValidStage(stage) || state < 0 || state >= StateCount) {
    return;
  }
  uint32_t& wanted = m_Wanted[stage].values[state];
  // m_Dirty stays set until AddVertices clears it. States outside kAppliedStates are stored and
  // compared but never sent.
  m_Dirty = m_Dirty || wanted != value;
  wanted = value;
}

void CRenderBatch::SetAdditiveBlend(bool additive) {
  m_Dirty = m_Dirty || m_AdditiveWanted != additive;
  m_AdditiveWanted = additive;
}

IDirectDrawSurface7* CRenderBatch::GetWantedTexture(int stage) const {
  return ValidStage(stage) ? m_Wanted[stage].texture : nullptr;
}

uint32_t CRenderBatch::GetWantedState(int stage, int state) const {
  return ValidStage(stage) && state >= 0 && state < StateCount ? m_Wanted[stage].values[state] : 0;
}

bool CRenderBatch::StateDiffers() const {
  // Compares every stored value and both textures, so even a change to an unsent state triggers a
  // flush.
  return m_AdditiveWanted != m_AdditiveApplied || m_Wanted != m_Applied;
}

void CRenderBatch::ApplyBlend() {
  // Only the destination factor changes: ONE adds the source onto the target, while INVSRCALPHA
  // blends normally.
  m_Device->SetRenderState(D3DRENDERSTATE_DESTBLEND,
                           m_AdditiveWanted ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
  m_AdditiveApplied = m_AdditiveWanted;
}

void CRenderBatch::ApplyState(bool full) {
  if (m_Device == nullptr) {
    return;
  }
  for (int stage = 0; stage < StageCount; ++stage) {
    const StageState& wanted = m_Wanted[stage];
    StageState& applied = m_Applied[stage];
    for (DWORD state : kAppliedStates) {
      if (full || wanted.values[state] != applied.values[state]) {
        m_Device->SetTextureStageState(static_cast<DWORD>(stage), static_cast<DWORD>(state),
                                       wanted.values[state]);
      }
    }
    if (full || wanted.texture != applied.texture) {
      m_Device->SetTexture(static_cast<DWORD>(stage), wanted.texture);
    }
    // Copies the whole stage, unsent values included, so StateDiffers is false afterwards.
    applied = wanted;
  }
  if (full || m_AdditiveWanted != m_AdditiveApplied) {
    ApplyBlend();
  }
}

void CRenderBatch::Append(const uint8_t* data, unsigned count) {
  if (count == 0) {
    return;
  }
  // The caller keeps m_Count + count within BufferBytes / m_Stride.
  std::memcpy(m_Buffer.data() + static_cast<size_t>(m_Count) * m_Stride, data,
              static_cast<size_t>(count) * m_Stride);
  m_Count += count;
}

void CRenderBatch::AddVertices(uint32_t type, const void* data, unsigned count, uint32_t fvf,
                               unsigned stride) {
  // A stride too large for even one minimal primitive in an empty buffer is refused, since the
  // split loop below could never make progress.
  if (!ValidType(type) || stride == 0 || BufferBytes / stride < kPrimitiveMin[type]) {
    GetLog().LogFormat(core::Error, L"Refused vertices: primitive type %u, stride %u", type,
                       stride);
    return;
  }
  if (count == 0 || data == nullptr) {
    return;
  }
  // Checking m_Dirty first skips the array comparison when no setter changed anything. Flush runs
  // before ApplyState so that queued vertices draw under the state they were added with.
  if ((m_Dirty && StateDiffers()) || type != m_PrimitiveType || fvf != m_FVF ||
      stride != m_Stride) {
    Flush();
    ApplyState(false);
    m_PrimitiveType = type;
    m_FVF = fvf;
    m_Stride = stride;
  }
  const auto* next = static_cast<const uint8_t*>(data);
  unsigned left = count;
  for (;;) {
    // Example at stride 32: the buffer holds 0x1FFFE0 / 32 = 65535 vertices. With 65530 queued and
    // 10 triangle-list vertices added, room is 5 and n = 3 * (5 / 3) = 3. Those 3 go out with the
    // flush, and the other 7 fit afterwards.
    const unsigned room = BufferBytes / stride - m_Count;
    if (room >= left) {
      break;
    }
    // Split only at whole primitives so that none is torn across two draw calls.
    unsigned n = kPrimitiveStep[type] * (room / kPrimitiveStep[type]);
    if (n < kPrimitiveMin[type]) {
      // If there is too little room for one primitive, nothing more is appended; the buffer is
      // flushed and the next pass starts empty.
      n = 0;
    }
    Append(next, n);
    next += static_cast<size_t>(n) * stride;
    left -= n;
    Flush();
  }
  Append(next, left);
  // Every path above leaves the applied state equal to the wanted one.
  m_Dirty = false;
}

void CRenderBatch::AddStandardVertices(uint32_t type, const void* data, unsigned count) {
  AddVertices(type, data, count, StandardFVF, StandardStride);
}

}  // namespace tarn::graphics
