/*
 * Tests RenderFlashlightEffect through a device that keeps the vertices of two-texture draws.
 * SetUp gives a 1024x768 cover and a 256x256 spot each a one-frame animated texture. One test
 * traces the spot's coordinates around a point; the other checks that missing textures draw
 * nothing.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "game/GameFunctions.h"
#include "graphics/AnimatedTexture.h"
#include "graphics/Renderer.h"
#include "graphics/Surface.h"
#include "support/FakeHost.h"
#include "support/RecordingDevice.h"

namespace game {
namespace {

using namespace tarn::graphics;

// Mirrors the kept draws' vertex layout in order: position with rhw, two colours, then coordinates
// for the first and second texture.
struct Vertex {
  float x, y, z, rhw;
  std::uint32_t diffuse, specular;
  float tu1, tv1, tu2, tv2;
};

// Keeps the vertices of the two-texture draws.
class FlashlightDevice : public test::RecordingDevice {
 public:
  std::vector<Vertex> vertices;
  HRESULT DrawPrimitive(DWORD type, DWORD fvf, const void* data, DWORD count, DWORD flags) override {
    // Only draws with this format code are copied, a later one replacing earlier vertices; every
    // draw still reaches the base class's log.
    if (fvf == 0x2C4) {
      const auto* v = static_cast<const Vertex*>(data);
      vertices.assign(v, v + count);
    }
    return RecordingDevice::DrawPrimitive(type, fvf, data, count, flags);
  }
};

class FlashlightTest : public ::testing::Test {
 protected:
  void SetUp() override {
    renderer.GetBatch().SetDevice(&device);
    renderer.GetBatch().Reset();
    for (CSurface* surface : {&coverSurface, &spotSurface}) {
      tarn::platform::video::IDirectDrawSurface7::Shape shape;
      shape.width = static_cast<tarn::platform::video::DWORD>(surface->GetWidth());
      shape.height = static_cast<tarn::platform::video::DWORD>(surface->GetHeight());
      // Each surface gets a device surface shaped to its own width and height before a texture is
      // made from it.
      surface->SetDDSurface(new tarn::platform::video::IDirectDrawSurface7(nullptr, shape));
    }
    cover.GetFrames().push_back({CTexture(&coverSurface), 0.0f});
    spot.GetFrames().push_back({CTexture(&spotSurface), 0.0f});
  }
  void TearDown() override { renderer.GetBatch().SetDevice(nullptr); }

  test::FakeHost host;
  FlashlightDevice device;
  CRenderer renderer{host};
  CSurface coverSurface{1024, 768, PF_A8R8G8B8, 0};
  CSurface spotSurface{256, 256, PF_A8R8G8B8, 0};
  CAnimatedTexture cover;
  CAnimatedTexture spot;
};

TEST_F(FlashlightTest, TheSpotIsCentredOnThePointAtItsOwnSize) {
  RenderFlashlightEffect(renderer, &cover, &spot, 512, 384);
  renderer.FlushBatch();
  ASSERT_EQ(device.vertices.size(), 6u);
  const Vertex& first = device.vertices[0];
  const Vertex& last = device.vertices[5];
  // The last vertex sits at the cover's far corner with its first texture coordinate at 1.
  EXPECT_FLOAT_EQ(last.x, 1024);
  EXPECT_FLOAT_EQ(last.y, 768);
  EXPECT_FLOAT_EQ(last.tu1, 1);
  EXPECT_EQ(first.diffuse, 0xFFFFFFFFu);
  EXPECT_FLOAT_EQ(first.rhw, 1);
  // Spot coordinates are linear in position: (512, 384) maps to the spot's centre (0.5, 0.5).
  EXPECT_FLOAT_EQ(first.tu2, -1.5f);
  EXPECT_FLOAT_EQ(first.tv2, -1.0f);
  // Traced: the 256-wide spot centred at x 512 has its left edge at 384, so screen x 0 gives (0 -
  // 384) / 256 = -1.5 and x 1024 gives 640 / 256 = 2.5; in y the top edge is 256, so 0 and 768
  // give -1.0 and 2.0.
  EXPECT_FLOAT_EQ(last.tu2, 2.5f);
  EXPECT_FLOAT_EQ(last.tv2, 2.0f);
}

TEST_F(FlashlightTest, MissingTexturesDrawNothing) {
  // Has no frames, which the effect treats like a missing spot.
  CAnimatedTexture empty;
  RenderFlashlightEffect(renderer, nullptr, &spot, 0, 0);
  RenderFlashlightEffect(renderer, &cover, &empty, 0, 0);
  renderer.FlushBatch();
  EXPECT_TRUE(device.vertices.empty());
}

}  // namespace
}  // namespace game
