/*
 * Checks that ShadeGameArea's shadow spans the whole source resolution whatever matrix the
 * renderer carries. Three scales are tried: one ordinary and two with a zero that flatten the
 * window. Each is combined with a translation, applied inside a state guard, shaded and flushed
 * into exactly one recorded draw. The draw's vertices must be finite and bounded by -0.5 and the
 * resolution minus 0.5, so neither the scale nor the (50, 60) shift may reach the shadow.
 */
#include "game/EffectSupport.h"

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/Renderer.h"
#include "misc/Matrix.h"
#include "support/FakeHost.h"
#include "support/RecordingDevice.h"

namespace game {
namespace {

using tarn::graphics::Color;
using tarn::graphics::CRenderer;

class ShadeGameAreaTest : public ::testing::Test {
 protected:
  // Points the batch at the recording device and empties it, so each test sees only the draws it
  // makes itself.
  void SetUp() override {
    renderer.GetBatch().SetDevice(&device);
    renderer.GetBatch().Reset();
  }
  void TearDown() override { renderer.GetBatch().SetDevice(nullptr); }

  tarn::graphics::test::FakeHost host;
  tarn::graphics::test::RecordingDevice device;
  CRenderer renderer{host};
};

// A window drawn flat (an effect's scale with a 0 in it) has a matrix without an inverse: its
// shadow still covers the game area, and its vertices are numbers the device takes.
TEST_F(ShadeGameAreaTest, TheShadowCoversTheGameAreaUnderAnyWindowTransform) {
  const auto area = renderer.GetSourceResolution();
  for (const auto& scale : {tarn::misc::MatrixScale(0.5f, 2.0f), tarn::misc::MatrixScale(1.0f, 0.0f),
                            tarn::misc::MatrixScale(0.0f, 0.0f)}) {
    // Cleared for each scale so that every pass counts its own single draw.
    device.draws.clear();
    {
      CRenderer::CStateGuard guard(renderer);
      renderer.ApplyMatrix(scale * tarn::misc::MatrixTranslation(50.0f, 60.0f));
      ShadeGameArea(renderer, Color(128, 0, 0, 0));
    }
    renderer.FlushBatch();
    ASSERT_EQ(device.draws.size(), 1u);
    // The bounds start past any plausible coordinate so the first vertex sets all four.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
    for (const auto& v : device.draws[0]) {
      ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y)) << v.x << " " << v.y;
      left = std::min(left, v.x);
      top = std::min(top, v.y);
      right = std::max(right, v.x);
      bottom = std::max(bottom, v.y);
    }
    // The half-pixel offset holds at both ends: with a source width of 1024 the right edge is
    // expected at 1023.5.
    EXPECT_NEAR(left, -0.5f, 0.01f);
    EXPECT_NEAR(top, -0.5f, 0.01f);
    EXPECT_NEAR(right, static_cast<float>(area.X) - 0.5f, 0.01f);
    EXPECT_NEAR(bottom, static_cast<float>(area.Y) - 0.5f, 0.01f);
  }
}

}  // namespace
}  // namespace game
