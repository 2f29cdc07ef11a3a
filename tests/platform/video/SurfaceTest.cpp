// Surfaces: formats and pitch, mip chains, references and locking.
#include <thread>

#include "VideoFixture.h"

namespace tarn::platform::video::test {
namespace {

using SurfaceTest = VideoFixture;

// Each format is described and then identified again, so the table checks both directions;
// DDPF_ALPHAPIXELS is expected only where the alpha mask is non-zero.
TEST_F(SurfaceTest, FormatsDescribeThemselvesAndRoundTrip) {
  struct Case {
    PixelFormat format;
    DWORD bits, alpha, red, green, blue;
  } cases[] = {
      {PixelFormat::R5G6B5, 16, 0, 0xF800, 0x07E0, 0x001F},
      {PixelFormat::A1R5G5B5, 16, 0x8000, 0x7C00, 0x03E0, 0x001F},
      {PixelFormat::A4R4G4B4, 16, 0xF000, 0x0F00, 0x00F0, 0x000F},
      {PixelFormat::A8R8G8B8, 32, 0xFF000000, 0xFF0000, 0xFF00, 0xFF},
      {PixelFormat::X8R8G8B8, 32, 0, 0xFF0000, 0xFF00, 0xFF},
  };
  for (const Case& c : cases) {
    const DDPIXELFORMAT pf = DescribePixelFormat(c.format);
    EXPECT_EQ(pf.dwSize, 32u);
    EXPECT_EQ(pf.dwFlags, DDPF_RGB | (c.alpha != 0 ? DDPF_ALPHAPIXELS : 0));
    EXPECT_EQ(pf.dwRGBBitCount, c.bits);
    EXPECT_EQ(pf.dwRGBAlphaBitMask, c.alpha);
    EXPECT_EQ(pf.dwRBitMask, c.red);
    EXPECT_EQ(pf.dwGBitMask, c.green);
    EXPECT_EQ(pf.dwBBitMask, c.blue);
    EXPECT_EQ(IdentifyPixelFormat(pf), c.format);
  }
  // Unknown describes to a sized structure with no bit count, which identifies back as Unknown.
  const DDPIXELFORMAT unknown = DescribePixelFormat(PixelFormat::Unknown);
  EXPECT_EQ(unknown.dwSize, 32u);
  EXPECT_EQ(unknown.dwRGBBitCount, 0u);
  EXPECT_EQ(IdentifyPixelFormat(unknown), PixelFormat::Unknown);
}

// The raw value sits at index 4 of a 3x2 texture, which is row 1, column 1, so a wrong row step
// misses it. Worked: A4R4G4B4 0x1234 widens each nibble n to n * 17, giving 0x11223344; A1R5G5B5
// 0x001F has its alpha bit clear, so alpha is 0.
TEST_F(SurfaceTest, UploadedPixelsHonourThePitchAndSampleAsArgb) {
  struct Case {
    PixelFormat format;
    std::uint32_t raw, argb;
  } cases[] = {
      {PixelFormat::R5G6B5, 0xFFFF, 0xFFFFFFFF},   {PixelFormat::R5G6B5, 0xF800, 0xFFFF0000},
      {PixelFormat::R5G6B5, 0x07E0, 0xFF00FF00},   {PixelFormat::A1R5G5B5, 0xFC00, 0xFFFF0000},
      {PixelFormat::A1R5G5B5, 0x001F, 0x000000FF}, {PixelFormat::A4R4G4B4, 0x1234, 0x11223344},
      {PixelFormat::A8R8G8B8, 0x12345678, 0x12345678}, {PixelFormat::X8R8G8B8, 0x12345678, 0xFF345678},
  };
  // Six bytes of padding make the pitch differ from width times texel size.
  SetPitchPadding(6);
  for (const Case& c : cases) {
    IDirectDrawSurface7* surface = MakeTexture(c.format, 3, 2, {0, 0, 0, 0, c.raw, 0});
    DDSURFACEDESC2 desc;
    ASSERT_EQ(surface->GetSurfaceDesc(&desc), DD_OK);
    const int bytes = c.format == PixelFormat::A8R8G8B8 || c.format == PixelFormat::X8R8G8B8 ? 4 : 2;
    // Worked: R5G6B5 gives 3 * 2 + 8 = 14 bytes; A8R8G8B8 gives 3 * 4 + 8 = 20.
    EXPECT_EQ(desc.lPitch, 3 * bytes + 8) << "padding is rounded to whole words";
    const IDirectDrawSurface7::TexelView view = surface->View();
    // The view counts in texels with stride texels per row, so stride + 1 is (1, 1); alphaOr is
    // needed for X8R8G8B8, whose 0x12345678 must read as 0xFF345678.
    EXPECT_EQ(view.texels[view.stride + 1] | view.alphaOr, c.argb) << static_cast<int>(c.format);
    std::vector<std::uint32_t> read;
    surface->ReadArgb(read);
    // ReadArgb returns the texels packed without padding, so index 4 is again (1, 1).
    EXPECT_EQ(read[4], c.argb);
    surface->Release();
  }
}

TEST_F(SurfaceTest, MipChainOfFourHasThreeAttachedLevelsEachAddingAReference) {
  ASSERT_EQ(dd_->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
  IDirectDrawSurface7* top = MakeTexture(PixelFormat::A8R8G8B8, 64, 64, {0}, 4);
  DDSURFACEDESC2 desc;
  top->GetSurfaceDesc(&desc);
  EXPECT_EQ(desc.dwMipMapCount, 4u);
  DDSCAPS2 caps;
  caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
  IDirectDrawSurface7* level = top;
  // This extra reference matches the first Release of level in the loop, so each pass drops the
  // reference on the level it leaves, top included.
  level->AddRef();
  for (DWORD expected : {32u, 16u, 8u}) {
    IDirectDrawSurface7* next = nullptr;
    // Each returned level comes with a reference of ours, which takes over from the one released
    // on the level above.
    ASSERT_EQ(level->GetAttachedSurface(&caps, &next), DD_OK);
    EXPECT_EQ(next->Width(), expected);
    EXPECT_EQ(next->AddRef(), 3u) << "held by the level above, by us, and now once more";
    next->Release();
    level->Release();
    level = next;
  }
  // The pointer starts non-null so the check below shows the failed call writes null.
  IDirectDrawSurface7* none = top;
  EXPECT_EQ(level->GetAttachedSurface(&caps, &none), DDERR_NOTFOUND);
  EXPECT_EQ(none, nullptr);
  // Our reference keeps the last level alive after the chain's top is gone.
  top->Release();
  EXPECT_EQ(level->Width(), 8u);
  level->Release();
}

TEST_F(SurfaceTest, SetTextureHoldsAReferenceUntilReplaced) {
  MakeTarget(2, 2);
  IDirectDrawSurface7* texture = MakeTexture(PixelFormat::A8R8G8B8, 2, 2, {0xFF00FF00});
  ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
  // MakeTexture's reference and the one SetTexture adds make 2; after ours is released, 1 remains.
  EXPECT_EQ(texture->Release(), 1u);  // the device's reference keeps it
  ASSERT_EQ(Draw(Quad(0, 0, 2, 2)), D3D_OK);
  // A white quad modulated by the texture leaves the texel colour at the centre.
  EXPECT_EQ(At(1, 1), 0xFF00FF00u);
  IDirectDrawSurface7* bound = nullptr;
  ASSERT_EQ(device_->GetTexture(0, &bound), D3D_OK);
  EXPECT_EQ(bound, texture);
  // GetTexture added a reference; releasing it leaves only the device's.
  EXPECT_EQ(bound->Release(), 1u);
  ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);  // frees it (the sanitizer checks)
}

TEST_F(SurfaceTest, LockIsExclusiveAcrossThreads) {
  IDirectDrawSurface7* surface = MakeTexture(PixelFormat::A8R8G8B8, 1, 1, {0});
  DDSURFACEDESC2 desc;
  ASSERT_EQ(surface->Lock(nullptr, &desc, 0, nullptr), DD_OK);
  DDSURFACEDESC2 again;
  // A second Lock on a locked surface fails at once instead of nesting.
  EXPECT_EQ(surface->Lock(nullptr, &again, 0, nullptr), DDERR_SURFACEBUSY);
  EXPECT_EQ(surface->Lock(nullptr, &again, DDLOCK_WAIT, nullptr), DDERR_SURFACEBUSY) << "own lock: no deadlock";
  ASSERT_EQ(surface->Unlock(nullptr), DD_OK);
  EXPECT_EQ(surface->Unlock(nullptr), DDERR_NOTLOCKED);

  // Two threads each add 2000 to the one texel under the lock; 4000 holds only if no two
  // increments overlap. A failed Lock ends a thread early and leaves the total short.
  auto bump = [surface] {
    for (int i = 0; i < 2000; ++i) {
      DDSURFACEDESC2 locked;
      if (surface->Lock(nullptr, &locked, DDLOCK_WAIT, nullptr) != DD_OK) return;
      ++*static_cast<std::uint32_t*>(locked.lpSurface);
      surface->Unlock(nullptr);
    }
  };
  std::thread a(bump), b(bump);
  a.join();
  b.join();
  std::vector<std::uint32_t> read;
  surface->ReadArgb(read);
  EXPECT_EQ(read[0], 4000u);
  surface->Release();
}

TEST_F(SurfaceTest, BadDescriptionsAreRefused) {
  ASSERT_EQ(dd_->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
  IDirectDrawSurface7* surface = nullptr;
  DDSURFACEDESC2 desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
  desc.dwWidth = 4;
  // A zero height is refused as a bad parameter before the format is looked at.
  desc.dwHeight = 0;
  desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
  desc.ddpfPixelFormat = DescribePixelFormat(PixelFormat::A8R8G8B8);
  EXPECT_EQ(dd_->CreateSurface(&desc, &surface, nullptr), DDERR_INVALIDPARAMS);
  desc.dwHeight = 4;
  // A red mask of 0xFF matches no format, so it fails as a pixel format, and surface is left null.
  desc.ddpfPixelFormat.dwRBitMask = 0xFF;
  EXPECT_EQ(dd_->CreateSurface(&desc, &surface, nullptr), DDERR_INVALIDPIXELFORMAT);
  EXPECT_EQ(surface, nullptr);
  // Without a pixel format an off-screen surface is 32-bit.
  desc.dwFlags &= ~DDSD_PIXELFORMAT;
  ASSERT_EQ(dd_->CreateSurface(&desc, &surface, nullptr), DD_OK);
  EXPECT_EQ(surface->Format(), PixelFormat::X8R8G8B8);
  surface->Release();
}

}  // namespace
}  // namespace tarn::platform::video::test
