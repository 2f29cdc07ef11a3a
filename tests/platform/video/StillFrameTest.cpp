// Frames that show nothing new: a tile whose calls would give it the pixels it holds is not
// drawn again, and a picture already on screen is not presented again; every change still
// reaches the screen on the next frame, with the pixels of drawing the frame from scratch.
#include <functional>
#include <string>

#include "VideoFixture.h"

namespace tarn::platform::video::test {
namespace {

constexpr int kWidth = 384, kHeight = 256;  // 3 x 2 tiles of 128 pixels

VideoCounters Since(const VideoCounters& before) {
  const VideoCounters now = Counters();
  return {now.tilesDrawn - before.tilesDrawn, now.tilesKept - before.tilesKept,
          now.framesPresented - before.framesPresented, now.framesKept - before.framesKept};
}

std::vector<std::uint32_t> Pattern(DWORD w, DWORD h, std::uint32_t seed) {
  std::vector<std::uint32_t> texels(w * h);
  for (std::uint32_t& texel : texels) {
    seed = seed * 1664525u + 1013904223u;
    texel = 0xFF000000u | seed >> 8;
  }
  return texels;
}

class StillFrameTest : public VideoFixture {
 protected:
  void SetUp() override {
    VideoFixture::SetUp();
    primary_ = WindowedPrimary(dd_);
    ASSERT_NE(primary_, nullptr);
    MakeTarget(kWidth, kHeight);
    Pixels();  // the target's first clear, drawn before the frames
    background_ = MakeTexture(PixelFormat::A8R8G8B8, 16, 16, Pattern(16, 16, 1));
    sprite_ = MakeTexture(PixelFormat::A8R8G8B8, 8, 8, Pattern(8, 8, 2));
    glow_ = MakeTexture(PixelFormat::A8R8G8B8, 8, 8, Pattern(8, 8, 3));
  }
  void TearDown() override {
    device_->SetTexture(0, nullptr);
    for (IDirectDrawSurface7* surface : {background_, sprite_, glow_, primary_}) surface->Release();
    RedrawUnchangedFrames(false);
    VideoFixture::TearDown();
  }

  // Draws and presents the scene: a background over every tile, a sprite in tile 0, a
  // panel in tile 1 and a glow in tile 5. With `halves` the pixels are read half-way, so
  // that the frame is drawn in two parts. What the frame drew and presented.
  VideoCounters Frame(bool halves = false) {
    const VideoCounters before = Counters();
    device_->BeginScene();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0, 0);
    device_->SetTexture(0, background_);
    Draw(Quad(0, 0, kWidth, kHeight));
    device_->SetTexture(0, sprite_);
    Draw(Quad(20, 20, 40, 40));
    if (halves) Pixels();
    device_->SetTexture(0, nullptr);
    Draw(Quad(160, 30, panelWidth_, 40, 0xFFFF0000));
    device_->SetTexture(0, glow_);
    device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, additive_ ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
    Draw(Quad(290, 150, 40, 40, 0xC0FFFFFF));
    device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->EndScene();
    RECT dest{0, 0, kWidth, kHeight};
    EXPECT_EQ(primary_->Blt(&dest, target_, nullptr, DDBLT_WAIT, nullptr), DD_OK);
    return Since(before);
  }

  // The picture of the scene drawn from scratch, every tile.
  std::vector<std::uint32_t> DrawnWhole(bool halves = false) {
    RedrawUnchangedFrames(true);
    Frame(halves);
    RedrawUnchangedFrames(false);
    return LastPresentedFrame().pixels;
  }

  static void SetTexel(IDirectDrawSurface7* texture, int x, int y, std::uint32_t argb) {
    RECT texel{x, y, x + 1, y + 1};
    DDSURFACEDESC2 locked;
    ASSERT_EQ(texture->Lock(&texel, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
    *static_cast<std::uint32_t*>(locked.lpSurface) = argb;
    ASSERT_EQ(texture->Unlock(&texel), DD_OK);
  }

  IDirectDrawSurface7* primary_ = nullptr;
  IDirectDrawSurface7* background_ = nullptr;
  IDirectDrawSurface7* sprite_ = nullptr;
  IDirectDrawSurface7* glow_ = nullptr;
  float panelWidth_ = 40;
  bool additive_ = false;
};

TEST_F(StillFrameTest, EachChangeReachesTheScreenOnTheNextFrameAndOnlyItsTilesAreDrawn) {
  const VideoCounters first = Frame();
  EXPECT_EQ(first.tilesDrawn, 6u);
  EXPECT_EQ(first.framesPresented, 1u);
  const VideoCounters still = Frame();
  EXPECT_EQ(still.tilesDrawn, 0u);
  EXPECT_EQ(still.tilesKept, 6u);
  EXPECT_EQ(still.framesPresented, 0u);
  EXPECT_EQ(still.framesKept, 1u);

  struct Change {
    std::string name;
    std::function<void()> make;
    std::uint64_t tiles;
    int x, y;  // a pixel that shows it
  };
  const Change changes[] = {
      {"one texel of the sprite", [&] { SetTexel(sprite_, 0, 0, 0xFF00FF00); }, 1, 21, 21},
      {"one vertex of the panel", [&] { panelWidth_ = 46; }, 1, 203, 50},
      {"the blend state of the glow", [&] { additive_ = true; }, 1, 310, 170},
      {"one texel of the background", [&] { SetTexel(background_, 15, 15, 0xFF0000FF); }, 6, kWidth - 1, kHeight - 1},
  };
  for (const Change& change : changes) {
    const std::vector<std::uint32_t> before = LastPresentedFrame().pixels;
    change.make();
    const VideoCounters next = Frame();
    const std::vector<std::uint32_t> shown = LastPresentedFrame().pixels;
    EXPECT_EQ(next.tilesDrawn, change.tiles) << change.name;
    EXPECT_EQ(next.framesPresented, 1u) << change.name;
    const std::size_t at = static_cast<std::size_t>(change.y) * kWidth + change.x;
    EXPECT_NE(shown.at(at), before.at(at)) << change.name;
    EXPECT_TRUE(shown == DrawnWhole()) << change.name << ": not the pixels of the whole frame";
    const VideoCounters after = Frame();
    EXPECT_EQ(after.tilesDrawn, 0u) << change.name;
    EXPECT_EQ(after.framesPresented, 0u) << change.name;
  }
}

TEST_F(StillFrameTest, PixelsWrittenBesideTheFramesAreDrawnOver) {
  Frame();
  const std::vector<std::uint32_t> whole = LastPresentedFrame().pixels;
  DDSURFACEDESC2 locked;
  ASSERT_EQ(target_->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr), DD_OK);
  static_cast<std::uint32_t*>(locked.lpSurface)[5] = 0xFFFFFFFF;
  ASSERT_EQ(target_->Unlock(nullptr), DD_OK);
  const VideoCounters next = Frame();
  EXPECT_EQ(next.tilesDrawn, 6u);
  EXPECT_TRUE(LastPresentedFrame().pixels == whole);
}

TEST_F(StillFrameTest, FramesDrawnInTwoPartsAreRight) {
  const std::vector<std::uint32_t> whole = DrawnWhole();
  for (int i = 0; i < 3; ++i) {
    Frame(true);
    EXPECT_TRUE(LastPresentedFrame().pixels == whole) << "frame " << i;
  }
  Frame();
  EXPECT_TRUE(LastPresentedFrame().pixels == whole);
  EXPECT_EQ(Frame().tilesDrawn, 0u);
}

}  // namespace
}  // namespace tarn::platform::video::test
