// Display object: modes, presentation, screenshots and device loss.
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "VideoFixture.h"
#include "support/PngDeclaring.h"

namespace tarn::platform::video::test {
namespace {

using DisplayTest = VideoFixture;

// Callback for EnumDisplayModes: context is the caller's vector of DisplayMode, and each reported
// mode is appended as width, height, bit count and refresh rate. Returning DDENUMRET_OK asks for
// the next mode instead of stopping the enumeration.
HRESULT Collect(DDSURFACEDESC2* mode, void* context) {
  static_cast<std::vector<DisplayMode>*>(context)->push_back(
      {mode->dwWidth, mode->dwHeight, mode->ddpfPixelFormat.dwRGBBitCount, mode->dwRefreshRate});
  return DDENUMRET_OK;
}

// Returns the modes in the order dd reports them. A failing EnumDisplayModes is recorded as a test
// failure, but whatever was collected, possibly nothing, is still returned.
std::vector<DisplayMode> Enumerate(IDirectDraw7* dd) {
  std::vector<DisplayMode> modes;
  EXPECT_EQ(dd->EnumDisplayModes(0, nullptr, &modes, Collect), DD_OK);
  return modes;
}

TEST_F(DisplayTest, HeadlessModesDropRefreshDuplicatesAndAreNeverEmpty) {
  SetHeadlessDisplayModes({{1024, 768, 32, 60}, {1024, 768, 32, 75}, {1024, 768, 16, 60}, {640, 480, 32, 60}});
  const std::vector<DisplayMode> modes = Enumerate(dd_);
  // Four modes go in and three come out: 1024x768x32 at 75 Hz differs from the first only in
  // refresh rate, so it is dropped. The rest keep the order they were given in.
  ASSERT_EQ(modes.size(), 3u);
  EXPECT_EQ(modes[0].width, 1024u);
  EXPECT_EQ(modes[0].bitsPerPixel, 32u);
  EXPECT_EQ(modes[1].bitsPerPixel, 16u);
  EXPECT_EQ(modes[2].width, 640u);
  // An empty list does not leave the display without modes: enumeration falls back to a default
  // list.
  SetHeadlessDisplayModes({});
  const std::vector<DisplayMode> defaults = Enumerate(dd_);
  ASSERT_FALSE(defaults.empty());
  // A full-screen request for a size not listed takes the last mode: the largest, in 32 bits.
  EXPECT_EQ(defaults.back().width, 1920u);
  EXPECT_EQ(defaults.back().bitsPerPixel, 32u);
}

TEST_F(DisplayTest, ErrorNamesAreSymbolic) {
  EXPECT_EQ(ErrorName(DDERR_WRONGMODE), "DDERR_WRONGMODE");
  EXPECT_EQ(ErrorName(DDERR_UNSUPPORTEDMODE), "DDERR_UNSUPPORTEDMODE");
  EXPECT_EQ(ErrorName(DDERR_NOTFOUND), "DDERR_NOTFOUND");
  // A code with no name is printed in lowercase hexadecimal after a fixed prefix, so 0x8876ABCD
  // comes back as 0x8876abcd.
  EXPECT_EQ(ErrorName(MakeError(0x8876ABCD)), "Unrecognized error: 0x8876abcd");
}

TEST_F(DisplayTest, WindowedBackBufferIsPresentedThroughTheClippedPrimary) {
  IDirectDrawSurface7* primary = WindowedPrimary(dd_);
  ASSERT_NE(primary, nullptr);
  IDirectDrawClipper* clipper = nullptr;
  ASSERT_EQ(dd_->CreateClipper(0, &clipper, nullptr), DD_OK);
  // The clipper is given a null window handle, and SetHWnd must still succeed.
  ASSERT_EQ(clipper->SetHWnd(0, nullptr), DD_OK);
  ASSERT_EQ(primary->SetClipper(clipper), DD_OK);
  // The test drops its own reference once the clipper is attached and from then on uses only the
  // primary.
  clipper->Release();
  MakeTarget(3, 2, 0xFF102030);
  EXPECT_EQ(target_->Format(), PixelFormat::X8R8G8B8);
  // A 1x1 white quad at (1, 0) covers only the second pixel of the top row of the 3x2 target.
  ASSERT_EQ(Draw(Quad(1, 0, 1, 1, 0xFFFFFFFF)), D3D_OK);
  RECT dest{100, 100, 103, 102};
  ASSERT_EQ(primary->Blt(&dest, target_, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  // The frame has the source's 3x2 size, not the primary's, even though the blit's destination
  // rectangle starts at (100, 100).
  const Frame frame = LastPresentedFrame();
  ASSERT_EQ(frame.width, 3u);
  ASSERT_EQ(frame.height, 2u);
  // Pixels are in row order, so index 1 is (1, 0), the white pixel. The other five keep the clear
  // colour.
  EXPECT_EQ(frame.pixels, (std::vector<std::uint32_t>{0xFF102030, 0xFFFFFFFF, 0xFF102030, 0xFF102030,
                                                      0xFF102030, 0xFF102030}));
  primary->Release();
}

// A program that takes no screenshots does not pay for a copy of every frame; turned on again,
// the next presented picture is kept.
TEST_F(DisplayTest, PresentedPicturesAreKeptOnlyWhileAsked) {
  IDirectDrawSurface7* primary = WindowedPrimary(dd_);
  ASSERT_NE(primary, nullptr);
  MakeTarget(3, 2, 0xFF102030);
  RECT dest{0, 0, 3, 2};
  KeepPresentedFrames(false);
  ASSERT_EQ(primary->Blt(&dest, target_, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  // While keeping is off, a presented Blt leaves the last frame empty, with width 0.
  EXPECT_EQ(LastPresentedFrame().width, 0u);
  KeepPresentedFrames(true);
  ASSERT_EQ(primary->Blt(&dest, target_, nullptr, DDBLT_WAIT, nullptr), DD_OK);
  EXPECT_EQ(LastPresentedFrame().width, 3u);
  primary->Release();
}

TEST_F(DisplayTest, ExclusiveFlipChainHasTheModeDepthAndFlipsToTheFrame) {
  // Each pass ends with Restart, so the 16-bit pass starts over from the cooperative level on a
  // fresh fixture.
  for (DWORD bits : {32u, 16u}) {
    ASSERT_EQ(dd_->SetCooperativeLevel(nullptr, DDSCL_FULLSCREEN | DDSCL_EXCLUSIVE), DD_OK);
    ASSERT_EQ(dd_->SetDisplayMode(8, 6, bits, 0, 0), DD_OK);
    DDSURFACEDESC2 desc;
    desc.dwFlags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
    desc.dwBackBufferCount = 1;
    desc.ddsCaps.dwCaps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE;
    IDirectDrawSurface7* primary = nullptr;
    ASSERT_EQ(dd_->CreateSurface(&desc, &primary, nullptr), DD_OK);
    DDSCAPS2 caps;
    caps.dwCaps = DDSCAPS_BACKBUFFER;
    IDirectDrawSurface7* back = nullptr;
    ASSERT_EQ(primary->GetAttachedSurface(&caps, &back), DD_OK);
    // A 16-bit display mode gives an R5G6B5 back buffer, and a 32-bit mode gives X8R8G8B8.
    EXPECT_EQ(back->Format(), bits == 32 ? PixelFormat::X8R8G8B8 : PixelFormat::R5G6B5);
    EXPECT_EQ(back->Width(), 8u);
    ASSERT_EQ(dd_->QueryInterface(&d3d_), DD_OK);
    ASSERT_EQ(d3d_->CreateDevice(back, &device_), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 0, 0), D3D_OK);
    ASSERT_EQ(primary->Flip(nullptr, DDFLIP_WAIT | DDFLIP_NOVSYNC), DD_OK);
    const Frame frame = LastPresentedFrame();
    // An 8x6 mode presents 48 pixels. Index 47 is the bottom-right one, so a red value there shows
    // the clear covered the whole buffer and the flip presented it. The check also expects full
    // red to come back unchanged from the 16-bit buffer.
    ASSERT_EQ(frame.pixels.size(), 48u);
    EXPECT_EQ(frame.pixels[47], 0xFFFF0000u);
    back->Release();
    primary->Release();
    Restart();
  }
}

TEST_F(DisplayTest, ScreenshotRoundTripsThroughPng) {
  char folder[] = "/tmp/tarn-video-XXXXXX";
  // mkdtemp rewrites the XXXXXX in place, which is why folder is a writable array.
  ASSERT_NE(mkdtemp(folder), nullptr);
  Frame frame;
  frame.width = 3;
  frame.height = 2;
  // Black, white, a mixed colour and the three primaries make a swapped channel or a misplaced row
  // show up in the comparison.
  frame.pixels = {0xFF000000, 0xFFFFFFFF, 0xFF123456, 0xFFFF0000, 0xFF00FF00, 0xFF0000FF};
  const std::string path = std::string(folder) + "/shot.png";
  ASSERT_TRUE(SavePng(path, frame));
  Frame read;
  ASSERT_TRUE(LoadPng(path, read));
  EXPECT_EQ(read.width, 3u);
  EXPECT_EQ(read.height, 2u);
  EXPECT_EQ(read.pixels, frame.pixels);
  // Saving into a folder that does not exist, saving an empty frame and loading a missing file
  // must all fail without throwing.
  EXPECT_FALSE(SavePng(std::string(folder) + "/missing/shot.png", frame));
  EXPECT_FALSE(SavePng(path, Frame{}));
  EXPECT_FALSE(LoadPng(std::string(folder) + "/none.png", read));
  // The file is removed first because rmdir only removes an empty directory.
  std::remove(path.c_str());
  rmdir(folder);
}

// A shot written where others can write: links planted at its name and at any name of a
// temporary file are replaced or left alone, and what they point to stays as it was.
TEST_F(DisplayTest, AScreenshotFollowsNoLink) {
  char folder[] = "/tmp/tarn-video-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string base = folder;
  // Both targets get the four bytes "kept", so a size of 4 afterwards shows that neither was
  // written through a link.
  for (const char* name : {"/precious", "/precious.part"}) {
    FILE* file = std::fopen((base + name).c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("kept", file);
    std::fclose(file);
  }
  ASSERT_EQ(symlink((base + "/precious").c_str(), (base + "/shot.png").c_str()), 0);
  ASSERT_EQ(symlink((base + "/precious.part").c_str(), (base + "/shot.png.part").c_str()), 0);
  Frame frame;
  frame.width = frame.height = 1;
  frame.pixels = {0xFF123456};
  ASSERT_TRUE(SavePng(base + "/shot.png", frame));
  Frame read;
  ASSERT_TRUE(LoadPng(base + "/shot.png", read));
  EXPECT_EQ(read.pixels, frame.pixels);
  struct stat info {};
  // lstat, unlike stat, looks at shot.png itself: a regular file there means the link was
  // replaced, not followed.
  ASSERT_EQ(lstat((base + "/shot.png").c_str(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  for (const char* name : {"/precious", "/precious.part"}) {
    ASSERT_EQ(stat((base + name).c_str(), &info), 0);
    EXPECT_EQ(info.st_size, 4) << name << " was written through a link";
  }
  // remove_all is needed because the folder still holds the two targets and may hold the .part
  // link.
  std::filesystem::remove_all(base);
}

// A PNG file takes a few bytes to declare a picture of any size: a reader of pictures from
// files refuses one larger than the game takes before it reserves its pixels.
TEST_F(DisplayTest, APngLargerThanTheGameTakesIsRefused) {
  char folder[] = "/tmp/tarn-video-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string path = std::string(folder) + "/picture.png";
  // real writes a genuine PNG through SavePng. An ASSERT inside the lambda only returns from the
  // lambda, not from the test.
  const auto real = [&](DWORD width, DWORD height) {
    Frame frame;
    frame.width = width;
    frame.height = height;
    frame.pixels.assign(static_cast<std::size_t>(width) * height, 0xFF102030u);
    ASSERT_TRUE(SavePng(path, frame));
  };
  // header writes only the bytes PngDeclaring makes for the declared size, with no real pixel data
  // for a picture that large. The refusal must therefore come from the declared size, before any
  // pixels are reserved.
  const auto header = [&](std::uint32_t width, std::uint32_t height) {
    const std::string png = tarn::test::PngDeclaring(width, height);
    FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fwrite(png.data(), 1, png.size(), file);
    std::fclose(file);
  };
  Frame read;
  std::string problem;
  // 16384 pixels along one side is accepted. 16385 along either side is refused, and so is
  // 8193x8193, even though each of its sides is under 16384.
  real(16384, 1);
  EXPECT_TRUE(LoadPng(path, read, problem)) << problem;
  const struct {
    std::function<void()> make;
    const char* size;
  } cases[] = {
      {[&] { real(16385, 1); }, "16385x1"},
      {[&] { real(1, 16385); }, "1x16385"},
      {[&] { header(8193, 8193); }, "8193x8193"},
      {[&] { header(65536, 65536); }, "65536x65536"},
  };
  for (const auto& c : cases) {
    c.make();
    EXPECT_FALSE(LoadPng(path, read, problem)) << c.size;
    // The problem text names the declared size, for example "it is 16385x1 pixels, larger than any
    // picture of the game can be".
    EXPECT_EQ(problem, std::string("it is ") + c.size + " pixels, larger than any picture of the game can be");
  }
  std::filesystem::remove_all(folder);
}

TEST_F(DisplayTest, LostDeviceAnswersUntilTestSucceedsOrRebuilt) {
  MakeTarget(2, 2);
  DDSURFACEDESC2 desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.dwWidth = desc.dwHeight = 4;
  desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
  IDirectDrawSurface7* surface = nullptr;

  // Another failure: frames are skipped until the test succeeds again.
  SimulateDeviceLoss(DDERR_NOEXCLUSIVEMODE);
  EXPECT_EQ(dd_->TestCooperativeLevel(), DDERR_NOEXCLUSIVEMODE);
  // While the device is lost, creating a surface answers DDERR_UNSUPPORTEDMODE, not the loss code,
  // while existing targets and BeginScene answer DDERR_SURFACELOST.
  EXPECT_EQ(dd_->CreateSurface(&desc, &surface, nullptr), DDERR_UNSUPPORTEDMODE);
  EXPECT_EQ(target_->IsLost(), DDERR_SURFACELOST);
  EXPECT_EQ(device_->BeginScene(), DDERR_SURFACELOST);
  EndDeviceLoss();
  EXPECT_EQ(dd_->TestCooperativeLevel(), DD_OK);
  ASSERT_EQ(dd_->CreateSurface(&desc, &surface, nullptr), DD_OK);
  surface->Release();

  // A wrong mode: the old display object stays lost, a rebuilt one works.
  SimulateDeviceLoss(DDERR_WRONGMODE);
  EXPECT_EQ(dd_->TestCooperativeLevel(), DDERR_WRONGMODE);
  IDirectDraw7* rebuilt = nullptr;
  // A display object created during a wrong-mode loss works at once, while dd_ keeps refusing
  // surfaces.
  ASSERT_EQ(DirectDrawCreateEx(&rebuilt), DD_OK);
  EXPECT_EQ(rebuilt->TestCooperativeLevel(), DD_OK);
  ASSERT_EQ(rebuilt->CreateSurface(&desc, &surface, nullptr), DD_OK);
  surface->Release();
  EXPECT_EQ(dd_->CreateSurface(&desc, &surface, nullptr), DDERR_UNSUPPORTEDMODE);
  rebuilt->Release();
}

TEST_F(DisplayTest, SurfacesAreMadeAndFilledWhileAnotherThreadLosesAndRebuildsDevices) {
  std::atomic<bool> done{false};
  std::atomic<int> made{0}, refused{0}, other{0};
  // The loader creates and writes 16x16 textures until told to stop. It counts each refusal with
  // DDERR_UNSUPPORTEDMODE separately from any other failure, and the test expects no other
  // failures at all.
  std::thread loader([&] {
    DDSURFACEDESC2 desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = desc.dwHeight = 16;
    desc.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    while (!done) {
      IDirectDrawSurface7* surface = nullptr;
      const HRESULT hr = dd_->CreateSurface(&desc, &surface, nullptr);
      if (hr == DDERR_UNSUPPORTEDMODE) {
        ++refused;
        continue;
      }
      if (hr != DD_OK) {
        ++other;
        continue;
      }
      DDSURFACEDESC2 locked;
      // A failed Lock is tolerated: the surface is still released and counted as made.
      if (surface->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr) == DD_OK) {
        static_cast<std::uint32_t*>(locked.lpSurface)[0] = 0xFFFFFFFF;
        surface->Unlock(nullptr);
      }
      surface->Release();
      ++made;
    }
  });
  for (int i = 0; i < 200; ++i) {
    // Over 200 rounds the loss alternates between DDERR_WRONGMODE and DDERR_GENERIC. Each round
    // builds and drops a new display object while the loss is on, then ends it.
    SimulateDeviceLoss(i % 2 == 0 ? DDERR_WRONGMODE : DDERR_GENERIC);
    IDirectDraw7* rebuilt = nullptr;
    ASSERT_EQ(DirectDrawCreateEx(&rebuilt), DD_OK);
    EXPECT_EQ(rebuilt->TestCooperativeLevel(), DD_OK);
    rebuilt->Release();
    EndDeviceLoss();
    std::this_thread::yield();
  }
  while (made == 0) std::this_thread::yield();  // the loss is over: creation goes through
  // done is set only after at least one surface was made, so the loader is seen to succeed again
  // once the losses are over.
  done = true;
  loader.join();
  EXPECT_EQ(other.load(), 0);
}

}  // namespace
}  // namespace tarn::platform::video::test
