// The renderer's drawing operations, observed as the vertices that reach a recording device.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "graphics/Renderer.h"
#include "graphics/Surface.h"
#include "graphics/TextRenderHook.h"
#include "support/FakeHost.h"
#include "support/RecordingDevice.h"

namespace tarn::graphics {
namespace {

using misc::FloatVector;

// Fixture that sends all of the renderer's batched vertices to a recording device, so each test
// reads back exactly what would have been drawn. The texture is a single 32 x 16 part at the top
// left of a 64 x 64 surface, so its full extent maps to u 0..0.5 and v 0..0.25.
class RendererDrawingTest : public testing::Test {
 protected:
  void SetUp() override {
    renderer = std::make_unique<CRenderer>(host);
    // The batch must point at the recording device before Reset, so every later flush lands in
    // device.draws.
    renderer->GetBatch().SetDevice(&device);
    renderer->GetBatch().Reset();
    surface.SetDDSurface(NewDeviceSurface(64, 64));
    texture.AddPart(&surface, 0, 0, 32, 16, 0, 0);
    // Setup may already have touched the device; clearing its calls leaves only what the tests
    // themselves cause.
    device.calls.clear();
  }
  // Detaches the device so the batch keeps no pointer to it once the test ends.
  void TearDown() override { renderer->GetBatch().SetDevice(nullptr); }

  static IDirectDrawSurface7* NewDeviceSurface(int w, int h) {
    platform::video::IDirectDrawSurface7::Shape shape;
    shape.width = static_cast<DWORD>(w);
    shape.height = static_cast<DWORD>(h);
    return new IDirectDrawSurface7(nullptr, shape);
  }
  // Flushes the batch first, because vertices stay pending until then. It then joins every draw
  // call in order and clears the record, so each call returns only what was drawn since the
  // previous one.
  std::vector<StandardVertex> Drawn() {
    renderer->FlushBatch();
    std::vector<StandardVertex> all;
    for (const auto& draw : device.draws) {
      all.insert(all.end(), draw.begin(), draw.end());
    }
    device.draws.clear();
    return all;
  }
  // Takes two opposite corners rather than a size: Quad(0, 0, 4, 4) becomes the rect at (0, 0)
  // with width and height 4.
  static misc::Poly<4> Quad(float x0, float y0, float x1, float y1) {
    return misc::Poly4FromRect(misc::FloatRect(x0, y0, x1 - x0, y1 - y0));
  }

  test::FakeHost host;
  test::RecordingDevice device;
  std::unique_ptr<CRenderer> renderer;
  CSurface surface{64, 64, PF_A8R8G8B8, 0};
  test::FakeTexture texture;
};

// The 32 x 16 part at (10, 20) spans 10..42 and 20..36; after the half-pixel shift these become
// 9.5..41.5 and 19.5..35.5. The last vertex is the bottom right corner, with u = 32 / 64 and v =
// 16 / 64.
TEST_F(RendererDrawingTest, TextureIsTwoTrianglesShiftedByHalfAPixel) {
  renderer->RenderTexture(&texture, 10.0f, 20.0f, Color(255, 255, 255, 255));
  const auto v = Drawn();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_FLOAT_EQ(v[0].x, 9.5f);
  EXPECT_FLOAT_EQ(v[0].y, 19.5f);
  EXPECT_FLOAT_EQ(v[5].x, 41.5f);
  EXPECT_FLOAT_EQ(v[5].y, 35.5f);
  EXPECT_FLOAT_EQ(v[5].u, 0.5f);
  EXPECT_FLOAT_EQ(v[5].v, 0.25f);
  EXPECT_EQ(v[0].diffuse, 0xFFFFFFFFu);
  EXPECT_EQ(v[0].rhw, 1.0f);
}

// The state colour multiplies the call's colour channel by channel: state RGB 255 keeps 10, 20, 30
// (0x0A, 0x14, 0x1E), and alpha 128 times 128 gives 0x40.
TEST_F(RendererDrawingTest, ColourIsModulatedAndZeroAlphaDrawsNothing) {
  renderer->SetColor(Color(128, 255, 255, 255));
  renderer->RenderFilledPoly4(Quad(0, 0, 4, 4), Color(128, 10, 20, 30));
  auto v = Drawn();
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0].diffuse, 0x400A141Eu);  // 128 * 128 / 255 = 64
  // A state alpha of zero suppresses filled polys, textures and lines alike, even under additive
  // blending.
  renderer->SetBlendMode(BlendAdditive);
  renderer->SetColor(Color(0, 255, 255, 255));
  renderer->RenderFilledPoly4(Quad(0, 0, 4, 4), Color());
  renderer->RenderTexture(&texture, 0.0f, 0.0f, Color());
  renderer->RenderLine(FloatVector(0, 0), FloatVector(5, 5), Color());
  EXPECT_TRUE(Drawn().empty());
}

// The first line lies wholly outside the 0..10 clip and still yields its 2 vertices, so lines are
// not clipped against the polygon.
TEST_F(RendererDrawingTest, LinesIgnoreTheClipPolygonUnlessItIsEmpty) {
  renderer->PushState();
  renderer->SetClipPoly(Quad(0, 0, 10, 10));
  renderer->RenderLine(FloatVector(100, 100), FloatVector(200, 200), Color());
  EXPECT_EQ(Drawn().size(), 2u);
  // A new clip is intersected with the current one, and 0..10 meets 50..60 nowhere. That empty
  // result stops lines as well as textures.
  renderer->SetClipPoly(Quad(50, 50, 60, 60));  // outside: everything is clipped away
  renderer->RenderLine(FloatVector(100, 100), FloatVector(200, 200), Color());
  renderer->RenderTexture(&texture, 0.0f, 0.0f, Color());
  EXPECT_TRUE(Drawn().empty());
  // PopState drops the pushed clip, so the same line draws again.
  renderer->PopState();
  renderer->RenderLine(FloatVector(100, 100), FloatVector(200, 200), Color());
  EXPECT_EQ(Drawn().size(), 2u);
}

// A clip rectangle without area lets nothing through, alone or inside another clip.
TEST_F(RendererDrawingTest, AnEmptyClipRectangleDrawsNothing) {
  struct Case {
    const char* name;
    bool outer;
    misc::Poly<4> empty;
  };
  const Case cases[] = {
      {"0 x 0 alone", false, Quad(20, 20, 20, 20)},
      {"0 x 0 inside a clip", true, Quad(20, 20, 20, 20)},
      {"0 wide inside a clip", true, Quad(20, 0, 20, 100)},
      {"0 high alone", false, Quad(0, 30, 100, 30)},
  };
  // Each case runs inside its own PushState / PopState bracket, so clips from one case cannot
  // carry into the next.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    renderer->PushState();
    if (c.outer) renderer->SetClipPoly(Quad(0, 0, 50, 50));
    renderer->SetClipPoly(c.empty);
    renderer->RenderFilledPoly4(Quad(0, 0, 100, 100), Color());
    renderer->RenderTexture(&texture, 0.0f, 0.0f, Color());
    EXPECT_TRUE(Drawn().empty());
    renderer->PopState();
  }
  renderer->RenderFilledPoly4(Quad(0, 0, 100, 100), Color());
  EXPECT_EQ(Drawn().size(), 6u) << "the bracket ended: no clip";
}

TEST_F(RendererDrawingTest, ClippedTextureKeepsItsTextureMapping) {
  // The texture spans x 0..32 (u 0..0.5); clipping at x = 16.5 (source 17 minus the shift)
  // leaves u 0..0.25 for the visible half.
  renderer->SetClipPoly(Quad(-10, -10, 16.5f, 100));
  // Drawing at 0.5 cancels the half-pixel shift, which puts the texture's origin at x 0. Then u =
  // x / 64 holds at every vertex, including those the clip created.
  renderer->RenderTexture(&texture, 0.5f, 0.5f, Color());
  const auto v = Drawn();
  ASSERT_FALSE(v.empty());
  // Clipping may split the quad into any number of triangles, but the vertex count stays a
  // multiple of 3.
  ASSERT_EQ(v.size() % 3, 0u);
  float maxX = -1e9f;
  float maxU = -1.0f;
  for (const StandardVertex& p : v) {
    maxX = std::max(maxX, p.x);
    maxU = std::max(maxU, p.u);
    EXPECT_NEAR(p.u, p.x / 64.0f, 1e-5f);  // u follows x across the picture
    EXPECT_NEAR(p.v, p.y / 64.0f, 1e-5f);
  }
  EXPECT_FLOAT_EQ(maxX, 16.5f);
  EXPECT_NEAR(maxU, 16.5f / 64.0f, 1e-5f);
}

TEST_F(RendererDrawingTest, DistortedTextureUnderAnEightCornerClipCoversExactlyTheClip) {
  misc::Poly<4> clipA = Quad(0, 0, 100, 100);
  renderer->SetClipPoly(clipA);
  // Narrow by a diamond: the clip becomes an octagon.
  misc::Poly<4> diamond;
  diamond.Point(0) = FloatVector(50, -20);
  diamond.Point(1) = FloatVector(120, 50);
  diamond.Point(2) = FloatVector(50, 120);
  diamond.Point(3) = FloatVector(-20, 50);
  renderer->SetClipPoly(diamond);
  // Each edge of the diamond cuts a corner of the square: the edge from (50, -20) to (120, 50)
  // crosses y 0 at x 70 and x 100 at y 30. Four cuts give 8 corners.
  ASSERT_EQ(renderer->GetStates().GetClip().size(), 8u);
  renderer->RenderDistortedTexture(&texture, FloatVector(-30, -30), FloatVector(130, -30),
                                   FloatVector(130, 130), FloatVector(-30, 130), Color());
  const auto v = Drawn();
  ASSERT_EQ(v.size() % 3, 0u);
  // The triangles cover exactly the octagon (the clip is in back-buffer pixels, the vertices
  // are shifted by half a pixel, which moves but does not change the area).
  double area = 0.0;
  for (size_t t = 0; t < v.size(); t += 3) {
    // Half the absolute cross product of two triangle edges gives that triangle's area. Summing
    // over all triangles should give 10000 minus four 30 x 30 / 2 corners, which is 8200.
    area += std::fabs((v[t + 1].x - v[t].x) * (v[t + 2].y - v[t].y) -
                      (v[t + 2].x - v[t].x) * (v[t + 1].y - v[t].y)) /
            2.0;
  }
  EXPECT_NEAR(area, 100.0 * 100.0 - 4 * (30.0 * 30.0 / 2.0), 1.0);
  for (const StandardVertex& p : v) {
    // The texture covers only the left half of its surface, so no clipped vertex may carry a u
    // above 0.5.
    EXPECT_GE(p.u, 0.0f);
    EXPECT_LE(p.u, 0.5f + 1e-6f);
  }
  // No parts: nothing; several parts: nothing, with a message at debug levels above 1.
  test::FakeTexture empty;
  renderer->RenderDistortedTexture(&empty, FloatVector(0, 0), FloatVector(1, 0), FloatVector(1, 1),
                                   FloatVector(0, 1), Color());
  test::FakeTexture two = texture;
  two.AddPart(&surface, 0, 16, 32, 16, 0, 16);
  // The multi-part texture produces a message only at a debug level above 1, so the level is
  // raised before the call.
  host.debugLevel = 2;
  renderer->RenderDistortedTexture(&two, FloatVector(0, 0), FloatVector(1, 0), FloatVector(1, 1),
                                   FloatVector(0, 1), Color());
  // A transparent call draws nothing before anything is looked at: no message either.
  renderer->RenderDistortedTexture(&two, FloatVector(0, 0), FloatVector(1, 0), FloatVector(1, 1),
                                   FloatVector(0, 1), Color(0, 255, 255, 255));
  renderer->PushState();
  renderer->SetColor(Color(0, 255, 255, 255));
  renderer->RenderDistortedTexture(&two, FloatVector(0, 0), FloatVector(1, 0), FloatVector(1, 1),
                                   FloatVector(0, 1), Color());
  renderer->PopState();
  EXPECT_TRUE(Drawn().empty());
  // Only the single opaque call on the two-part texture logged. The empty texture and both
  // transparent calls stayed silent.
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0], L"Error!: Trying to draw distorted multisurface texture!");
}

TEST_F(RendererDrawingTest, ManyPartsAndSourceRectangles) {
  test::FakeTexture many;
  for (int i = 0; i < 30; ++i) {
    // Each part takes the same 2 x 2 texels from the surface and places them 2 units further
    // right, forming a strip 60 wide.
    many.AddPart(&surface, 0, 0, 2, 2, 2 * i, 0);
  }
  renderer->RenderTexture(&many, 0.0f, 0.0f, Color());
  // 30 parts give 6 vertices each, which is 180.
  EXPECT_EQ(Drawn().size(), 180u);
  // Source (10, 0, 10, 2) of the strip, drawn twice as large at (100, 100): parts 5 to 9.
  renderer->RenderTexture(&many, misc::FloatRect(100, 100, 20, 4), misc::IntRect(10, 0, 10, 2),
                          Color());
  const auto v = Drawn();
  // Five parts fall inside source x 10..20, so 5 quads give 30 vertices. The 10 x 2 source is
  // scaled to 20 x 4, so the last vertex is at 120 - 0.5 and 104 - 0.5.
  ASSERT_EQ(v.size(), 30u);
  EXPECT_FLOAT_EQ(v.front().x, 99.5f);
  EXPECT_FLOAT_EQ(v.back().x, 119.5f);
  EXPECT_FLOAT_EQ(v.back().y, 103.5f);
}

TEST_F(RendererDrawingTest, TextureBoxDrawsEachBandWithOneQuad) {
  // 30 x 30 into 100 x 40: corners of 10, 8 middle columns, 2 middle rows. The repeats come
  // from textures holding the cells repeated: nine quads, together covering the box once.
  CSurface big(32, 32, PF_A8R8G8B8, 0);
  big.SetDDSurface(NewDeviceSurface(32, 32));
  test::FakeTexture box;
  box.AddPart(&big, 0, 0, 30, 30, 0, 0);
  renderer->RenderTextureBox(&box, misc::FloatRect(0, 0, 100, 40), misc::IntRect(0, 0, 30, 30),
                             Color());
  const auto v = Drawn();
  // With corners 10 x 10, the middle is 100 - 20 = 80 wide and 40 - 20 = 20 high. Nine quads of 6
  // vertices each give 54.
  ASSERT_EQ(v.size(), 54u);
  float area = 0.0f;
  for (size_t q = 0; q < v.size(); q += 6) {
    // Vertex 0 is a quad's top left and vertex 5 its bottom right, as in the first test, so their
    // difference is the quad's size.
    area += (v[q + 5].x - v[q].x) * (v[q + 5].y - v[q].y);
  }
  EXPECT_FLOAT_EQ(area, 100.0f * 40.0f);
  // The destination exactly the source size: one plain texture.
  renderer->RenderTextureBox(&box, misc::FloatRect(0, 0, 30, 30), misc::IntRect(0, 0, 30, 30),
                             Color());
  EXPECT_EQ(Drawn().size(), 6u);
  // A source of zero width leaves nothing to draw.
  renderer->RenderTextureBox(&box, misc::FloatRect(0, 0, 30, 30), misc::IntRect(0, 0, 0, 30),
                             Color());
  EXPECT_TRUE(Drawn().empty());
  // A source reaching past the range of int draws nothing rather than overflowing.
  renderer->RenderTextureBox(&box, misc::FloatRect(0, 0, 100, 40), misc::IntRect(2147483647, 0, 30, 30),
                             Color());
  renderer->RenderTextureBox(&box, misc::FloatRect(0, 0, 100, 40), misc::IntRect(0, -2147483647, 30, -30),
                             Color());
  EXPECT_TRUE(Drawn().empty());
}

// What is left of the destination after the middle repeats is drawn in full: a 30 x 30
// source into 41 x 30 ends at 41, not a column short, and into 33 x 30 its last 3 pixels
// of middle come from 3 texels, not 2 stretched.
TEST_F(RendererDrawingTest, ATextureBoxFillsItsDestinationWithUnstretchedPieces) {
  CSurface big(32, 32, PF_A8R8G8B8, 0);
  big.SetDDSurface(NewDeviceSurface(32, 32));
  test::FakeTexture box;
  box.AddPart(&big, 0, 0, 30, 30, 0, 0);
  const FloatVector sizes[] = {{41, 30}, {51, 51}, {33, 30}, {71, 42}};
  // For 41 wide the middle is 21: two whole 10-unit cells and 1 more. For 33 it is 13: one cell
  // and 3 more.
  for (const FloatVector& size : sizes) {
    SCOPED_TRACE(testing::Message() << size.X << " x " << size.Y);
    renderer->RenderTextureBox(&box, misc::FloatRect(0, 0, size.X, size.Y),
                               misc::IntRect(0, 0, 30, 30), Color());
    const auto v = Drawn();
    ASSERT_EQ(v.size() % 6, 0u);
    float area = 0.0f, right = 0.0f, bottom = 0.0f;
    for (size_t q = 0; q < v.size(); q += 6) {
      area += (v[q + 5].x - v[q].x) * (v[q + 5].y - v[q].y);
      right = std::max(right, v[q + 5].x);
      bottom = std::max(bottom, v[q + 5].y);
    }
    EXPECT_FLOAT_EQ(area, size.X * size.Y);
    EXPECT_FLOAT_EQ(right, size.X - 0.5f);
    EXPECT_FLOAT_EQ(bottom, size.Y - 0.5f);
  }
  // 33 x 30 repeats no cell twice, so every piece comes from the picture itself.
  renderer->RenderTextureBox(&box, misc::FloatRect(0, 0, 33, 30), misc::IntRect(0, 0, 30, 30),
                             Color());
  const auto v = Drawn();
  for (size_t q = 0; q < v.size(); q += 6) {
    // The surface is 32 texels wide, so a u span times 32 is the texel count. It must equal the
    // quad's pixel width for the piece to be unstretched.
    EXPECT_NEAR((v[q + 5].u - v[q].u) * 32.0f, v[q + 5].x - v[q].x, 1e-3f) << "quad " << q / 6;
  }
}

// Text hook that keeps only the rectangle and flags of its latest call. The initial flags of -1
// marks that it has not been called.
struct RecordingText : ITextRender {
  misc::IntRect rect;
  int flags = -1;
  void RenderText(CRenderer&, const CFont*, const std::wstring&, const misc::IntRect& r, int f, int,
                  const Color&, const Color&, const Color&, const Color&, int, int) override {
    rect = r;
    flags = f;
  }
};

TEST_F(RendererDrawingTest, ATextureBoxWithOneTexelCellsCostsNineQuadsAtAnySize) {
  test::FakeTexture box;
  box.AddPart(&surface, 0, 0, 3, 3, 0, 0);
  // The quad count stays at nine for both 10 and 1000 wide, so it does not grow with the
  // destination size.
  for (float size : {10.0f, 1000.0f}) {
    renderer->RenderTextureBox(&box, misc::FloatRect(0, 0, size, size * 0.75f),
                               misc::IntRect(0, 0, 3, 3), Color());
    EXPECT_EQ(Drawn().size(), 9u * 6u) << size;
  }
}

TEST_F(RendererDrawingTest, RenderStringAnchorsItsLayoutBox) {
  RecordingText text;
  renderer->SetTextRender(&text);
  // The pointer is never read by RecordingText. Being non-null lets the call reach the hook,
  // unlike the null font below.
  const auto* font = reinterpret_cast<const CFont*>(&text);
  renderer->RenderString(font, L"abc", 100.0f, 50.0f, 0, 2, 1.0f, Color(), Color());
  // The layout box is 1000 x 1000. Here x 100 sits at its middle (100 - 500 = -400), and y 50 at
  // its top.
  EXPECT_EQ(text.rect, misc::IntRect(-400, 50, 1000, 1000));
  EXPECT_EQ(text.flags, 0x40);
  renderer->RenderString(font, L"abc", 100.0f, 50.0f, 1, 1, 1.0f, Color(), Color());
  EXPECT_EQ(text.flags, 0x80 | 0x400);
  // Now the point is the box's bottom right corner: 100 - 1000 and 50 - 1000.
  EXPECT_EQ(text.rect, misc::IntRect(-900, -950, 1000, 1000));
  text.flags = -1;
  renderer->RenderString(font, L"", 0, 0, 0, 0, 1.0f, Color(), Color());
  renderer->RenderString(nullptr, L"abc", 0, 0, 0, 0, 1.0f, Color(), Color());
  // Neither an empty string nor a null font reaches the hook, so flags keeps its marker.
  EXPECT_EQ(text.flags, -1);
}

struct LetterboxCase {
  int sw, sh, w, h;
  float scaleX, scaleY, offsetX, offsetY;
};

TEST(LetterboxTest, CentresTheGameArea) {
  // For 1024 x 768 on 1280 x 800, the height fills 800 and the width becomes 800 x 1024 / 768 =
  // 1066.67, taken as 1066 whole pixels. That leaves (1280 - 1066) / 2 = 107 on each side, and one
  // extra screen pixel raises this to 107.5. On 800 x 800 the height becomes 600, with 100 above
  // and below.
  const LetterboxCase cases[] = {
      {1024, 768, 1280, 800, 1066.0f / 1024.0f, 800.0f / 768.0f, 107.0f, 0.0f},
      {1024, 768, 1024, 768, 1, 1, 0, 0},
      {0, 0, 1280, 800, 1, 1, 0, 0},
      {1024, 768, 800, 800, 800.0f / 1024.0f, 600.0f / 768.0f, 0.0f, 100.0f},
      {1024, 768, 1025, 769, 1025.0f / 1024.0f, 769.0f / 768.0f, 0, 0},  // within 0.001: stretched
      {1024, 0, 1280, 800, 1, 1, 0, 0},                                  // a zero side: no mapping
      {0, 768, 1280, 800, 1, 1, 0, 0},
      {1024, 768, 0, 0, 1, 1, 0, 0},
      {1024, 768, 1281, 800, 1066.0f / 1024.0f, 800.0f / 768.0f, 107.5f, 0.0f},
  };
  for (const LetterboxCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.sw << "x" << c.sh << " on " << c.w << "x" << c.h);
    misc::FloatVector scale;
    misc::FloatVector offset;
    ComputeLetterbox(c.sw, c.sh, c.w, c.h, scale, offset);
    EXPECT_FLOAT_EQ(scale.X, c.scaleX);
    EXPECT_FLOAT_EQ(scale.Y, c.scaleY);
    EXPECT_FLOAT_EQ(offset.X, c.offsetX);
    EXPECT_FLOAT_EQ(offset.Y, c.offsetY);
    // No case, including the zero sides, may yield an infinite or NaN scale.
    EXPECT_TRUE(std::isfinite(scale.X) && std::isfinite(scale.Y));
  }
}

}  // namespace
}  // namespace tarn::graphics
