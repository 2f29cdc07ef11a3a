/*
 * Gives each video test a new display object in SetUp; TearDown releases the device, target,
 * Direct3D and display object in that order and resets the process-wide device-loss and
 * pitch-padding settings, so no test passes state to the next. MakeTarget builds the render target
 * and its device together and must come before Draw, Pixels and At, which use device_ and target_.
 * MakeTexture creates a surface and hands it to Fill, which writes the caller's words into the
 * locked surface row by row. Quad and V build vertices in the layout kStdFvf describes. Tests use
 * the members directly.
 */
#pragma once
// A small drawing setup for the video device tests: a display object, a 32-bit
// render target with a device on it, textures filled from 0xAARRGGBB words, and the
// engine's standard 32-byte vertex.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/video/IDirect3DDevice7.h"
#include "platform/video/IDirectDraw7.h"
#include "platform/video/IDirectDrawSurface7.h"
#include "platform/video/VideoSystem.h"

namespace tarn::platform::video::test {

// Four floats, two 32-bit colours and two floats make 32 bytes, in the order kStdFvf's flags give:
// position with rhw, diffuse, specular, then one texture coordinate pair.
struct StdVertex {
  float x, y, z, rhw;
  std::uint32_t diffuse, specular;
  float u, v;
};
constexpr DWORD kStdFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX1;

// z is 0 and rhw is 1, so with D3DFVF_XYZRHW the position is taken as pixel coordinates; specular
// is always 0.
inline StdVertex V(float x, float y, std::uint32_t colour = 0xFFFFFFFF, float u = 0, float v = 0) {
  return {x, y, 0, 1, colour, 0, u, v};
}

// Two triangles covering (x, y, w, h), shifted by -0.5 as the renderer does.
inline std::vector<StdVertex> Quad(float x, float y, float w, float h, std::uint32_t colour = 0xFFFFFFFF,
                                   float u0 = 0, float v0 = 0, float u1 = 1, float v1 = 1) {
  // Worked: Quad(0, 0, 2, 2) gives l = t = -0.5 and r = b = 1.5.
  const float l = x - 0.5f, t = y - 0.5f, r = x + w - 0.5f, b = y + h - 0.5f;
  // The triangles (l,t),(r,t),(l,b) and (l,b),(r,t),(r,b) share the diagonal from (r,t) to (l,b)
  // and wind the same way.
  return {V(l, t, colour, u0, v0), V(r, t, colour, u1, v0), V(l, b, colour, u0, v1),
          V(l, b, colour, u0, v1), V(r, t, colour, u1, v0), V(r, b, colour, u1, v1)};
}

// The primary surface of a windowed display; null when it cannot be made.
inline IDirectDrawSurface7* WindowedPrimary(IDirectDraw7* dd) {
  DDSURFACEDESC2 desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  IDirectDrawSurface7* primary = nullptr;
  // The cooperative level has to be set before a primary surface is asked for.
  if (dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL) != DD_OK) return nullptr;
  return dd->CreateSurface(&desc, &primary, nullptr) == DD_OK ? primary : nullptr;
}

class VideoFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // Presented frames are kept so that LastPresentedFrame has a frame to return after a Blt or
    // Flip.
    KeepPresentedFrames(true);
    ASSERT_EQ(DirectDrawCreateEx(&dd_), DD_OK);
  }

  void TearDown() override {
    // Children go before what they were made from: the device before its target, and the target
    // and Direct3D before the display object.
    if (device_ != nullptr) device_->Release();
    if (target_ != nullptr) target_->Release();
    if (d3d_ != nullptr) d3d_->Release();
    if (dd_ != nullptr) dd_->Release();
    // Nulling the pointers lets TearDown run twice, as after Restart and then the framework's own
    // call, without releasing anything twice.
    device_ = nullptr;
    target_ = nullptr;
    d3d_ = nullptr;
    dd_ = nullptr;
    // Device loss and pitch padding are global settings; resetting them keeps a test's choice,
    // such as SurfaceTest's padding of 6, out of later tests.
    EndDeviceLoss();
    SetPitchPadding(0);
  }

  // Starts again with a new display object (for tables of cases).
  void Restart() {
    TearDown();
    SetUp();
  }

  // A w x h render target cleared to `clear`, with the renderer's fixed states.
  void MakeTarget(DWORD w, DWORD h, std::uint32_t clear = 0xFF000000, bool sixteenBit = false) {
    ASSERT_EQ(dd_->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
    DDSURFACEDESC2 desc;
    // Without sixteenBit no pixel format is given, so the target takes the default off-screen
    // format, X8R8G8B8 per SurfaceTest.
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = w;
    desc.dwHeight = h;
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    if (sixteenBit) {
      desc.dwFlags |= DDSD_PIXELFORMAT;
      desc.ddpfPixelFormat = DescribePixelFormat(PixelFormat::R5G6B5);
    }
    ASSERT_EQ(dd_->CreateSurface(&desc, &target_, nullptr), DD_OK);
    ASSERT_EQ(dd_->QueryInterface(&d3d_), DD_OK);
    if (immediate_) {
      // With immediate_ set, the device is built directly from the target with no display object
      // instead of through d3d_.
      device_ = new IDirect3DDevice7(nullptr, target_);
    } else {
      ASSERT_EQ(d3d_->CreateDevice(target_, &device_), D3D_OK);
    }
    // Source-alpha blending, and stage 0 modulating the texture by the current colour with stage 1
    // disabled, so one texture times the vertex colour reaches the target.
    device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device_->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    for (DWORD stage = 0; stage < 2; ++stage) {
      device_->SetTextureStageState(stage, D3DTSS_COLOROP, stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
      device_->SetTextureStageState(stage, D3DTSS_ALPHAOP, stage == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE);
      device_->SetTextureStageState(stage, D3DTSS_COLORARG1, D3DTA_TEXTURE);
      device_->SetTextureStageState(stage, D3DTSS_COLORARG2, D3DTA_CURRENT);
      device_->SetTextureStageState(stage, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
      device_->SetTextureStageState(stage, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
      device_->SetTextureStageState(stage, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
      device_->SetTextureStageState(stage, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
      device_->SetTextureStageState(stage, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
      device_->SetTextureStageState(stage, D3DTSS_MINFILTER, D3DTFN_LINEAR);
      device_->SetTextureStageState(stage, D3DTSS_TEXCOORDINDEX, 0);
    }
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, clear, 0, 0), D3D_OK);
  }

  // A texture of the given format whose pixels are `argb` encoded into it.
  IDirectDrawSurface7* MakeTexture(PixelFormat format, DWORD w, DWORD h, const std::vector<std::uint32_t>& argb,
                                   DWORD mipLevels = 0) {
    // A non-zero mipLevels makes a complex mip chain; Fill writes only the top level.
    DDSURFACEDESC2 desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    desc.dwWidth = w;
    desc.dwHeight = h;
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    desc.ddpfPixelFormat = DescribePixelFormat(format);
    if (mipLevels != 0) {
      desc.dwFlags |= DDSD_MIPMAPCOUNT;
      desc.dwMipMapCount = mipLevels;
      desc.ddsCaps.dwCaps |= DDSCAPS_MIPMAP | DDSCAPS_COMPLEX;
    }
    IDirectDrawSurface7* surface = nullptr;
    // EXPECT rather than ASSERT, since ASSERT needs a function returning void; on failure null is
    // returned and nothing is filled.
    EXPECT_EQ(dd_->CreateSurface(&desc, &surface, nullptr), DD_OK);
    if (surface != nullptr) Fill(surface, argb);
    return surface;
  }

  static void Fill(IDirectDrawSurface7* surface, const std::vector<std::uint32_t>& argb) {
    DDSURFACEDESC2 locked;
    ASSERT_EQ(surface->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
    const PixelFormat format = IdentifyPixelFormat(locked.ddpfPixelFormat);
    for (DWORD y = 0; y < locked.dwHeight; ++y) {
      // Rows start lPitch bytes apart, so any padding beyond the last texel of a row is skipped.
      auto* row = static_cast<std::uint8_t*>(locked.lpSurface) + y * locked.lPitch;
      for (DWORD x = 0; x < locked.dwWidth; ++x) {
        // A single word fills every texel; otherwise argb must hold width * height words in row
        // order.
        const std::uint32_t p = argb.size() == 1 ? argb[0] : argb[y * locked.dwWidth + x];
        if (format == PixelFormat::A8R8G8B8 || format == PixelFormat::X8R8G8B8) {
          // 32-bit formats take each word as it is, and any other format takes only its low 16
          // bits, so callers pass 16-bit formats already packed values, as 0xF800 for red in
          // R5G6B5.
          reinterpret_cast<std::uint32_t*>(row)[x] = p;
        } else {
          reinterpret_cast<std::uint16_t*>(row)[x] = static_cast<std::uint16_t>(p);
        }
      }
    }
    ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
  }

  HRESULT Draw(const std::vector<StdVertex>& v, DWORD type = D3DPT_TRIANGLELIST) {
    return device_->DrawPrimitive(type, kStdFvf, v.data(), static_cast<DWORD>(v.size()), 0);
  }

  std::vector<std::uint32_t> Pixels() const {
    std::vector<std::uint32_t> out;
    target_->ReadArgb(out);
    return out;
  }

  // Reads the whole target on each call, then indexes it row by row with the target's width.
  std::uint32_t At(int x, int y) const { return Pixels()[y * target_->Width() + x]; }

  // MakeTarget makes a device of no display, which draws every call at once.
  bool immediate_ = false;
  // Made in SetUp; the other three stay null until MakeTarget.
  IDirectDraw7* dd_ = nullptr;
  IDirect3D7* d3d_ = nullptr;
  IDirectDrawSurface7* target_ = nullptr;
  IDirect3DDevice7* device_ = nullptr;
};

}  // namespace tarn::platform::video::test
