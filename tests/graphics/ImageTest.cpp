/*
 * Tests for CImage: how still and animated pictures keep or lack an animation timer of their own,
 * how Load reads settings keys, and how drawing reaches the device. CImage gets its time manager
 * through a static setter, so the fixture installs one before each test and removes it after. Step
 * moves a manual clock and then updates the manager, which is what advances every image timer.
 * Draw calls go through a renderer whose batch feeds a recording device, and DrawnBox flushes that
 * batch and measures the vertices it recorded.
 */
#include "graphics/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "core/SettingsGroup.h"
#include "core/TimeManager.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/Renderer.h"
#include "graphics/Surface.h"
#include "platform/Clock.h"
#include "support/FakeHost.h"
#include "support/RecordingDevice.h"

namespace tarn::graphics {
namespace {

using misc::FloatRect;
using misc::IntRect;

class ImageTest : public testing::Test {
 protected:
  void SetUp() override {
    CImage::SetTimeManager(&timeManager);
    renderer = std::make_unique<CRenderer>(host);
    renderer->GetBatch().SetDevice(&device);
    renderer->GetBatch().Reset();
    // Each surface gets a device surface of its own size. The frames below point at these
    // surfaces, which are declared before the textures and so are destroyed after them.
    for (auto& surface : surfaces) {
      platform::video::IDirectDrawSurface7::Shape shape;
      shape.width = static_cast<platform::video::DWORD>(surface.GetWidth());
      shape.height = static_cast<platform::video::DWORD>(surface.GetHeight());
      surface.SetDDSurface(new IDirectDrawSurface7(nullptr, shape));
    }
    still.GetFrames().push_back({CTexture(&surfaces[0]), 0.0f});
    still.SetSize(100, 80);
    wide.GetFrames().push_back({CTexture(&surfaces[1]), 0.0f});
    wide.SetSize(64, 32);
    // Three frames of 100 ms each, played through the map {0, 1, 2, 1} as four positions. So 150
    // ms falls in position 1 (frame 1), and 350 ms falls in position 3, which shows frame 1 again.
    for (int i = 0; i < 3; ++i) animated.GetFrames().push_back({CTexture(&surfaces[2]), 100.0f});
    animated.GetFrameMap() = {0, 1, 2, 1};
    animated.SetSize(16, 16);
    animated.UpdateAnimTime();
  }
  void TearDown() override {
    // Unhooks the batch from the device and clears the static manager, so no later test sees this
    // fixture's objects.
    renderer->GetBatch().SetDevice(nullptr);
    CImage::SetTimeManager(nullptr);
  }
  // The bounding box of everything drawn since the last call.
  FloatRect DrawnBox() {
    renderer->FlushBatch();
    // The box starts inverted; every caller draws before asking for it.
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (const auto& draw : device.draws) {
      for (const StandardVertex& v : draw) {
        x0 = std::min(x0, v.x);
        y0 = std::min(y0, v.y);
        x1 = std::max(x1, v.x);
        y1 = std::max(y1, v.y);
      }
    }
    device.draws.clear();
    return FloatRect(x0, y0, x1 - x0, y1 - y0);
  }
  // The clock must move before Update so that timers read the new time.
  void Step(double ms) {
    clock.Advance(ms);
    timeManager.Update();
  }

  platform::CManualClock clock;
  // Built from clock, which is declared first and so exists by then.
  core::CTimeManager timeManager{clock};
  test::FakeResources resources;
  test::FakeHost host;
  test::RecordingDevice device;
  std::unique_ptr<CRenderer> renderer;
  CSurface surfaces[3] = {{100, 80, PF_A8R8G8B8, 0}, {64, 32, PF_A8R8G8B8, 0},
                          {16, 16, PF_A8R8G8B8, 0}};
  CAnimatedTexture still, wide, animated;
};

TEST_F(ImageTest, StillPictureHasNoTimer) {
  CImage image(&still);
  EXPECT_FALSE(image.IsAnimated());
  EXPECT_FLOAT_EQ(image.GetAnimationK(), 1.0f);
  image.SetTime(500.0f);
  image.PauseAnimation(true);
  image.SetAnimationK(3.0f);
  EXPECT_FLOAT_EQ(image.GetTime(), 0.0f);
  EXPECT_FLOAT_EQ(image.GetAnimationK(), 1.0f);
  EXPECT_EQ(image.GetCurrentFrame(), 0);
  EXPECT_EQ(image.GetRect(), FloatRect(0, 0, 100, 80));
  EXPECT_EQ(image.GetSourceRect(), IntRect(0, 0, 100, 80));
  EXPECT_EQ(image.GetTextureSize(), misc::IntVector(100, 80));
  // A width of -1 runs to the right edge (100 - 10 = 90), and a height of 50 is cut to the 70 rows
  // left below y = 10.
  image.SetSourceRect(IntRect(10, 10, -1, 50));
  EXPECT_EQ(image.GetSourceRect(), IntRect(10, 10, 90, 70));
  const CImage none;
  EXPECT_EQ(none.GetCurrentFrame(), -1);
  EXPECT_EQ(none.GetCurrentTexture(), nullptr);
  EXPECT_EQ(none.GetFrameCount(), 0);
  EXPECT_EQ(none.GetTextureSize(), misc::IntVector(0, 0));
}

TEST_F(ImageTest, AnimatedImageRunsOnItsOwnTimer) {
  CImage image(&animated);
  ASSERT_TRUE(image.IsAnimated());
  EXPECT_EQ(image.GetFrameCount(), 4);
  // An animated image keeps an empty source rect and ignores SetSourceRect.
  EXPECT_EQ(image.GetSourceRect(), IntRect());
  image.SetSourceRect(IntRect(1, 2, 3, 4));
  EXPECT_EQ(image.GetSourceRect(), IntRect());
  Step(150);
  EXPECT_EQ(image.GetCurrentFrame(), 1);
  // 150 ms at K = 1, then 100 ms at K = 2 adds 200, giving 350.
  image.SetAnimationK(2.0f);
  Step(100);
  EXPECT_FLOAT_EQ(image.GetTime(), 350.0f);
  EXPECT_EQ(image.GetCurrentFrame(), 1);  // map position 3
  EXPECT_EQ(image.GetCurrentTexture(), &animated.GetFrames()[1].texture);
  image.PauseAnimation(true);
  Step(100);
  EXPECT_FLOAT_EQ(image.GetTime(), 350.0f);
  // SetFrame(2) puts the time at 2 x 100 = 200 ms. A time exactly on a boundary still shows the
  // earlier position, so frame 2 appears only past 200.
  image.SetFrame(2);
  EXPECT_FLOAT_EQ(image.GetTime(), 200.0f);
  EXPECT_EQ(image.GetCurrentFrame(), 1);  // the end of a frame still shows it
  image.SetTime(200.5f);
  EXPECT_EQ(image.GetCurrentFrame(), 2);
  // A copy has a timer of its own.
  CImage copy = image;
  copy.SetTime(0.0f);
  EXPECT_FLOAT_EQ(image.GetTime(), 200.5f);
  EXPECT_EQ(copy.GetCurrentFrame(), 0);
  // Resetting to a still picture drops the timer; without reset the timer only grows.
  image.SetTexture(&still, false);
  image.SetTime(10.0f);
  EXPECT_FLOAT_EQ(image.GetTime(), 10.0f);
  image.SetTexture(&still, true);
  EXPECT_FLOAT_EQ(image.GetTime(), 0.0f);
  // Switching back to the animation without reset keeps the timer, and 110 ms lands in map
  // position 1.
  image.SetTexture(&animated, false);
  image.SetTime(110.0f);
  EXPECT_EQ(image.GetCurrentFrame(), 1);
}

// Builds a group named "image" holding the given keys in order.
core::SettingsGroupPtrT Group(
    std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> values) {
  auto group = std::make_shared<core::CSettingsGroup>(L"image");
  for (const auto& [name, text] : values) group->AddValue(name, text);
  return group;
}

TEST_F(ImageTest, LoadReadsItsKeys) {
  resources.AddTexture(L"still", still);
  CImage image(L"still");
  ASSERT_NE(image.GetTexture(), nullptr);
  // Width 40 replaces the texture's width while the height stays 80. "0x14" reads as 20, and "#128
  // 1 2 3" gives alpha 128.
  ASSERT_TRUE(image.Load(*Group({{L"image_id", L"still"}, {L"x", L"5"}, {L"width", L"40"},
                                 {L"src_rect", L"1 2 30 0x14"}, {L"scale", L"1.5"},
                                 {L"color", L"#128 1 2 3"}})));
  EXPECT_EQ(image.GetRect(), FloatRect(5, 0, 40, 80));
  EXPECT_EQ(image.GetSourceRect(), IntRect(1, 2, 30, 20));
  EXPECT_FLOAT_EQ(image.GetScale(), 1.5f);
  EXPECT_EQ(image.GetColor(), Color(128, 1, 2, 3));
  // An unknown texture fails and leaves the rest.
  EXPECT_FALSE(image.Load(*Group({{L"image_id", L"nothing"}, {L"x", L"99"}})));
  EXPECT_EQ(image.GetTexture(), nullptr);
  EXPECT_EQ(image.GetRect(), FloatRect(5, 0, 40, 80));
}

TEST_F(ImageTest, RotationCentre) {
  resources.AddTexture(L"still", still);
  CImage image;
  ASSERT_TRUE(image.Load(*Group({{L"image_id", L"still"}, {L"angle", L"0.5"},
                                 {L"center_x", L"30"}})));
  // With center_x alone the matrix is the plain rotation. When center_y is also given, a center_x
  // of 1000000 comes out as 50, half of the 100-pixel width.
  EXPECT_EQ(image.GetTransformationMatrix(), misc::MatrixRotation(0.5f));
  ASSERT_TRUE(image.Load(*Group({{L"image_id", L"still"}, {L"angle", L"0.5"},
                                 {L"center_x", L"1000000"}, {L"center_y", L"7"}})));
  EXPECT_EQ(image.GetTransformationMatrix(), misc::MatrixTranslation(-50, -7) *
                                                 misc::MatrixRotation(0.5f) *
                                                 misc::MatrixTranslation(50, 7));
  ASSERT_TRUE(image.Load(*Group({{L"image_id", L"still"}, {L"center_x", L"1"},
                                 {L"center_y", L"7"}})));
  // Without an angle, the centre keys leave the identity matrix.
  EXPECT_EQ(image.GetTransformationMatrix(), misc::MatrixIdentity());
}

TEST_F(ImageTest, DrawScalesAndTruncatesTheDestination) {
  CImage image(&wide);
  image.SetRect(FloatRect(10, 20, 0, 0));
  image.Draw(*renderer);
  // The quad lands half a pixel up and left of (10, 20) and takes the texture's 64 x 32 size when
  // the rect has none.
  EXPECT_EQ(DrawnBox(), FloatRect(9.5f, 19.5f, 64, 32));
  image.SetScale(2.0f);
  image.Draw(*renderer);
  EXPECT_EQ(DrawnBox(), FloatRect(9.5f, 19.5f, 128, 64));
  image.SetScale(1.0f);
  image.SetFlags(CImage::FlagIntDest);
  // FlagIntDest truncates 10.7, 20.2, 99.9 and 50.5 to 10, 20, 99 and 50.
  image.Draw(*renderer, FloatRect(10.7f, 20.2f, 99.9f, 50.5f));
  EXPECT_EQ(DrawnBox(), FloatRect(9.5f, 19.5f, 99, 50));
  // The matrix applies to this draw only and leaves the image's own matrix as identity.
  image.DrawTransformed(*renderer, misc::MatrixTranslation(100, 0));
  EXPECT_EQ(DrawnBox(), FloatRect(109.5f, 19.5f, 64, 32));
  EXPECT_EQ(image.GetTransformationMatrix(), misc::MatrixIdentity());
  // An image without a texture draws nothing.
  CImage().Draw(*renderer);
  EXPECT_TRUE(device.draws.empty());
}

}  // namespace
}  // namespace tarn::graphics
