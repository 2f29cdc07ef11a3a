// Golden pixels of the software device on small targets.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

#include "VideoFixture.h"
#include "platform/video/Coverage.h"
#include "platform/video/FixedPoint.h"
#include "platform/video/FlatSpans.h"
#include "platform/video/PixelMath.h"
#include "platform/video/SpanFill.h"

namespace tarn::platform::video::test {
namespace {

// A float in [lo, hi), in one of 65,536 even steps.
float Uniform(std::mt19937& random, float lo, float hi) {
  return lo + (hi - lo) * static_cast<float>(random() % 65536) / 65536.0f;
}

using RasterTest = VideoFixture;

std::vector<std::uint32_t> Pattern(DWORD w, DWORD h) {
  std::vector<std::uint32_t> texels(w * h);
  for (DWORD i = 0; i < texels.size(); ++i) texels[i] = 0xFF000000u | (i * 0x2F1B37u & 0xFFFFFF);
  return texels;
}

TEST_F(RasterTest, OneToOneTexturedQuadReproducesTheTextureWithEitherFilter) {
  for (DWORD filter : {D3DTFG_POINT, D3DTFG_LINEAR}) {
    MakeTarget(12, 10);
    const std::vector<std::uint32_t> texels = Pattern(5, 4);
    IDirectDrawSurface7* texture = MakeTexture(PixelFormat::A8R8G8B8, 5, 4, texels);
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
    device_->SetTexture(0, texture);
    ASSERT_EQ(Draw(Quad(3, 2, 5, 4)), D3D_OK);
    const std::vector<std::uint32_t> pixels = Pixels();
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 12; ++x) {
        const bool inside = x >= 3 && x < 8 && y >= 2 && y < 6;
        const std::uint32_t expected = inside ? texels[(y - 2) * 5 + (x - 3)] : 0xFF000000u;
        ASSERT_EQ(pixels[y * 12 + x], expected) << "filter " << filter << " at " << x << "," << y;
      }
    }
    device_->SetTexture(0, nullptr);
    texture->Release();
    Restart();
  }
}

TEST_F(RasterTest, UntexturedTriangleShowsItsColourOnTheCoveredCentres) {
  MakeTarget(8, 8);
  // Right triangle with legs on pixel centres: centres on the left and top edges
  // belong to it, those on the hypotenuse (a right-bottom edge) do not.
  ASSERT_EQ(Draw({V(0, 0, 0xFF336699), V(6, 0, 0xFF336699), V(0, 6, 0xFF336699)}), D3D_OK);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(At(x, y), x + y < 6 ? 0xFF336699u : 0xFF000000u) << x << "," << y;
    }
  }
}

TEST_F(RasterTest, BlendingGivesTheExpectedNumbers) {
  struct Case {
    const char* name;
    DWORD destBlend;
    std::uint32_t dst, src, expected;
  } cases[] = {
      // round((s * a + d * (255 - a)) / 255) per colour channel; the X8R8G8B8 target reads back opaque
      {"normal half red over blue", D3DBLEND_INVSRCALPHA, 0xFF0000FF, 0x80FF0000, 0xFF80007F},
      {"normal transparent", D3DBLEND_INVSRCALPHA, 0xFF123456, 0x00FFFFFF, 0xFF123456},
      {"normal opaque", D3DBLEND_INVSRCALPHA, 0xFF123456, 0xFF654321, 0xFF654321},
      // min(255, round(s * a / 255) + d)
      {"additive", D3DBLEND_ONE, 0xFF202020, 0x80FF4000, 0xFFA04020},
      {"additive saturates", D3DBLEND_ONE, 0xFF808080, 0xFFFFFFFF, 0xFFFFFFFF},
      {"additive transparent", D3DBLEND_ONE, 0xFF808080, 0x00FFFFFF, 0xFF808080},
  };
  for (const Case& c : cases) {
    MakeTarget(4, 4, c.dst);
    device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, c.destBlend);
    ASSERT_EQ(Draw(Quad(0, 0, 4, 4, c.src)), D3D_OK);
    EXPECT_EQ(At(1, 2), c.expected) << c.name;
    Restart();
  }
}

// The rounding every blend uses: x / 255 to the nearest.
std::uint32_t Div255(std::uint32_t x) { return (x + 128 + ((x + 128) >> 8)) >> 8; }

std::uint32_t Channel(std::uint32_t p, int shift) { return (p >> shift) & 0xFF; }

TEST_F(RasterTest, TexturedBlendingModulatesThenBlendsEveryPixel) {
  // Every alpha (one a row) with every channel value, in rows of odd length (whole groups
  // of sixteen and a rest).
  constexpr int kWidth = 259, kHeight = 256;
  std::vector<std::uint32_t> texels(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const auto c = static_cast<std::uint32_t>(x & 0xFF);
      texels[y * kWidth + x] = static_cast<std::uint32_t>(y) << 24 | c << 16 | (255 - c) << 8 | ((c * 7 + y) & 0xFF);
    }
  }
  const std::uint32_t background = 0xFF40C0FF;
  for (std::uint32_t colour : {0xFFFFFFFFu, 0xC080FF40u}) {
    for (DWORD destBlend : {D3DBLEND_INVSRCALPHA, D3DBLEND_ONE}) {
      MakeTarget(kWidth + 2, kHeight + 1, background);
      IDirectDrawSurface7* texture = MakeTexture(PixelFormat::A8R8G8B8, kWidth, kHeight, texels);
      device_->SetTexture(0, texture);
      device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, destBlend);
      ASSERT_EQ(Draw(Quad(1, 1, kWidth, kHeight, colour)), D3D_OK);
      const std::vector<std::uint32_t> pixels = Pixels();
      for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
          const std::uint32_t t = texels[y * kWidth + x];
          std::uint32_t expected = 0xFF000000;
          const std::uint32_t a = Div255(Channel(t, 24) * Channel(colour, 24));
          for (int shift : {0, 8, 16}) {
            const std::uint32_t src = Div255(Channel(t, shift) * Channel(colour, shift));
            const std::uint32_t dst = Channel(background, shift);
            const std::uint32_t out = destBlend == D3DBLEND_ONE ? std::min(255u, Div255(src * a) + dst)
                                                                : Div255(src * a + dst * (255 - a));
            expected |= out << shift;
          }
          ASSERT_EQ(pixels[(y + 1) * (kWidth + 2) + x + 1], expected)
              << "colour " << std::hex << colour << " blend " << destBlend << " at " << x << "," << y;
        }
      }
      device_->SetTexture(0, nullptr);
      texture->Release();
      Restart();
    }
  }
}

TEST_F(RasterTest, FastSpansMatchTheGeneralStageCombiner) {
  // A semi-transparent texture, rotated and scaled or upright and enlarged, reaching
  // past its edges on some pixels of every row, or drawn 1:1: once with the colour as
  // diffuse (the specialised spans), once as texture factor (the general per-pixel
  // combiner).
  std::vector<std::uint32_t> texels(8 * 8);
  for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<std::uint32_t>(i * 0x3C1F0B17u);
  const std::uint32_t colour = 0xD0A0FFC0;
  const float c = 0.8f * 22, s = 0.6f * 22, lo = -0.3f, hi = 1.4f;
  const std::vector<StdVertex> rotated = {
      V(24 - c + s, 24 - s - c, colour, lo, lo), V(24 + c + s, 24 + s - c, colour, hi, lo),
      V(24 - c - s, 24 - s + c, colour, lo, hi), V(24 + c - s, 24 + s + c, colour, hi, hi)};
  const std::vector<StdVertex> upright = {V(1.3f, 2.6f, colour, lo, lo), V(46.2f, 2.6f, colour, hi, lo),
                                          V(1.3f, 45.1f, colour, lo, hi), V(46.2f, 45.1f, colour, hi, hi)};
  // As a list of two triangles: drawn as one rectangle.
  const StdVertex tl = V(20.5f, 19.5f, colour, 0, 0), tr = V(28.5f, 19.5f, colour, 1, 0);
  const StdVertex bl = V(20.5f, 27.5f, colour, 0, 1), br = V(28.5f, 27.5f, colour, 1, 1);
  const std::vector<StdVertex> oneToOne = {tl, tr, bl, bl, tr, br};
  for (const std::vector<StdVertex>* shape : {&rotated, &upright, &oneToOne}) {
    for (DWORD address : {D3DTADDRESS_WRAP, D3DTADDRESS_MIRROR, D3DTADDRESS_CLAMP}) {
      for (DWORD destBlend : {D3DBLEND_INVSRCALPHA, D3DBLEND_ONE}) {
        for (DWORD filter : {D3DTFG_POINT, D3DTFG_LINEAR}) {
          std::vector<std::uint32_t> results[2];
          for (int general = 0; general < 2; ++general) {
            MakeTarget(48, 48, 0xFF336699);
            IDirectDrawSurface7* texture = MakeTexture(PixelFormat::A8R8G8B8, 8, 8, texels);
            device_->SetTexture(0, texture);
            device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, destBlend);
            device_->SetTextureStageState(0, D3DTSS_ADDRESS, address);
            device_->SetTextureStageState(0, D3DTSS_MAGFILTER, filter);
            device_->SetTextureStageState(0, D3DTSS_MINFILTER, filter);
            std::vector<StdVertex> vertices = *shape;
            if (general == 1) {
              device_->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, colour);
              device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
              device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
              for (StdVertex& v : vertices) v.diffuse = 0xFFFFFFFF;
            }
            ASSERT_EQ(Draw(vertices, shape == &oneToOne ? D3DPT_TRIANGLELIST : D3DPT_TRIANGLESTRIP), D3D_OK);
            results[general] = Pixels();
            device_->SetTexture(0, nullptr);
            texture->Release();
            Restart();
          }
          const char* name = shape == &rotated ? "rotated" : shape == &upright ? "upright" : "1:1";
          EXPECT_EQ(results[0], results[1])
              << name << " address " << address << " blend " << destBlend << " filter " << filter;
          EXPECT_NE(results[0][24 * 48 + 24], 0xFF336699u);
        }
      }
    }
  }
}

TEST_F(RasterTest, ManySmallQuadsRowsMatchTheGeneralStageCombiner) {
  // Small quads turned or upright (texture turned a quarter, so not a scaled rectangle)
  // at sub-pixel positions, some cut by the target's sides and some reaching far past
  // them (drawn as clipped triangles): the clamped rows start every row where the
  // general per-pixel combiner does, or a pixel somewhere differs.
  std::vector<std::uint32_t> texels(8 * 8);
  for (std::size_t i = 0; i < texels.size(); ++i) texels[i] = static_cast<std::uint32_t>(i * 0x3C1F0B17u);
  const std::uint32_t colour = 0xC0FFE0A0;
  constexpr int kWidth = 37, kHeight = 29;
  std::mt19937 random(7);
  const auto uniform = [&random](float lo, float hi) { return Uniform(random, lo, hi); };
  std::vector<StdVertex> quads;
  for (int i = 0; i < 400; ++i) {
    const bool upright = i % 3 == 0, large = i % 17 == 0;
    const float cx = uniform(-5, kWidth + 5), cy = uniform(-5, kHeight + 5);
    const float half = large ? uniform(10, 40) : uniform(0.3f, 7), angle = upright ? 0 : uniform(-3.2f, 3.2f);
    const float ux = std::cos(angle) * half, uy = std::sin(angle) * half;
    const float vx = -uy * uniform(0.3f, 1), vy = ux * uniform(0.3f, 1);
    const float lo = uniform(-0.4f, 0.2f), hi = uniform(0.8f, 1.4f);
    const StdVertex tl = V(cx - ux - vx, cy - uy - vy, colour, lo, upright ? hi : lo);
    const StdVertex tr = V(cx + ux - vx, cy + uy - vy, colour, upright ? lo : hi, lo);
    const StdVertex bl = V(cx - ux + vx, cy - uy + vy, colour, upright ? hi : lo, hi);
    const StdVertex br = V(cx + ux + vx, cy + uy + vy, colour, upright ? lo : hi, upright ? lo : hi);
    quads.insert(quads.end(), {tl, tr, bl, bl, tr, br});
  }
  for (DWORD destBlend : {D3DBLEND_INVSRCALPHA, D3DBLEND_ONE}) {
    std::vector<std::uint32_t> results[2];
    for (int general = 0; general < 2; ++general) {
      MakeTarget(kWidth, kHeight, 0xFF336699);
      IDirectDrawSurface7* texture = MakeTexture(PixelFormat::A8R8G8B8, 8, 8, texels);
      device_->SetTexture(0, texture);
      device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, destBlend);
      device_->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
      device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
      device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFG_LINEAR);
      std::vector<StdVertex> vertices = quads;
      if (general == 1) {
        device_->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, colour);
        device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_TFACTOR);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_TFACTOR);
        for (StdVertex& v : vertices) v.diffuse = 0xFFFFFFFF;
      }
      ASSERT_EQ(Draw(vertices), D3D_OK);
      results[general] = Pixels();
      device_->SetTexture(0, nullptr);
      texture->Release();
      Restart();
    }
    ASSERT_EQ(results[0].size(), results[1].size());
    for (std::size_t k = 0; k < results[0].size(); ++k) {
      ASSERT_EQ(results[0][k], results[1][k]) << "blend " << destBlend << " pixel " << k % kWidth << "," << k / kWidth;
    }
  }
}

TEST_F(RasterTest, ManyUprightRectanglesCoverWhatTheirTrianglesCover) {
  // Upright rectangles at sub-pixel positions and of any size, some cut by the target's
  // sides and some reaching far past them, in translucent colours: drawn as rectangles
  // (pairs in one list) they cover every pixel their triangles drawn one by one cover,
  // once, or a pixel somewhere differs.
  constexpr int kWidth = 41, kHeight = 31;
  std::mt19937 random(13);
  const auto uniform = [&random](float lo, float hi) { return Uniform(random, lo, hi); };
  std::vector<StdVertex> pairs;
  for (int i = 0; i < 600; ++i) {
    const float reach = i % 23 == 0 ? 200.0f : 8.0f;
    float x0 = uniform(-reach, kWidth + reach), y0 = uniform(-reach, kHeight + reach);
    float x1 = x0 + uniform(0.05f, i % 5 == 0 ? 60.0f : 9.0f), y1 = y0 + uniform(0.05f, i % 7 == 0 ? 60.0f : 9.0f);
    if (i % 4 == 0) {  // on whole and half pixels: the top-left rule's ties
      x0 = std::round(x0 * 2) / 2, y0 = std::round(y0 * 2) / 2;
      x1 = std::round(x1 * 2) / 2, y1 = std::round(y1 * 2) / 2;
    }
    const std::uint32_t colour = 0x40000000u | (static_cast<std::uint32_t>(random()) & 0xFFFFFF);
    const StdVertex tl = V(x0, y0, colour), tr = V(x1, y0, colour), bl = V(x0, y1, colour), br = V(x1, y1, colour);
    pairs.insert(pairs.end(), {tl, tr, bl, bl, tr, br});
  }
  MakeTarget(kWidth, kHeight, 0xFF336699);
  ASSERT_EQ(Draw(pairs), D3D_OK);
  const std::vector<std::uint32_t> asRectangles = Pixels();
  Restart();
  MakeTarget(kWidth, kHeight, 0xFF336699);
  for (std::size_t k = 0; k < pairs.size(); k += 3) {
    ASSERT_EQ(Draw({pairs[k], pairs[k + 1], pairs[k + 2]}), D3D_OK);
  }
  const std::vector<std::uint32_t> asTriangles = Pixels();
  ASSERT_EQ(asRectangles.size(), asTriangles.size());
  for (std::size_t k = 0; k < asRectangles.size(); ++k) {
    ASSERT_EQ(asRectangles[k], asTriangles[k]) << "pixel " << k % kWidth << "," << k / kWidth;
  }
}

TEST_F(RasterTest, TrianglesSharingEdgesCoverEveryPixelExactlyOnce) {
  // Additive blending of 1 per triangle counts the coverage of every pixel.
  const std::uint32_t one = 0xFF010101;
  struct Case {
    const char* name;
    float left, top, size, cx, cy;
  } cases[] = {
      {"corners on centres", 0, 0, 6, 3, 3},
      {"corners between centres", 0.5f, 0.5f, 6, 2.5f, 4.5f},
      {"odd sub-pixel corners", 0.3f, 0.7f, 5.6f, 3.1f, 2.9f},
  };
  for (const Case& c : cases) {
    MakeTarget(10, 10, 0xFF000000);
    device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
    const float l = c.left, t = c.top, r = c.left + c.size, b = c.top + c.size;
    // A fan of four triangles around an inner point, then the quad's two halves.
    const std::vector<StdVertex> fan = {V(c.cx, c.cy, one), V(l, t, one), V(r, t, one),
                                        V(c.cx, c.cy, one), V(r, t, one), V(r, b, one),
                                        V(c.cx, c.cy, one), V(r, b, one), V(l, b, one),
                                        V(c.cx, c.cy, one), V(l, b, one), V(l, t, one)};
    ASSERT_EQ(Draw(fan), D3D_OK);
    const std::vector<std::uint32_t> pixels = Pixels();
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        const bool inside = x >= l && x < r && y >= t && y < b;
        EXPECT_EQ(pixels[y * 10 + x] & 0xFF, inside ? 1u : 0u) << c.name << " at " << x << "," << y;
      }
    }
    Restart();
  }
}

TEST_F(RasterTest, PrimitiveTypesCoverTheSameRectangle) {
  // The list takes the device's whole-rectangle path, strip and fan the triangle path.
  const std::uint32_t c = 0xFF00FF00;
  const StdVertex a = V(1.3f, 0.6f, c), b = V(5.5f, 0.6f, c), d = V(1.3f, 4.5f, c), e = V(5.5f, 4.5f, c);
  struct Case {
    DWORD type;
    std::vector<StdVertex> vertices;
  } cases[] = {
      {D3DPT_TRIANGLELIST, {a, b, d, d, b, e}},
      {D3DPT_TRIANGLESTRIP, {a, b, d, e}},
      {D3DPT_TRIANGLEFAN, {a, b, e, d}},
  };
  for (const Case& k : cases) {
    MakeTarget(7, 7);
    ASSERT_EQ(Draw(k.vertices, k.type), D3D_OK);
    for (int y = 0; y < 7; ++y) {
      for (int x = 0; x < 7; ++x) {
        const bool inside = x >= 1.3 && x < 5.5 && y >= 0.6 && y < 4.5;
        EXPECT_EQ(At(x, y), inside ? c : 0xFF000000u) << "type " << k.type << " at " << x << "," << y;
      }
    }
    Restart();
  }
}

TEST_F(RasterTest, TurnedQuadCoversWhatItsTrianglesCover) {
  // As a list the pair takes the one-quadrilateral path, as a strip the triangle path;
  // additive blending of 1 per primitive counts every pixel's coverage.
  const std::uint32_t one = 0xFF010101;
  struct Case {
    float cx, cy, half, angle, squash;
  } cases[] = {{8, 8, 5, 0.3f, 1}, {8.5f, 7.25f, 6.3f, 1.1f, 0.4f}, {7.9f, 8.1f, 3, 2.7f, 1},
               {8, 8, 6, 0.7854f, 1}, {8.2f, 8.7f, 7, -0.05f, 0.1f}, {4, 4, 7, 0.9f, 1}};
  for (const Case& c : cases) {
    const float ux = std::cos(c.angle) * c.half, uy = std::sin(c.angle) * c.half;
    const float vx = -uy * c.squash, vy = ux * c.squash;
    const StdVertex tl = V(c.cx - ux - vx, c.cy - uy - vy, one), tr = V(c.cx + ux - vx, c.cy + uy - vy, one);
    const StdVertex bl = V(c.cx - ux + vx, c.cy - uy + vy, one), br = V(c.cx + ux + vx, c.cy + uy + vy, one);
    std::vector<std::uint32_t> coverage[2];
    for (int strip = 0; strip < 2; ++strip) {
      MakeTarget(16, 16, 0xFF000000);
      device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
      ASSERT_EQ(strip == 0 ? Draw({tl, tr, bl, bl, tr, br}) : Draw({tl, tr, bl, br}, D3DPT_TRIANGLESTRIP), D3D_OK);
      coverage[strip] = Pixels();
      Restart();
    }
    EXPECT_EQ(coverage[0], coverage[1]) << "quad at " << c.cx << "," << c.cy << " turned " << c.angle;
    EXPECT_TRUE(std::all_of(coverage[0].begin(), coverage[0].end(), [](std::uint32_t p) { return (p & 0xFF) <= 1; }));
  }
}

TEST_F(RasterTest, VertexFormatsAreReadByTheirBits) {
  // Each format lays out one triangle covering pixel (1, 1); a texture of one magenta
  // texel is bound, so formats without coordinates sample it too.
  struct Case {
    const char* name;
    DWORD fvf;
    std::vector<float> words;  // per vertex, in the format's order
    std::uint32_t expected;
  };
  const float u2 = 0, v2 = 0;
  auto colour = [](std::uint32_t c) {
    float f;
    std::memcpy(&f, &c, 4);
    return f;
  };
  const float blue = colour(0xFF0000FF), half = colour(0x80FFFFFF), zero = colour(0);
  const std::vector<Case> cases = {
      {"position and diffuse", D3DFVF_XYZRHW | D3DFVF_DIFFUSE,
       {0, 0, 0, 1, blue, 4, 0, 0, 1, blue, 0, 4, 0, 1, blue}, 0xFF0000FF},
      {"untransformed position", D3DFVF_XYZ | D3DFVF_DIFFUSE,
       {0, 0, 0, blue, 4, 0, 0, blue, 0, 4, 0, blue}, 0xFF0000FF},
      {"no diffuse is white", D3DFVF_XYZRHW | D3DFVF_TEX1,
       {0, 0, 0, 1, 0, 0, 4, 0, 0, 1, 0, 0, 0, 4, 0, 1, 0, 0}, 0xFFFF00FF},
      {"second coordinate set unused", D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_SPECULAR | D3DFVF_TEX2,
       {0, 0, 0, 1, half, zero, 0, 0, u2, v2, 4, 0, 0, 1, half, zero, 0, 0, u2, v2, 0, 4, 0, 1, half, zero, 0, 0, u2,
        v2},
       0xFF800080},
  };
  for (const Case& c : cases) {
    MakeTarget(4, 4);
    IDirectDrawSurface7* texture = MakeTexture(PixelFormat::A8R8G8B8, 1, 1, {0xFFFF00FF});
    device_->SetTexture(0, texture);
    ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, c.fvf, c.words.data(), 3, 0), D3D_OK) << c.name;
    EXPECT_EQ(At(1, 1), c.expected) << c.name;
    device_->SetTexture(0, nullptr);
    texture->Release();
    Restart();
  }
  MakeTarget(2, 2);
  const float nothing[4] = {};
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, D3DFVF_DIFFUSE, nothing, 1, 0), DDERR_INVALIDPARAMS);
  EXPECT_EQ(device_->DrawPrimitive(7, D3DFVF_XYZRHW, nothing, 1, 0), DDERR_INVALIDPARAMS);
}

TEST_F(RasterTest, LinesAndPointsLightTheirPixels) {
  MakeTarget(6, 4);
  const std::uint32_t c = 0xFFFF0000;
  // From the centre of (0, 1) to the centre of (4, 1): the end pixel is left out.
  ASSERT_EQ(Draw({V(0, 1, c), V(4, 1, c)}, D3DPT_LINELIST), D3D_OK);
  ASSERT_EQ(Draw({V(5, 3, c), V(5, 0, c)}, D3DPT_LINESTRIP), D3D_OK);
  ASSERT_EQ(Draw({V(0.4f, 3.4f, c)}, D3DPT_POINTLIST), D3D_OK);
  const std::vector<std::uint32_t> pixels = Pixels();
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      const bool lit = (y == 1 && x < 4) || (x == 5 && y >= 1) || (x == 0 && y == 3);
      EXPECT_EQ(pixels[y * 6 + x], lit ? c : 0xFF000000u) << x << "," << y;
    }
  }
}

TEST_F(RasterTest, ClippingToTheTargetKeepsCoverageAndTextureCoordinates) {
  MakeTarget(8, 6);
  // A colour quad reaching far beyond every side but the right, which ends at 3.5.
  ASSERT_EQ(Draw({V(-1e6f, -1e7f, 0xFF0000FF), V(3.5f, -1e7f, 0xFF0000FF), V(-1e6f, 1e9f, 0xFF0000FF),
                  V(-1e6f, 1e9f, 0xFF0000FF), V(3.5f, -1e7f, 0xFF0000FF), V(3.5f, 1e9f, 0xFF0000FF)}),
            D3D_OK);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) EXPECT_EQ(At(x, y), x <= 3 ? 0xFF0000FFu : 0xFF000000u) << x << "," << y;
  }
  // A 1:1 textured quad hanging over the left and bottom edges keeps its texels.
  const std::vector<std::uint32_t> texels = Pattern(6, 6);
  IDirectDrawSurface7* texture = MakeTexture(PixelFormat::A8R8G8B8, 6, 6, texels);
  device_->SetTexture(0, texture);
  ASSERT_EQ(Draw(Quad(-2, 3, 6, 6)), D3D_OK);
  for (int y = 3; y < 6; ++y) {
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(x, y), texels[(y - 3) * 6 + (x + 2)]) << x << "," << y;
  }
  device_->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(RasterTest, NonFiniteVerticesAreRefusedAndTheRestIsDrawn) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    StdVertex bad;
  } cases[] = {
      {"NaN x", V(nan, 0)}, {"infinite y", V(0, inf)}, {"infinite u", V(0, 4, 0xFFFFFFFF, -inf, 0)},
  };
  for (const Case& c : cases) {
    MakeTarget(8, 8);
    std::vector<StdVertex> vertices = {V(0, 0, 0xFFFF0000), c.bad, V(4, 4, 0xFFFF0000)};
    const std::vector<StdVertex> good = Quad(5, 5, 2, 2, 0xFF00FF00);
    vertices.insert(vertices.end(), good.begin(), good.end());
    EXPECT_EQ(Draw(vertices), DDERR_INVALIDPARAMS) << c.name;
    EXPECT_EQ(At(5, 5), 0xFF00FF00u) << c.name;
    EXPECT_EQ(At(1, 1), 0xFF000000u) << c.name;
    EXPECT_EQ(At(0, 0), 0xFF000000u) << c.name;
    Restart();
  }
}

TEST_F(RasterTest, BilinearSamplingUsesTexelCentresAndClamps) {
  MakeTarget(4, 1);
  IDirectDrawSurface7* texture = MakeTexture(PixelFormat::A8R8G8B8, 2, 1, {0xFF000000, 0xFFFFFFFF});
  device_->SetTexture(0, texture);
  ASSERT_EQ(Draw(Quad(0, 0, 4, 1)), D3D_OK);
  // Pixel i samples texel coordinate i / 2 - 0.25.
  EXPECT_EQ(At(0, 0), 0xFF000000u);
  EXPECT_EQ(At(1, 0), 0xFF3F3F3Fu);
  EXPECT_EQ(At(2, 0), 0xFFBFBFBFu);
  EXPECT_EQ(At(3, 0), 0xFFFFFFFFu);
  device_->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(RasterTest, StageOperationsCombineTextureDiffuseAndCurrent) {
  MakeTarget(2, 1);
  // No texture bound: the stage samples opaque white, so MODULATE leaves the diffuse.
  ASSERT_EQ(Draw(Quad(0, 0, 1, 1, 0xFF336699)), D3D_OK);
  EXPECT_EQ(At(0, 0), 0xFF336699u);

  // Two stages with two coordinate sets: colour from the first texture, alpha from
  // the second texture times the first's.
  IDirectDrawSurface7* cover = MakeTexture(PixelFormat::X8R8G8B8, 1, 1, {0x00FF0000});
  IDirectDrawSurface7* spot = MakeTexture(PixelFormat::A8R8G8B8, 1, 1, {0x80FFFFFF});
  device_->SetTexture(0, cover);
  device_->SetTexture(1, spot);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
  device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device_->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
  struct Vertex2 {
    float x, y, z, rhw;
    std::uint32_t diffuse, specular;
    float u1, v1, u2, v2;
  };
  const Vertex2 v[3] = {{0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0, 0, 0, 0},
                        {1.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 1, 0, 1, 0},
                        {0.5f, 1.5f, 0, 1, 0xFFFFFFFF, 0, 0, 1, 0, 1}};
  ASSERT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, kStdFvf - D3DFVF_TEX1 + D3DFVF_TEX2, v, 3, 0), D3D_OK);
  EXPECT_EQ(At(1, 0), 0xFF800000u);  // half red over opaque black
  device_->SetTexture(0, nullptr);
  device_->SetTexture(1, nullptr);
  cover->Release();
  spot->Release();
}

TEST_F(RasterTest, SecondStageReadingTheFirstCoordinateSetSamplesWhereTheFirstDoes) {
  // The renderer's own layout, one coordinate set that both stages read: pixel i samples
  // texel i of the second stage's texture.
  MakeTarget(2, 1);
  IDirectDrawSurface7* strip = MakeTexture(PixelFormat::A8R8G8B8, 2, 1, {0xFFFF0000, 0xFF0000FF});
  device_->SetTexture(1, strip);
  device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  ASSERT_EQ(Draw(Quad(0, 0, 2, 1)), D3D_OK);
  EXPECT_EQ(At(0, 0), 0xFFFF0000u);
  EXPECT_EQ(At(1, 0), 0xFF0000FFu);
  device_->SetTexture(1, nullptr);
  strip->Release();
}

TEST_F(RasterTest, MipFilterPicksTheNearestLevelForTheTriangle) {
  const std::uint32_t colours[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFF00};
  for (DWORD mipFilter : {D3DTFP_NONE, D3DTFP_LINEAR}) {
    MakeTarget(20, 20);
    IDirectDrawSurface7* texture = MakeTexture(PixelFormat::A8R8G8B8, 64, 64, {colours[0]}, 4);
    IDirectDrawSurface7* level = texture;
    level->AddRef();
    for (int i = 1; i < 4; ++i) {
      DDSCAPS2 caps;
      caps.dwCaps = DDSCAPS_TEXTURE | DDSCAPS_MIPMAP;
      IDirectDrawSurface7* next = nullptr;
      ASSERT_EQ(level->GetAttachedSurface(&caps, &next), DD_OK);
      level->Release();
      level = next;
      Fill(level, {colours[i]});
    }
    level->Release();
    device_->SetTexture(0, texture);
    device_->SetTextureStageState(0, D3DTSS_MIPFILTER, mipFilter);
    // 64 texels onto 16 pixels: level 2.
    ASSERT_EQ(Draw(Quad(2, 2, 16, 16)), D3D_OK);
    EXPECT_EQ(At(10, 10), mipFilter == D3DTFP_NONE ? colours[0] : colours[2]) << "mip filter " << mipFilter;
    device_->SetTexture(0, nullptr);
    texture->Release();
    Restart();
  }
}

TEST_F(RasterTest, SixteenBitTargetBlendsThroughItsFormat) {
  MakeTarget(2, 2, 0xFF000000, true);
  ASSERT_EQ(Draw(Quad(0, 0, 2, 2, 0xFFFFFFFF)), D3D_OK);
  EXPECT_EQ(At(1, 1), 0xFFFFFFFFu);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0, 0), D3D_OK);
  ASSERT_EQ(Draw(Quad(0, 0, 2, 2, 0x80FF0000)), D3D_OK);
  EXPECT_EQ(At(0, 0), 0xFF840000u);  // 128 stored in five bits, read back by replication
}

}  // namespace
}  // namespace tarn::platform::video::test

namespace tarn::platform::video::test {
namespace {

// Spans of one colour blended several pixels at a time, with AVX2 and without, against the
// per-pixel blends: every alpha at its edges, and lengths that leave pixels over.
TEST(FlatSpans, BlendAsPixelByPixel) {
  std::uint32_t state = 5;
  auto next = [&state] { return state = state * 1664525u + 1013904223u; };
  for (const bool avx2 : {true, false}) {
    raster::ForceLoops(avx2 ? raster::LoopSet::Avx2 : raster::LoopSet::Sse2);
    for (const std::uint32_t alpha : {0u, 1u, 127u, 128u, 254u, 255u}) {
      for (const int count : {1, 3, 4, 7, 8, 9, 17, 40}) {
        const std::uint32_t colour = alpha << 24 | (next() & 0xFFFFFF);
        std::vector<std::uint32_t> target(static_cast<std::size_t>(count));
        for (std::uint32_t& pixel : target) pixel = next();
        std::vector<std::uint32_t> normal = target, additive = target;
        raster::BlendSpanNormal(normal.data(), count, colour);
        raster::BlendSpanAdditive(additive.data(), count, colour);
        for (int i = 0; i < count; ++i) {
          ASSERT_EQ(normal[i], raster::BlendNormal(colour, target[i])) << avx2 << " alpha " << alpha << " at " << i;
          ASSERT_EQ(additive[i], raster::BlendAdditive(colour, target[i])) << avx2 << " alpha " << alpha << " at " << i;
        }
      }
    }
  }
  raster::ForceLoops(raster::LoopSet::Processor);
}

// Rounding as floor(v + 0.5), saturating: on both sides of zero, of halves and of the
// range's ends, where doubles stop having fractions, for values that are not numbers, and
// for values of every size.
TEST(Coverage, RowsAreThePixelsWhoseCentresPassEveryEdge) {
  // Random small convex quadrilaterals and triangles at sub-pixel positions, some cut by
  // the target's sides or by the rows asked for: every row's span holds exactly the
  // pixels whose centres pass each edge function by the top-left rule.
  constexpr int kWidth = 23, kHeight = 19;
  constexpr std::int64_t S = 1 << raster::kSubBits;
  std::mt19937 random(11);
  auto uniform = [&random](double lo, double hi) { return lo + (hi - lo) * (random() % 65536) / 65536.0; };
  auto check = [&](const std::int64_t* X, const std::int64_t* Y, int n, int top, int bottom) {
    std::vector<int> covered(kWidth * kHeight, 0);
    auto span = [&](int y, int x0, int x1) {
      for (int x = x0; x <= x1; ++x) ++covered[y * kWidth + x];
    };
    if (n == 4) {
      raster::CoverSnapped<4>(X, Y, kWidth, kHeight, top, bottom, span);
    } else {
      raster::CoverSnapped<3>(X, Y, kWidth, kHeight, top, bottom, span);
    }
    const std::int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (Y[1] - Y[0]) * (X[2] - X[0]);
    for (int j = 0; j < kHeight; ++j) {
      for (int i = 0; i < kWidth; ++i) {
        bool inside = area != 0 && j >= top && j <= bottom;
        for (int e = 0; e < n && inside; ++e) {
          const int a = area > 0 ? e : (n - e) % n, b = area > 0 ? (e + 1) % n : (2 * n - e - 1) % n;
          const std::int64_t dx = X[b] - X[a], dy = Y[b] - Y[a];
          const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
          inside = dx * (j * S - Y[a]) - dy * (i * S - X[a]) >= (topLeft ? 0 : 1);
        }
        ASSERT_EQ(covered[j * kWidth + i], inside ? 1 : 0)
            << n << " corners, first (" << X[0] << "," << Y[0] << "), pixel " << i << "," << j;
      }
    }
  };
  for (int round = 0; round < 3000; ++round) {
    const int n = round % 3 == 0 ? 3 : 4;
    const double cx = uniform(-3, kWidth + 3), cy = uniform(-3, kHeight + 3);
    const double half = round % 5 == 0 ? uniform(0.1, 1) : uniform(1, 9), angle = uniform(-3.2, 3.2);
    // Upright ones, and corners on whole and half pixels, meet the top-left rule's ties.
    const double turn = round % 4 == 0 ? 0 : angle, grid = round % 7 == 0 ? 2.0 : raster::kSubScale;
    const double squash = uniform(0.2, 1), ux = std::cos(turn) * half, uy = std::sin(turn) * half;
    const double vx = -uy * squash, vy = ux * squash;
    const double px[4] = {cx - ux - vx, cx + ux - vx, cx + ux + vx, cx - ux + vx};
    const double py[4] = {cy - uy - vy, cy + uy - vy, cy + uy + vy, cy - uy + vy};
    std::int64_t X[4], Y[4];
    for (int k = 0; k < 4; ++k) {
      X[k] = static_cast<std::int64_t>(std::floor(px[k] * grid + 0.5) * (raster::kSubScale / grid));
      Y[k] = static_cast<std::int64_t>(std::floor(py[k] * grid + 0.5) * (raster::kSubScale / grid));
    }
    if (n == 3 && round % 2 == 0) X[2] = X[3], Y[2] = Y[3];
    const int top = round % 6 == 0 ? static_cast<int>(random() % kHeight) : 0;
    const int bottom = round % 6 == 1 ? static_cast<int>(random() % kHeight) : kHeight - 1;
    check(X, Y, n, top, bottom);
    if (HasFatalFailure()) return;
  }
}

TEST(FixedPoint, RoundsAsTheFloorOfTheValuePlusAHalf) {
  constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kLeast = std::numeric_limits<std::int64_t>::min();
  const double two63 = 9223372036854775808.0, two52 = 4503599627370496.0;
  auto reference = [&](double v) {
    const double rounded = std::floor(v + 0.5);
    if (std::isnan(rounded)) return std::int64_t{0};
    if (rounded >= two63) return kMost;
    if (rounded < -two63) return kLeast;
    return static_cast<std::int64_t>(rounded);
  };
  std::vector<double> values = {0.0, -0.0, 0.49999999999999994, 0.5, -0.5, -0.5000001, 1.5, -1.5, -2.25, -2.75,
                                two52 - 0.5, -two52 + 0.5, two52 + 1, -two52 - 1, std::nextafter(two63, 0.0),
                                -two63, two63, -two63 * 2, std::numeric_limits<double>::infinity(),
                                -std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  std::uint64_t state = 7;
  for (int i = 0; i < 100000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const double unit = static_cast<double>(state >> 11) / 9007199254740992.0 - 0.5;  // [-0.5, 0.5)
    values.push_back(std::ldexp(unit, static_cast<int>(state % 140)));
  }
  for (const double v : values) ASSERT_EQ(raster::RoundToInt64(v), reference(v)) << v;
  EXPECT_EQ(raster::RoundToInt64(-1.5), -1);
  EXPECT_EQ(raster::RoundToInt64(two63), kMost);
}

// Corners in the band round the largest target, snapped two at a time, as one by one:
// on both sides of zero, on and beside the halves of a sub-pixel, and anywhere.
TEST(FixedPoint, BandCornersSnapAsEachCornerAlone) {
  const double most = 16384.0, sub = 1.0 / raster::kSubScale;
  std::vector<double> values = {-1.0, 0.0, -0.0, most, -0.5 * sub, 0.5 * sub, -1.5 * sub, 2.5 * sub, -1.0 + 0.5 * sub,
                                most - 0.5 * sub, std::nextafter(0.5 * sub, 0.0), std::nextafter(-0.5 * sub, 0.0),
                                std::nextafter(most, 0.0), 123.5 * sub + 7.0, -0.75};
  std::uint64_t state = 11;
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const double unit = static_cast<double>(state >> 11) / 9007199254740992.0;  // [0, 1)
    // Every fourth on a half sub-pixel, or one double beside it.
    double v = -1.0 + unit * (most + 1.0);
    if (state % 4 == 0) v = std::nextafter((std::floor(v * raster::kSubScale) + 0.5) * sub, (state & 8) ? most : -2);
    values.push_back(v);
  }
  for (std::size_t i = 0; i + 8 <= values.size(); i += 8) {
    std::int64_t bandX[4], bandY[4], oneX[4], oneY[4];
    raster::SnapBandCorners(&values[i], &values[i + 4], bandX, bandY);
    raster::SnapCorners<4>(&values[i], &values[i + 4], oneX, oneY);
    for (int k = 0; k < 4; ++k) {
      ASSERT_EQ(bandX[k], oneX[k]) << values[i + k];
      ASSERT_EQ(bandY[k], oneY[k]) << values[i + 4 + k];
    }
  }
}

}  // namespace
}  // namespace tarn::platform::video::test
