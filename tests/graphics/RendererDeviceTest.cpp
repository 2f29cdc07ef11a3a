// The renderer over the real software device: golden pixels of the presented frame, surface
// creation and copies, and device loss.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "graphics/Renderer.h"
#include "graphics/SceneLock.h"
#include "graphics/Surface.h"
#include "platform/video/VideoSystem.h"
#include "support/FakeHost.h"
#include "support/LogCapture.h"
#include "support/RecordingDevice.h"

namespace tarn::graphics {
namespace {

using platform::video::Frame;
using platform::video::LastPresentedFrame;

constexpr uint32_t kBlack = 0xFF000000u;

class RendererDeviceTest : public testing::Test {
 protected:
  void Start(int width, int height) {
    host.width = width;
    host.height = height;
    platform::video::KeepPresentedFrames(true);
    SetGraphicsHost(&host);
    renderer = std::make_unique<CRenderer>(host);
    ASSERT_TRUE(renderer->InitWindow(false, true, width, height));
    renderer->SetSourceResolution(1024, 768);
  }
  void TearDown() override {
    platform::video::EndDeviceLoss();
    surfaces.clear();
    renderer.reset();
    SetGraphicsHost(nullptr);
  }
  // A device texture of the given size and format, its buffer filled by `pixel` (x, y).
  template <class F>
  CSurface* MakeSurface(int w, int h, int format, F pixel, int flags = 0) {
    surfaces.push_back(std::make_unique<CSurface>(w, h, format, flags));
    CSurface* s = surfaces.back().get();
    EXPECT_TRUE(renderer->CreateSurface(*s, false));
    s->CreateBuffer();
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        s->GetBuffer()[y * w + x] = pixel(x, y);
      }
    }
    s->CommitBits();
    return s;
  }
  Frame Draw(const std::function<void()>& drawing) {
    EXPECT_TRUE(renderer->BeginScene());
    drawing();
    EXPECT_TRUE(renderer->EndScene());
    return LastPresentedFrame();
  }
  static uint32_t At(const Frame& f, int x, int y) { return f.pixels[y * f.width + x]; }
  static misc::Poly<4> Quad(float x0, float y0, float x1, float y1) {
    return misc::Poly4FromRect(misc::FloatRect(x0, y0, x1 - x0, y1 - y0));
  }

  test::FakeHost host;
  std::unique_ptr<CRenderer> renderer;
  std::vector<std::unique_ptr<CSurface>> surfaces;
};

TEST_F(RendererDeviceTest, OneToOneTextureReproducesThePicture) {
  Start(1024, 768);
  const auto pattern = [](int x, int y) {
    return 0xFF000000u | static_cast<uint32_t>(x * 16) << 16 | static_cast<uint32_t>(y * 16) << 8 |
           static_cast<uint32_t>((x * 7 + y * 13) & 0xFF);
  };
  CSurface* s = MakeSurface(16, 16, PF_A8R8G8B8, pattern);
  test::FakeTexture texture;
  texture.AddPart(s, 0, 0, 16, 16, 0, 0);
  const Frame f = Draw([&] { renderer->RenderTexture(&texture, 100.0f, 50.0f, Color()); });
  ASSERT_EQ(f.width, 1024u);
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      ASSERT_EQ(At(f, 100 + x, 50 + y), pattern(x, y)) << x << "," << y;
    }
  }
  EXPECT_EQ(At(f, 99, 50), kBlack);
  EXPECT_EQ(At(f, 116, 50), kBlack);
  EXPECT_EQ(At(f, 100, 66), kBlack);
}

// A box drawn from the nine cells of a picture: corners unscaled, edges and middle repeated.
// Middle cells of one texel are stretched rather than tiled; the pixels are the same.
TEST_F(RendererDeviceTest, TextureBoxRepeatsItsCellsPixelForPixel) {
  Start(1024, 768);
  struct Case {
    int cell;          // source cell size: the source is 3 x 3 cells
    float w, h;        // destination size
  };
  for (const Case& c : {Case{1, 40, 30}, Case{2, 41, 29}, Case{1, 3, 200}}) {
    SCOPED_TRACE(c.cell);
    const int side = 3 * c.cell;
    const auto pattern = [](int x, int y) {
      return 0xFF000000u | static_cast<uint32_t>(x * 40 + 5) << 16 |
             static_cast<uint32_t>(y * 40 + 7) << 8 | static_cast<uint32_t>(x * 3 + y * 11);
    };
    surfaces.clear();
    CSurface* s = MakeSurface(side, side, PF_A8R8G8B8, pattern);
    test::FakeTexture texture;
    texture.AddPart(s, 0, 0, side, side, 0, 0);
    const Frame f = Draw([&] {
      renderer->RenderTextureBox(&texture, misc::FloatRect(10, 20, c.w, c.h),
                                 misc::IntRect(0, 0, side, side), Color());
    });
    // The source texel of a destination offset along one axis of length n.
    const auto texel = [&](int at, int n) {
      if (at < c.cell) return at;
      if (at >= n - c.cell) return 2 * c.cell + at - (n - c.cell);
      return c.cell + (at - c.cell) % c.cell;
    };
    const int w = static_cast<int>(c.w), h = static_cast<int>(c.h);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        ASSERT_EQ(At(f, 10 + x, 20 + y), pattern(texel(x, w), texel(y, h))) << x << "," << y;
      }
    }
    EXPECT_EQ(At(f, 9, 20), kBlack);
    EXPECT_EQ(At(f, 10 + w, 20), kBlack);
    EXPECT_EQ(At(f, 10, 20 + h), kBlack);
  }
}

// The largest difference of one channel of two ARGB colours.
int ChannelDifference(uint32_t a, uint32_t b) {
  int most = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const int ca = static_cast<int>((a >> shift) & 0xFF), cb = static_cast<int>((b >> shift) & 0xFF);
    most = std::max(most, std::abs(ca - cb));
  }
  return most;
}

// A texture box drawn one quad per repeat, every tile a plain RenderTexture: the drawing
// whose pixels the renderer's own texture box keeps.
void DrawBoxTileByTile(CRenderer& renderer, const ITextureParts* texture,
                       const misc::FloatRect& d, const misc::IntRect& s, const Color& color) {
  struct Band {
    float at, size;
    int source, sourceSize;
  };
  const auto bands = [](float start, float size, int source, int sourceSize) {
    const int corner = sourceSize / 3;
    const int middle = sourceSize - 2 * corner;
    const float inner = size - static_cast<float>(2 * corner);
    const int repeats = static_cast<int>(inner) / middle;
    const float partial = inner - static_cast<float>(repeats * middle);
    std::vector<Band> out;
    float at = start;
    const auto add = [&](float w, int from, int n) {
      out.push_back(Band{at, w, from, n});
      at += w;
    };
    add(static_cast<float>(corner), source, corner);
    for (int i = 0; i < repeats; ++i) add(static_cast<float>(middle), source + corner, middle);
    if (partial >= 1.0f) add(partial, source + corner, static_cast<int>(partial));
    add(static_cast<float>(corner), source + corner + middle, corner);
    return out;
  };
  for (const Band& row : bands(d.Y, d.Height, s.Y, s.Height)) {
    for (const Band& column : bands(d.X, d.Width, s.X, s.Width)) {
      renderer.RenderTexture(texture, misc::FloatRect(column.at, row.at, column.size, row.size),
                             misc::IntRect(column.source, row.source, column.sourceSize,
                                           row.sourceSize),
                             color);
    }
  }
}

// The box is drawn from textures holding its cells repeated, a few quads for any size: the
// pixels are those of drawing it tile by tile, under any state that maps the picture 1:1
// onto whole pixels.
TEST_F(RendererDeviceTest, TextureBoxKeepsThePixelsOfTileByTileDrawing) {
  Start(1024, 768);
  const auto opaque = [](int x, int y) {
    return 0xFF000000u | static_cast<uint32_t>(x * 37 + 11) << 16 |
           static_cast<uint32_t>((y * 53 + 7) & 0xFF) << 8 |
           static_cast<uint32_t>((x * 5 + y * 13) & 0xFF);
  };
  const auto translucent = [&](int x, int y) {
    return (opaque(x, y) & 0x00FFFFFFu) | static_cast<uint32_t>(40 + 23 * ((x + 2 * y) % 9)) << 24;
  };
  // Exact quarter and half turns and a mirror: (x, y) to (700 - y, 50 + x), (1000 - x, 760 - y)
  // and (900 - x, 3 + y).
  const misc::Matrix<float> quarterTurn(0, 1, 0, -1, 0, 0, 700, 50, 1);
  const misc::Matrix<float> mirror(-1, 0, 0, 0, 1, 0, 900, 3, 1);
  const misc::Matrix<float> halfTurn(-1, 0, 0, 0, -1, 0, 1000, 760, 1);
  struct Case {
    const char* name;
    int sw, sh;
    misc::FloatRect destination;
    int format = PF_A8R8G8B8;
    bool alpha = false;
    bool split = false;  // the picture is two parts of two surfaces, cut through the middle cell
    std::function<void()> state = [] {};
    Color color;
    // A clip rectangle on the screen: the box is drawn under it and compared with the
    // unclipped tile-by-tile drawing inside it (under a clip every tile's texture coordinates
    // are recomputed, in float, which puts rounding noise into tile-by-tile drawing).
    misc::IntRect clip;
    // Under a clip and a turn, the clipper's float texture coordinates of the slanted pieces
    // of a cut quad may move a sample by a 256th of a texel either way.
    int tolerance = 0;
  };
  const Case cases[] = {
      {"one-texel cells", 3, 3, misc::FloatRect(10, 20, 40, 30)},
      {"two-texel cells, partial repeats", 6, 6, misc::FloatRect(10, 20, 41, 29)},
      {"odd cells, partial repeats", 9, 9, misc::FloatRect(5, 6, 100, 64)},
      {"uneven cells", 7, 5, misc::FloatRect(30, 40, 200, 151)},
      {"many texture-sized chunks", 6, 6, misc::FloatRect(12, 9, 1000, 750)},
      {"one-texel middle, wide corners", 5, 4, misc::FloatRect(0, 0, 333, 222)},
      {"moved", 6, 9, misc::FloatRect(10, 20, 301, 203), PF_A8R8G8B8, false, false,
       [&] { renderer->ApplyMatrix(misc::MatrixTranslation(17, -9)); }},
      {"quarter turn", 6, 6, misc::FloatRect(10, 20, 301, 203), PF_A8R8G8B8, false, false,
       [&] { renderer->ApplyMatrix(quarterTurn); }},
      {"half turn", 9, 6, misc::FloatRect(10, 20, 301, 203), PF_A8R8G8B8, false, false,
       [&] { renderer->ApplyMatrix(halfTurn); }},
      {"mirrored", 6, 6, misc::FloatRect(10, 20, 301, 203), PF_A8R8G8B8, false, false,
       [&] { renderer->ApplyMatrix(mirror); }},
      {"clipped", 6, 6, misc::FloatRect(10, 20, 601, 403), PF_A8R8G8B8, false, false, [] {},
       Color(), misc::IntRect(33, 47, 387, 253)},
      {"clipped and turned", 6, 9, misc::FloatRect(10, 20, 601, 403), PF_A8R8G8B8, false, false,
       [&] { renderer->ApplyMatrix(quarterTurn); }, Color(), misc::IntRect(100, 60, 400, 270), 1},
      {"translucent, normal blending, coloured", 6, 6, misc::FloatRect(10, 20, 301, 203),
       PF_A8R8G8B8, true, false, [&] { renderer->SetColor(Color(200, 255, 128, 64)); },
       Color(180, 90, 255, 200)},
      {"translucent, additive blending", 6, 6, misc::FloatRect(10, 20, 301, 203), PF_A8R8G8B8,
       true, false, [&] { renderer->SetBlendMode(BlendAdditive); }},
      {"two parts", 9, 9, misc::FloatRect(10, 20, 301, 203), PF_A8R8G8B8, false, true},
      {"16-bit picture", 6, 6, misc::FloatRect(10, 20, 301, 203), PF_A4R4G4B4, true},
  };
  const uint32_t background = 0xFF285A8Cu;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    surfaces.clear();
    const auto pattern = [&](int x, int y) { return c.alpha ? translucent(x, y) : opaque(x, y); };
    test::FakeTexture texture;
    if (c.split) {
      const int cut = c.sw / 2;
      texture.AddPart(MakeSurface(cut, c.sh, c.format, pattern), 0, 0, cut, c.sh, 0, 0);
      texture.AddPart(MakeSurface(c.sw - cut, c.sh, c.format,
                                  [&](int x, int y) { return pattern(x + cut, y); }),
                      0, 0, c.sw - cut, c.sh, cut, 0);
    } else {
      texture.AddPart(MakeSurface(c.sw, c.sh, c.format, pattern), 0, 0, c.sw, c.sh, 0, 0);
    }
    const misc::IntRect source(0, 0, c.sw, c.sh);
    const bool clipped = c.clip.Width > 0;
    const auto frame = [&](bool tileByTile) {
      return Draw([&] {
        renderer->RenderFilledPoly4(Quad(0, 0, 1024, 768), Color(255, 40, 90, 140));
        if (clipped && !tileByTile) {
          renderer->SetClipPoly(misc::Poly4FromRect(misc::FloatRect(c.clip)));
        }
        c.state();
        if (tileByTile) {
          DrawBoxTileByTile(*renderer, &texture, c.destination, source, c.color);
        } else {
          renderer->RenderTextureBox(&texture, c.destination, source, c.color);
        }
      });
    };
    const Frame expected = frame(true);
    const Frame drawn = frame(false);
    ASSERT_EQ(drawn.pixels.size(), expected.pixels.size());
    size_t differing = 0, first = 0, boxPixels = 0;
    for (size_t i = 0; i < drawn.pixels.size(); ++i) {
      const int x = static_cast<int>(i % drawn.width), y = static_cast<int>(i / drawn.width);
      const uint32_t want = !clipped || c.clip.IsContains(x, y) ? expected.pixels[i] : background;
      boxPixels += want != background ? 1 : 0;
      if (ChannelDifference(drawn.pixels[i], want) > c.tolerance && differing++ == 0) first = i;
    }
    EXPECT_EQ(differing, 0u) << "first at " << first % drawn.width << "," << first / drawn.width
                             << ": " << std::hex << drawn.pixels[first];
    EXPECT_GT(boxPixels, 1000u);
  }
}

// Scaled by the letterbox, the repeats of a middle cell join one another: a one-colour cell
// fills the middle with its colour, without the neighbouring cells' texels at every seam.
TEST_F(RendererDeviceTest, ScaledTextureBoxRepeatsJoinWithoutSeams) {
  Start(1280, 960);
  ASSERT_FLOAT_EQ(renderer->GetScale().X, 1.25f);
  const uint32_t green = 0xFF20C040u;
  CSurface* s = MakeSurface(6, 6, PF_A8R8G8B8, [&](int x, int y) {
    return x >= 2 && x < 4 && y >= 2 && y < 4 ? green : 0xFFFF0000u;
  });
  test::FakeTexture texture;
  texture.AddPart(s, 0, 0, 6, 6, 0, 0);
  const Frame f = Draw([&] {
    renderer->RenderTextureBox(&texture, misc::FloatRect(10, 20, 400, 300), misc::IntRect(0, 0, 6, 6),
                               Color());
  });
  // The middle band, (12, 22) to (408, 318) in the source, less a pixel of filtering each side.
  for (int y = 30; y < 396; ++y) {
    for (int x = 18; x < 508; ++x) {
      ASSERT_EQ(At(f, x, y), green) << x << "," << y;
    }
  }
}

// Scaled, a box's edge band drawn from a texture of its cell repeated one way filters at its
// far edge against its own texels: a panel with a dark rim and a plain middle shows no line of
// the rim where an edge band meets the middle, at any scale and position.
TEST_F(RendererDeviceTest, ScaledTextureBoxEdgeBandsMeetTheMiddleWithoutALine) {
  const uint32_t rim = 0xFF141028u, fill = 0xFF2C224Au;
  struct Case {
    int width, height;  // of the window: the letterbox scale
    float x, y;         // of the box
  };
  for (const Case& c : {Case{1920, 1080, 287, 170}, Case{1920, 1080, 290.5f, 171.3f}, Case{1280, 960, 287, 170}}) {
    SCOPED_TRACE(testing::Message() << c.width << " " << c.x << "," << c.y);
    surfaces.clear();
    Start(c.width, c.height);
    CSurface* s = MakeSurface(120, 120, PF_A8R8G8B8, [&](int x, int y) {
      return std::min(std::min(x, y), std::min(119 - x, 119 - y)) < 10 ? rim : fill;
    });
    test::FakeTexture texture;
    texture.AddPart(s, 0, 0, 120, 120, 0, 0);
    const Frame f = Draw([&] {
      renderer->RenderTextureBox(&texture, misc::FloatRect(c.x, c.y, 450, 400), misc::IntRect(0, 0, 120, 120),
                                 Color());
    });
    // The plain middle, less two pixels of filtering against the rim each side.
    const misc::FloatVector scale = renderer->GetScale(), offset = renderer->GetOffset();
    const int left = static_cast<int>(offset.X + (c.x + 10) * scale.X) + 2;
    const int right = static_cast<int>(offset.X + (c.x + 440) * scale.X) - 2;
    const int top = static_cast<int>(offset.Y + (c.y + 10) * scale.Y) + 2;
    const int bottom = static_cast<int>(offset.Y + (c.y + 390) * scale.Y) - 2;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        ASSERT_EQ(At(f, x, y), fill) << x << "," << y;
      }
    }
  }
}

// A matrix that shrinks each repeat far below a pixel would draw a piece of the box in more
// quads than the screen has pixels, with no bound: that piece is left out, with a warning,
// and the call returns.
TEST_F(RendererDeviceTest, ABoxShrunkFarBelowAPixelARepeatIsLeftOut) {
  Start(1024, 768);
  CSurface* s = MakeSurface(6, 6, PF_A8R8G8B8, [](int, int) { return 0xFF20C040u; });
  test::FakeTexture texture;
  texture.AddPart(s, 0, 0, 6, 6, 0, 0);
  const auto drawShrunk = [&] {
    CRenderer::CStateGuard shrunk(*renderer);
    renderer->ApplyMatrix(misc::MatrixScale(1e-7f, 1e-7f));
    renderer->RenderTextureBox(&texture, misc::FloatRect(0, 0, 1e12f, 1e12f), misc::IntRect(0, 0, 6, 6), Color());
  };
  std::string logged;
  const Frame f = Draw([&] { logged = test::CaptureLog(drawShrunk); });
  const std::string warning = "RenderTextureBox: a piece of the box would be drawn";
  EXPECT_NE(logged.find(warning), std::string::npos) << logged;
  EXPECT_EQ(f.width, 1024);
  // Drawn again on the next frame, as a script draws it on every frame, it adds nothing to the log.
  Draw([&] { logged = test::CaptureLog(drawShrunk); });
  EXPECT_EQ(logged.find(warning), std::string::npos) << logged;
}

// The textures a box is drawn from follow its picture: new pixels committed to the picture's
// surface, and a device lost and made again with the picture made anew.
TEST_F(RendererDeviceTest, TextureBoxFollowsItsPictureThroughReloadsAndDeviceLoss) {
  Start(1024, 768);
  const auto pattern = [](uint32_t base) {
    return [base](int x, int y) { return base + static_cast<uint32_t>(x * 0x20 + y * 0x2000); };
  };
  CSurface* surface = MakeSurface(6, 6, PF_A8R8G8B8, pattern(0xFF100000u));
  test::FakeTexture texture;
  texture.AddPart(surface, 0, 0, 6, 6, 0, 0);
  const auto shows = [&](uint32_t base) {
    const Frame f = Draw([&] {
      renderer->RenderTextureBox(&texture, misc::FloatRect(10, 20, 100, 60), misc::IntRect(0, 0, 6, 6),
                                 Color());
    });
    const auto texel = [](int at, int n) { return at < 2 ? at : at >= n - 2 ? at - (n - 6) : 2 + at % 2; };
    for (int y = 0; y < 60; ++y) {
      for (int x = 0; x < 100; ++x) {
        if (At(f, 10 + x, 20 + y) != pattern(base)(texel(x, 100), texel(y, 60))) return false;
      }
    }
    return true;
  };
  const auto fill = [&](uint32_t base) {
    surface->CreateBuffer();
    for (int i = 0; i < 36; ++i) surface->GetBuffer()[i] = pattern(base)(i % 6, i / 6);
    surface->CommitBits();
  };
  EXPECT_TRUE(shows(0xFF100000u));
  EXPECT_TRUE(shows(0xFF100000u));
  fill(0xFF400000u);
  EXPECT_TRUE(shows(0xFF400000u));
  platform::video::SimulateDeviceLoss(platform::video::DDERR_WRONGMODE);
  ASSERT_TRUE(renderer->BeginScene());  // the device is made again
  ASSERT_TRUE(renderer->EndScene());
  ASSERT_TRUE(renderer->CreateSurface(*surface, false));
  fill(0xFF700000u);
  EXPECT_TRUE(shows(0xFF700000u));
}

TEST_F(RendererDeviceTest, PolygonColourAndBlending) {
  Start(1024, 768);
  const Frame f = Draw([&] {
    renderer->RenderFilledPoly4(Quad(10, 10, 20, 20), Color(255, 200, 100, 50));
    // Normal blending of half-transparent red over grey 100: 255 * a + 100 * (1 - a).
    renderer->RenderFilledPoly4(Quad(30, 0, 40, 10), Color(255, 100, 100, 100));
    renderer->RenderFilledPoly4(Quad(30, 0, 40, 10), Color(128, 255, 0, 0));
    // Additive: 255 * a + 100, clamped for red; green and blue stay 100.
    renderer->RenderFilledPoly4(Quad(50, 0, 60, 10), Color(255, 100, 100, 100));
    renderer->SetBlendMode(BlendAdditive);
    renderer->RenderFilledPoly4(Quad(50, 0, 60, 10), Color(64, 255, 0, 0));
  });
  EXPECT_EQ(At(f, 10, 10), 0xFFC86432u);
  EXPECT_EQ(At(f, 19, 19), 0xFFC86432u);
  EXPECT_EQ(At(f, 9, 9), kBlack);
  EXPECT_EQ(At(f, 20, 20), kBlack);
  const uint32_t normal = At(f, 35, 5);
  EXPECT_NEAR(static_cast<int>((normal >> 16) & 0xFF), 100 + (155 * 128) / 255, 1);
  EXPECT_NEAR(static_cast<int>((normal >> 8) & 0xFF), 100 - (100 * 128) / 255, 1);
  const uint32_t additive = At(f, 55, 5);
  EXPECT_NEAR(static_cast<int>((additive >> 16) & 0xFF), 100 + 64, 1);
  EXPECT_EQ((additive >> 8) & 0xFF, 100u);
}

TEST_F(RendererDeviceTest, LetterboxBarsOnAWideWindow) {
  Start(1280, 800);
  EXPECT_FLOAT_EQ(renderer->GetOffset().X, 107.0f);
  const Frame f = Draw([&] { renderer->RenderFilledPoly4(Quad(0, 0, 1024, 768), Color()); });
  ASSERT_EQ(f.width, 1280u);
  for (int y : {0, 400, 799}) {
    EXPECT_EQ(At(f, 106, y), kBlack);
    EXPECT_EQ(At(f, 107, y), 0xFFFFFFFFu);
    EXPECT_EQ(At(f, 1172, y), 0xFFFFFFFFu);
    EXPECT_EQ(At(f, 1173, y), kBlack);
  }
}

// The letterbox is kept as one matrix; a turned and scaled picture on a wide window must
// still be drawn as mapping through the scene's matrix, the scale and then the offset.
TEST_F(RendererDeviceTest, ALetterboxedFrameIsItsMatrixThenTheScaleThenTheOffset) {
  Start(1280, 800);
  CSurface* picture = MakeSurface(64, 64, PF_A8R8G8B8, [](int x, int y) {
    return 0xFF000000u | static_cast<uint32_t>(x * 4) << 16 | static_cast<uint32_t>(y * 4) << 8 | 0x40u;
  });
  test::FakeTexture texture;
  texture.AddPart(picture, 0, 0, 64, 64, 0, 0);
  const misc::Matrix<float> scene = misc::MatrixRotation(0.3f, 32.0f, 32.0f) * misc::MatrixScale(2.7f, 1.9f) *
                                    misc::MatrixTranslation(301.3f, 157.9f);
  const auto draw = [&](const misc::Matrix<float>& matrix) {
    return Draw([&] {
      renderer->ApplyMatrix(matrix);
      renderer->RenderTexture(&texture, 0.0f, 0.0f, Color());
    });
  };
  const Frame letterboxed = draw(scene);
  const misc::FloatVector scale = renderer->GetScale(), offset = renderer->GetOffset();
  ASSERT_EQ(offset.X, 107.0f);
  renderer->SetSourceResolution(1280, 800);
  const Frame plain = draw(scene * misc::MatrixScale(scale.X, scale.Y) * misc::MatrixTranslation(offset.X, offset.Y));
  ASSERT_EQ(letterboxed.width, plain.width);
  EXPECT_TRUE(letterboxed.pixels == plain.pixels);
  EXPECT_NE(At(plain, 510, 228), kBlack);  // the picture's centre
}

TEST_F(RendererDeviceTest, ClippingCutsExactly) {
  Start(1024, 768);
  const Frame f = Draw([&] {
    renderer->SetClipPoly(Quad(10, 10, 20, 20));
    renderer->RenderFilledPoly4(Quad(0, 0, 40, 40), Color());
  });
  for (int i = 0; i < 40; ++i) {
    const bool inside = i >= 10 && i < 20;
    EXPECT_EQ(At(f, i, 15), inside ? 0xFFFFFFFFu : kBlack) << i;
    EXPECT_EQ(At(f, 15, i), inside ? 0xFFFFFFFFu : kBlack) << i;
  }
}

TEST_F(RendererDeviceTest, MipmapsOnlyForSquarePowerOfTwoSurfacesOf32OrMore) {
  Start(1024, 768);
  const struct { int w, h, mips; } cases[] = {{64, 64, 4}, {48, 48, 0}, {64, 32, 0}, {16, 16, 0}};
  for (const auto& c : cases) {
    CSurface s(c.w, c.h, PF_A8R8G8B8, CSurface::FlagMipmaps);
    ASSERT_TRUE(renderer->CreateSurface(s, false));
    EXPECT_EQ(s.GetMipCount(), c.mips) << c.w << "x" << c.h;
  }
  // A mipmapped texture selects linear mip filtering on a device that offers it.
  CSurface* mipped = MakeSurface(
      64, 64, PF_A8R8G8B8, [](int, int) { return 0xFF808080u; }, CSurface::FlagMipmaps);
  DDSURFACEDESC2 desc;
  mipped->GetDDSurface()->GetSurfaceDesc(&desc);
  EXPECT_NE(desc.dwMipMapCount, 0u);
  test::RecordingDevice device;
  device.filterCaps = 0x20;
  CRenderBatch batch;
  batch.SetDevice(&device);
  batch.SetTexture(0, mipped->GetDDSurface());
  EXPECT_EQ(batch.GetWantedState(0, 18), 3u);
  batch.SetTexture(0, nullptr);
  EXPECT_EQ(batch.GetWantedState(0, 18), 1u);
}

TEST_F(RendererDeviceTest, UploadAndReadBackThroughPaddedSurfaces) {
  platform::video::SetPitchPadding(12);
  Start(1024, 768);
  const struct {
    int format;
    uint32_t in, out;
  } cases[] = {{PF_R5G6B5, 0xFFFFFFFF, 0xFFF8FCF8},
               {PF_A1R5G5B5, 0x01102030, 0xFF102030},
               {PF_A4R4G4B4, 0x01102030, 0x00102030},
               {PF_A8R8G8B8, 0x80123456, 0x80123456},
               {PF_X8R8G8B8, 0x00ABCDEF, 0x00ABCDEF}};
  for (const auto& c : cases) {
    CSurface* s = MakeSurface(5, 3, c.format, [&](int, int) { return c.in; });
    s->CreateBuffer();
    s->ReadBits();
    EXPECT_EQ(s->GetBuffer()[14], c.out) << c.format;
  }
  platform::video::SetPitchPadding(0);
}

TEST_F(RendererDeviceTest, SurfaceCopiesSameSizeShrunkAndEnlarged) {
  Start(1024, 768);
  CSurface* source = MakeSurface(4, 4, PF_A8R8G8B8, [](int x, int y) {
    return 0xFF000000u | static_cast<uint32_t>(x * 4 + y * 16);
  });
  source->DropBuffer();
  CSurface copy(1, 1, PF_R5G6B5, 0);
  copy.CreateBuffer();  // a buffer of the old size must not be written past
  ASSERT_TRUE(renderer->CreateSurfaceCopy(*source, copy));
  EXPECT_EQ(copy.GetWidth(), 4);
  EXPECT_EQ(copy.GetFormat(), PF_A8R8G8B8);
  EXPECT_EQ(source->GetBuffer(), nullptr);
  copy.ReadBits();
  EXPECT_EQ(copy.GetBuffer()[15], 0xFF00003Cu);
  CSurface half(1, 1, PF_A8R8G8B8, 0);
  ASSERT_TRUE(renderer->CreateSurfaceCopy(*source, half, 2, 2));
  half.CreateBuffer();
  half.ReadBits();
  // The block of (0..1, 0..1): (0 + 4 + 16 + 20) / 4 = 10.
  EXPECT_EQ(half.GetBuffer()[0], 0xFF00000Au);
  CSurface twice(1, 1, PF_A8R8G8B8, 0);
  ASSERT_TRUE(renderer->CreateSurfaceCopy(*source, twice, 8, 8));
  twice.CreateBuffer();
  twice.ReadBits();
  EXPECT_EQ(twice.GetBuffer()[63], 0xFF00003Cu);
  EXPECT_FALSE(renderer->CreateSurfaceCopy(*source, twice, 0, 8));
}

TEST_F(RendererDeviceTest, LostDeviceSkipsFramesUntilItReturnsThenRebuildsOnce) {
  Start(1024, 768);
  const int restoredBefore = host.restored;
  platform::video::SimulateDeviceLoss(static_cast<HRESULT>(0x887601C2u));
  EXPECT_FALSE(renderer->BeginScene());
  EXPECT_FALSE(renderer->BeginScene());
  EXPECT_EQ(GetSceneLock().HeldByCaller(), 0);  // a failed scene start leaves the lock
  // While lost, the main thread never waits for a surface.
  CSurface s(8, 8, PF_A8R8G8B8, 0);
  EXPECT_FALSE(renderer->CreateSurface(s, true));
  platform::video::EndDeviceLoss();
  EXPECT_TRUE(renderer->BeginScene());
  EXPECT_TRUE(renderer->EndScene());
  EXPECT_TRUE(renderer->BeginScene());
  EXPECT_TRUE(renderer->EndScene());
  EXPECT_EQ(host.restored, restoredBefore + 1);
  // A wrong mode rebuilds at once.
  platform::video::SimulateDeviceLoss(platform::video::DDERR_WRONGMODE);
  EXPECT_TRUE(renderer->BeginScene());
  EXPECT_TRUE(renderer->EndScene());
  EXPECT_EQ(host.restored, restoredBefore + 2);
}

TEST_F(RendererDeviceTest, LoaderThreadWaitsForTheRebuiltDevice) {
  Start(128, 96);
  platform::video::SimulateDeviceLoss(platform::video::DDERR_WRONGMODE);
  std::atomic<int> created{0};
  std::atomic<bool> done{false};
  std::thread loader([&] {
    for (int i = 0; i < 20; ++i) {
      CSurface s(32, 32, PF_A8R8G8B8, CSurface::FlagMipmaps);
      if (renderer->CreateSurface(s, true)) {
        s.CreateBuffer();
        s.CommitBits();
        ++created;
      }
    }
    done = true;
  });
  // The main thread keeps running frames, the first of which rebuilds the device.
  for (int frame = 0; frame < 2000 && !done; ++frame) {
    if (renderer->BeginScene()) {
      renderer->RenderFilledPoly4(Quad(0, 0, 10, 10), Color());
      renderer->EndScene();
    }
    std::this_thread::yield();
  }
  loader.join();
  EXPECT_EQ(created.load(), 20);
}

TEST_F(RendererDeviceTest, WaitingForTheDeviceEndsAtShutdownAndNeverUnderANestedLock) {
  Start(1024, 768);
  platform::video::SimulateDeviceLoss(static_cast<HRESULT>(0x887601C2u));
  std::atomic<bool> result{true};
  std::thread loader([&] {
    CSurface s(8, 8, PF_A8R8G8B8, 0);
    result = renderer->CreateSurface(s, true);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  host.shuttingDown = true;
  loader.join();
  EXPECT_FALSE(result.load());
  // A loader that already holds the scene lock would keep it while sleeping: it never waits.
  host.shuttingDown = false;
  std::thread holder([&] {
    std::lock_guard<CSceneLock> lock(GetSceneLock());
    CSurface s(8, 8, PF_A8R8G8B8, 0);
    result = renderer->CreateSurface(s, true);
  });
  holder.join();
  EXPECT_FALSE(result.load());
  CSurface s(8, 8, PF_A8R8G8B8, 0);
  EXPECT_FALSE(renderer->CreateSurface(s, false));
}

}  // namespace
}  // namespace tarn::graphics

namespace tarn::graphics {
namespace {

TEST_F(RendererDeviceTest, ModeListAndModeChanges) {
  platform::video::SetHeadlessDisplayModes(
      {{1024, 768, 32, 60}, {1024, 768, 16, 60}, {600, 800, 32, 60}});
  Start(800, 600);
  platform::video::SetHeadlessDisplayModes({});
  const CRenderer::ResolutionsT modes = renderer->GetAvailableResolutions();
  ASSERT_EQ(modes.size(), 2u);
  EXPECT_EQ(modes.front(), (CRenderer::Resolution{1024, 768, true}));
  EXPECT_EQ(modes.back(), (CRenderer::Resolution{1024, 768, false}));

  IDirectDraw7* directDraw = renderer->GetDirectDraw();
  const int restored = host.restored;
  const int invalidated = host.invalidated;
  EXPECT_TRUE(renderer->InitWindow(false, true, 800, 600));  // unchanged: nothing happens
  EXPECT_EQ(renderer->GetDirectDraw(), directDraw);
  EXPECT_EQ(host.invalidated, invalidated);
  // A windowed size change keeps DirectDraw and does not reload the surfaces.
  host.width = 640;
  host.height = 480;
  EXPECT_TRUE(renderer->InitWindow(false, true, 640, 480));
  EXPECT_EQ(renderer->GetDirectDraw(), directDraw);
  EXPECT_EQ(host.restored, restored);
  EXPECT_EQ(renderer->GetWidth(), 640);
  // Full screen re-creates everything and presents by flipping.
  EXPECT_TRUE(renderer->InitWindow(true, true, 640, 480));
  EXPECT_EQ(host.restored, restored + 1);
  EXPECT_EQ(host.invalidated, invalidated + 1);
  EXPECT_TRUE(renderer->IsFullscreen());
  const Frame f = Draw([&] { renderer->RenderFilledPoly4(Quad(0, 0, 1024, 768), Color()); });
  ASSERT_EQ(f.width, 640u);
  EXPECT_EQ(At(f, 320, 240), 0xFFFFFFFFu);
  EXPECT_EQ(At(f, 0, 0), 0xFFFFFFFFu);  // 640 x 480 has the source's aspect: no bars
  EXPECT_FLOAT_EQ(renderer->GetScale().X, 0.625f);
  EXPECT_EQ(renderer->GetActiveRect(), misc::FloatRect(0, 0, 640, 480));
}

TEST_F(RendererDeviceTest, MipLevelsAreUploadedHalvedAndAveraged) {
  Start(1024, 768);
  // Columns alternate black and white: every reduced level is mid grey.
  CSurface* s = MakeSurface(
      64, 64, PF_A8R8G8B8, [](int x, int) { return x % 2 == 0 ? 0xFF000000u : 0xFFFFFFFFu; },
      CSurface::FlagMipmaps);
  platform::video::DDSCAPS2 caps;
  caps.dwCaps = platform::video::DDSCAPS_TEXTURE | platform::video::DDSCAPS_MIPMAP;
  IDirectDrawSurface7* level = nullptr;
  ASSERT_EQ(s->GetDDSurface()->GetAttachedSurface(&caps, &level), 0);
  std::vector<DWORD> sizes;
  while (level != nullptr) {
    DDSURFACEDESC2 desc;
    ASSERT_EQ(level->Lock(nullptr, &desc, platform::video::DDLOCK_WAIT, nullptr), 0);
    sizes.push_back(desc.dwWidth);
    EXPECT_EQ(*static_cast<uint32_t*>(desc.lpSurface), 0xFF7F7F7Fu);
    level->Unlock(nullptr);
    IDirectDrawSurface7* next = nullptr;
    level->GetAttachedSurface(&caps, &next);
    level->Release();
    level = next;
  }
  EXPECT_EQ(sizes, (std::vector<DWORD>{32, 16, 8}));
}

TEST_F(RendererDeviceTest, OnDemandSurfacesReloadWhenFetched) {
  Start(1024, 768);
  host.restoreSurface = [&](CSurface& s) { renderer->CreateSurface(s, true); };
  CSurface s(8, 8, PF_A8R8G8B8, CSurface::FlagOnDemand);
  EXPECT_FALSE(s.IsValid());
  EXPECT_NE(s.GetDDSurface(), nullptr);
  s.Unload();
  EXPECT_EQ(s.GetFlags(), CSurface::FlagOnDemand | CSurface::FlagUnloaded);
  EXPECT_FALSE(s.IsValid());
  s.CreateBuffer();  // fetches the surface again
  EXPECT_TRUE(s.IsValid());
  EXPECT_EQ(s.GetFlags(), CSurface::FlagOnDemand);
}

}  // namespace
}  // namespace tarn::graphics
