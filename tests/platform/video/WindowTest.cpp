// Presentation into a real SDL window (SDL's off-screen video driver, so no display is needed).
#include <SDL.h>

#include <cstdint>
#include <vector>

#include "VideoFixture.h"

namespace tarn::platform::video::test {
namespace {

class WindowTest : public VideoFixture {
 protected:
  void SetUp() override {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // no GL driver, whose leaks the sanitizer reports
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no SDL video: " << SDL_GetError();
    window_ = SDL_CreateWindow("test", 0, 0, 64, 48, 0);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    VideoFixture::SetUp();
  }
  void TearDown() override {
    if (window_ == nullptr) return;
    VideoFixture::TearDown();  // the display object goes before its window
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  SDL_Window* window_ = nullptr;
};

HRESULT CountModes(DDSURFACEDESC2* mode, void* count) {
  EXPECT_TRUE(mode->ddpfPixelFormat.dwRGBBitCount == 16 || mode->ddpfPixelFormat.dwRGBBitCount == 32);
  ++*static_cast<int*>(count);
  return DDENUMRET_OK;
}

HRESULT KeepMode(DDSURFACEDESC2* mode, void* modes) {
  static_cast<std::vector<DDSURFACEDESC2>*>(modes)->push_back(*mode);
  return DDENUMRET_OK;
}

// A full-screen request for a size the display lacks takes the last mode offered: it is the
// display's largest, in 32 bits, not a 16-bit one.
TEST_F(WindowTest, TheDisplaysModesEndWithItsLargestIn32Bits) {
  std::vector<DDSURFACEDESC2> modes;
  ASSERT_EQ(dd_->EnumDisplayModes(0, nullptr, &modes, KeepMode), DD_OK);
  ASSERT_FALSE(modes.empty());
  const DDSURFACEDESC2& last = modes.back();
  EXPECT_EQ(last.ddpfPixelFormat.dwRGBBitCount, 32u);
  for (const DDSURFACEDESC2& mode : modes) {
    EXPECT_LE(std::uint64_t{mode.dwWidth} * mode.dwHeight, std::uint64_t{last.dwWidth} * last.dwHeight);
  }
}

TEST_F(WindowTest, PresentsWindowedAndFullScreenOnTheDesktop) {
  int modes = 0;
  ASSERT_EQ(dd_->EnumDisplayModes(0, nullptr, &modes, CountModes), DD_OK);
  EXPECT_GT(modes, 0);

  ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_NORMAL), DD_OK);
  DDSURFACEDESC2 desc;
  desc.dwFlags = DDSD_CAPS;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE;
  IDirectDrawSurface7* primary = nullptr;
  ASSERT_EQ(dd_->CreateSurface(&desc, &primary, nullptr), DD_OK);
  IDirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(dd_->CreateClipper(0, &clipper, nullptr), DD_OK);
  clipper->SetHWnd(0, window_);
  primary->SetClipper(clipper);
  clipper->Release();
  MakeTarget(64, 48, 0xFF00FF00);
  ASSERT_EQ(primary->Blt(nullptr, target_, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(LastPresentedFrame().pixels.at(64 * 48 - 1), 0xFF00FF00u);
  primary->Release();

  // Exclusive mode turns the window full-screen on the desktop and scales the picture.
  ASSERT_EQ(dd_->SetCooperativeLevel(window_, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
  ASSERT_EQ(dd_->SetDisplayMode(32, 24, 32, 0, 0), DD_OK);
  EXPECT_NE(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
  desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  desc.dwBackBufferCount = 1;
  desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
  ASSERT_EQ(dd_->CreateSurface(&desc, &primary, nullptr), DD_OK);
  ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT | DDFLIP_NOVSYNC), DD_OK);
  EXPECT_EQ(LastPresentedFrame().width, 32u);
  primary->Release();
  ASSERT_EQ(dd_->SetCooperativeLevel(nullptr, DDSCL_NORMAL), DD_OK);
  EXPECT_EQ(SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP, 0u);
}

}  // namespace
}  // namespace tarn::platform::video::test
