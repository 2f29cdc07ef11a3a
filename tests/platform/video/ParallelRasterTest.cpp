// The tiled rasteriser, alone and with workers, against drawing call by call: every pixel
// the same, whatever the number of workers.
#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>

#include "VideoFixture.h"
#include "platform/video/NeighbourTexels.h"
#include "platform/video/SpanFill.h"
#include "platform/video/StagePipeline.h"
#include "support/RecordedFrame.h"

namespace tarn::platform::video::test {
namespace {

// Texels of every alpha, with a pattern that shows a wrong sample.
std::vector<std::uint32_t> Texels(DWORD w, DWORD h, std::uint32_t seed) {
  std::vector<std::uint32_t> texels(w * h);
  std::uint32_t state = seed;
  for (std::uint32_t& texel : texels) {
    state = state * 1664525u + 1013904223u;
    texel = state;
  }
  return texels;
}

// Texels in runs of one kind: clear, opaque, of one alpha or of any, so that the loops'
// groups of pixels meet each mix of them.
std::vector<std::uint32_t> Runs(DWORD w, DWORD h, std::uint32_t seed) {
  std::vector<std::uint32_t> texels = Texels(w, h, seed);
  std::uint32_t state = seed, kind = 0;
  for (std::size_t i = 0; i < texels.size(); ++i) {
    state = state * 1664525u + 1013904223u;
    if ((state >> 28) < 3) kind = (state >> 8) % 4;
    const std::uint32_t alpha =
        kind == 0 ? 0 : kind == 1 ? 0xFF : kind == 2 ? ((state >> 16) & 1) * 0xFF : texels[i] >> 24;
    texels[i] = alpha << 24 | (texels[i] & 0xFFFFFF);
  }
  return texels;
}

// A quad turned by `angle` about (cx, cy), its corners in the given colours.
std::vector<StdVertex> TurnedQuad(float cx, float cy, float half, float angle, const std::uint32_t (&colours)[4],
                                  float repeat = 1) {
  const float c = std::cos(angle) * half, s = std::sin(angle) * half;
  const StdVertex tl = V(cx - c + s, cy - s - c, colours[0], 0, 0), tr = V(cx + c + s, cy + s - c, colours[1], repeat, 0);
  const StdVertex br = V(cx + c - s, cy + s + c, colours[2], repeat, repeat);
  const StdVertex bl = V(cx - c - s, cy - s + c, colours[3], 0, repeat);
  return {tl, tr, bl, bl, tr, br};
}

class ParallelRasterTest : public VideoFixture {
 protected:
  using Scenes = std::vector<std::pair<std::string, std::function<void()>>>;

  ~ParallelRasterTest() override {
    unsetenv("TARN_RENDER_THREADS");
    raster::ForceLoops(raster::LoopSet::Processor);
    raster::ForceGenericCombiner(false);
    raster::ForgoNeighbourTexels(false);
    raster::ForgoQuadRows(false);
  }

  // The target's pixels once `scene` has drawn, on a device with `workers` workers, or
  // (kImmediate) on one that draws every call at once.
  static constexpr int kImmediate = -1;
  std::vector<std::uint32_t> Render(int workers, const std::function<void()>& scene) {
    Restart();
    immediate_ = workers == kImmediate;
    setenv("TARN_RENDER_THREADS", std::to_string(std::max(workers, 0)).c_str(), 1);
    scene();
    std::vector<std::uint32_t> pixels = Pixels();
    for (IDirectDrawSurface7* texture : textures_) texture->Release();
    textures_.clear();
    return pixels;
  }

  // Expects the pixels of two renderings of the target to be the same.
  void ExpectSame(const std::vector<std::uint32_t>& got, const std::vector<std::uint32_t>& want,
                  const std::string& what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    const DWORD width = target_->Width();
    std::size_t differing = 0, first = 0;
    for (std::size_t i = got.size(); i-- > 0;) {
      if (got[i] == want[i]) continue;
      ++differing;
      first = i;
    }
    EXPECT_EQ(differing, 0u) << what << ", first at (" << first % width << ", " << first / width << ")";
  }

  void ExpectSameForAnyWorkers(const std::string& name, const std::function<void()>& scene) {
    const std::vector<std::uint32_t> serial = Render(kImmediate, scene);
    for (int workers : {0, 1, 2, 3, 7}) {
      ExpectSame(Render(workers, scene), serial, name + " with " + std::to_string(workers) + " workers");
    }
  }

  // A texture that lives until the scene's pixels are read.
  IDirectDrawSurface7* Texture(PixelFormat format, DWORD w, DWORD h, std::uint32_t seed, DWORD mipLevels = 0) {
    IDirectDrawSurface7* texture = MakeTexture(format, w, h, Texels(w, h, seed), mipLevels);
    textures_.push_back(texture);
    return texture;
  }

  // Textured quads of every kind over the tile edges of a 300 x 260 target: 1:1, scaled,
  // turned, with flat and gouraud colours, wrapping and mirrored.
  void Sprites(IDirectDrawSurface7* texture) {
    device_->SetTexture(0, texture);
    const std::uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    const std::uint32_t faded[4] = {0x90FFC080, 0x90FFC080, 0x90FFC080, 0x90FFC080};
    const std::uint32_t shaded[4] = {0xFFFF0000, 0x8000FF00, 0x400000FF, 0xFFFFFFFF};
    Draw(Quad(100, 100, 64, 64));
    Draw(Quad(120.25f, 20.5f, 40, 200, 0xC0FFFFFF));
    Draw(TurnedQuad(128, 128, 70, 0.7f, white));
    Draw(TurnedQuad(250, 130, 45, 2.1f, faded, 2.5f));
    device_->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_MIRROR);
    Draw(TurnedQuad(140, 250, 60, -0.3f, shaded, 3));
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_POINT);
    device_->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_WRAP);
    Draw(TurnedQuad(60, 200, 50, 1.1f, shaded, 1.7f));
    Draw(Quad(127, 0, 3, 260, 0xFF00FFFF, 0, 0, 0.1f, 4));
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  }

  // The recorded frame of the video benchmark, stretched to the target's size.
  void RecordedFrame(int width, int height, DWORD address) {
    MakeTarget(static_cast<DWORD>(width), static_cast<DWORD>(height));
    std::vector<IDirectDrawSurface7*> textures;
    for (const recorded::Picture& p : recorded::MakePictures()) {
      textures.push_back(
          MakeTexture(PixelFormat::A8R8G8B8, static_cast<DWORD>(p.width), static_cast<DWORD>(p.height), p.argb));
    }
    device_->SetTextureStageState(0, D3DTSS_ADDRESS, address);
    device_->BeginScene();
    for (const recorded::DrawCall& call : recorded::Scaled(recorded::RecordFrame(), width, height)) {
      device_->SetTexture(0, textures[static_cast<std::size_t>(call.texture)]);
      device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, call.additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
      device_->DrawPrimitive(D3DPT_TRIANGLELIST, kStdFvf, call.vertices.data(), static_cast<DWORD>(call.vertices.size()),
                             0);
    }
    device_->SetTexture(0, nullptr);
    // Released before the frame ends: the recorded calls keep them.
    for (IDirectDrawSurface7* texture : textures) texture->Release();
    device_->EndScene();
  }

  // Scenes that take the fast loops: the recorded frame, enlarged and wrapped, sprites
  // with every fast blend, random upright sprites of every kind, and textures too thin for
  // some loops.
  Scenes FastPaths() {
    return {
        {"frame", [&] { RecordedFrame(1024, 768, D3DTADDRESS_CLAMP); }},
        {"frame enlarged", [&] { RecordedFrame(1500, 1000, D3DTADDRESS_CLAMP); }},
        {"frame wrapped", [&] { RecordedFrame(1024, 768, D3DTADDRESS_WRAP); }},
        {"sprites",
         [&] {
           MakeTarget(300, 260, 0x80406080);
           IDirectDrawSurface7* texture = Texture(PixelFormat::A8R8G8B8, 64, 64, 31);
           for (const DWORD blend : {D3DBLEND_INVSRCALPHA, D3DBLEND_ONE, D3DBLEND_ZERO}) {
             device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, blend);
             device_->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
             Sprites(texture);
           }
         }},
        {"random upright sprites",
         [&] {
           MakeTarget(300, 260, 0xC0406080);
           device_->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
           // The narrow sheet is copied in batches of rows: more than two of them.
           const std::pair<DWORD, DWORD> sizes[] = {{64, 64}, {9, 40}, {37, 23}};
           std::vector<IDirectDrawSurface7*> sheets;
           for (const auto& [w, h] : sizes) {
             sheets.push_back(MakeTexture(PixelFormat::A8R8G8B8, w, h, Runs(w, h, w * 7 + h)));
             textures_.push_back(sheets.back());
           }
           IDirectDrawSurface7* opaque = Texture(PixelFormat::X8R8G8B8, 40, 40, 53);
           const std::uint32_t colours[] = {0xFFFFFFFF, 0xA0FFFFFF, 0xFFFFE0A0, 0x60C08040};
           std::uint32_t state = 3;
           auto next = [&state](std::uint32_t range) {
             state = state * 1664525u + 1013904223u;
             return (state >> 8) % range;
           };
           for (int i = 0; i < 600; ++i) {
             const int sheet = static_cast<int>(next(4));
             const float w = sheet == 3 ? 40.0f : static_cast<float>(sizes[sheet].first);
             const float h = sheet == 3 ? 40.0f : static_cast<float>(sizes[sheet].second);
             device_->SetTexture(0, sheet == 3 ? opaque : sheets[static_cast<std::size_t>(sheet)]);
             const std::uint32_t blend = next(4);
             device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, blend != 3);
             device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, blend == 2 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
             float x = static_cast<float>(next(360)) - 50, y = static_cast<float>(next(320)) - 50;
             if (next(2) == 0) {
               x += static_cast<float>(next(64)) / 64;
               y += static_cast<float>(next(64)) / 64;
             }
             // Own size, a part of the sheet at its own size, or scaled by up to four.
             const std::uint32_t size = next(3);
             const float scale = size == 2 ? 0.3f + static_cast<float>(next(100)) / 27 : 1;
             const float part = size == 1 ? 0.5f : 1;
             const std::uint32_t colour = colours[next(4)];
             Draw(Quad(x, y, w * scale * part, h * scale * part, colour, size == 1 ? 0.25f : 0, 0,
                       size == 1 ? 0.75f : 1, part));
           }
           device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
           device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
         }},
        {"thin textures past their edges",
         [&] {
           MakeTarget(300, 260, 0x80406080);
           device_->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
           const std::uint32_t white[4] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
           for (const auto& [w, h] : {std::pair{1u, 1u}, std::pair{1u, 9u}, std::pair{9u, 1u}, std::pair{2u, 2u}}) {
             device_->SetTexture(0, Texture(PixelFormat::A8R8G8B8, w, h, w * 16 + h));
             Draw(Quad(10.3f, 20.6f, 90, 70, 0xC0FFFFFF, -0.4f, -0.3f, 1.6f, 1.2f));
             Draw(Quad(150.5f, 10.25f, 7, 5));
             Draw(TurnedQuad(200, 180, 50, 0.4f, white, 1.3f));
           }
         }},
    };
  }

  // Many small quads, turned and upright, at sub-pixel positions, sizes and squashes,
  // wound either way, some with corners on pixel centres, over the tile and band edges
  // of a 300 x 260 target and past its edges: drawn as lists, each pair takes the
  // one-quadrilateral path; as strips, the triangle path. Untextured, each adds 1 to the
  // pixels it covers; textured, they are sampled bilinear and added on, as particles
  // are, then point-sampled and blended by alpha (the second triangle of a strip has
  // texture coordinates of its own plane, a rounding apart from the quad's, so only
  // coverage is the same either way).
  void SmallQuads(bool strips, bool textured) {
    MakeTarget(300, 260, 0xFF102030);
    device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    device_->SetTexture(0, textured ? Texture(PixelFormat::A8R8G8B8, 16, 16, 47) : nullptr);
    device_->SetTextureStageState(0, D3DTSS_ADDRESS, D3DTADDRESS_CLAMP);
    std::uint32_t state = 12345;
    auto unit = [&state] {
      state = state * 1664525u + 1013904223u;
      return static_cast<float>(state >> 8) / 16777216.0f;
    };
    for (const bool linear : {true, false}) {
      device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, linear || !textured ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
      device_->SetTextureStageState(0, D3DTSS_MAGFILTER, linear ? D3DTFG_LINEAR : D3DTFG_POINT);
      for (int i = 0; i < 500; ++i) {
        float cx = -12 + 324 * unit(), cy = -12 + 284 * unit(), half = 0.3f + 12 * unit();
        const float angle = i % 4 == 0 ? 0.0f : i % 4 == 1 ? 1.5707964f : 6.2831855f * unit();
        const float squash = i % 3 == 0 ? 1.0f : 0.1f + unit();
        float ux = std::cos(angle) * half, uy = std::sin(angle) * half, vx = -uy * squash, vy = ux * squash;
        if (i % 5 >= 3) {
          // Corners on pixel centres, so that the fill rule decides edge pixels; sheared
          // with two edges horizontal, or turned.
          cx = std::round(cx * 2) / 2;
          cy = std::round(cy * 2) / 2;
          ux = std::round(ux);
          uy = i % 5 == 3 ? 0 : std::round(uy);
          vx = i % 5 == 3 ? static_cast<float>(1 + i % 3) : std::round(vx);
          vy = std::round(vy);
        }
        const std::uint32_t colour = textured ? 0x40000000u * (1 + i % 3) | (state >> 8) : 0xFF010101u;
        StdVertex tl = V(cx - ux - vx, cy - uy - vy, colour, 0, 0), tr = V(cx + ux - vx, cy + uy - vy, colour, 1, 0);
        StdVertex bl = V(cx - ux + vx, cy - uy + vy, colour, 0, 1), br = V(cx + ux + vx, cy + uy + vy, colour, 1, 1);
        if (i % 2 == 1) {
          std::swap(tl, tr);
          std::swap(bl, br);
        }
        ASSERT_EQ(strips ? Draw({tl, tr, bl, br}, D3DPT_TRIANGLESTRIP) : Draw({tl, tr, bl, bl, tr, br}), D3D_OK);
      }
    }
  }

  // Many small quads, turned and upright, on small textures of several sizes and formats:
  // sub-pixel corners, every scale from a texel a pixel to many, colours, the three fast
  // blends, clamped and wrapped, texture coordinates past the edges, over the target's
  // edges; a texture written after it was drawn is drawn again.
  void SmallTexturedQuads() {
    MakeTarget(300, 260, 0xFF102030);
    device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
    std::uint32_t state = 777;
    auto unit = [&state] {
      state = state * 1664525u + 1013904223u;
      return static_cast<float>(state >> 8) / 16777216.0f;
    };
    // The last too big for a table.
    const std::pair<DWORD, DWORD> sizes[] = {{2, 1},   {2, 2},   {3, 5},   {7, 3},   {16, 16},
                                             {32, 32}, {31, 33}, {64, 64}, {63, 65}, {65, 64}};
    const DWORD blends[][2] = {{D3DBLEND_ONE, D3DBLEND_ZERO},
                               {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                               {D3DBLEND_SRCALPHA, D3DBLEND_ONE}};
    std::uint32_t seed = 60;
    for (const auto& [w, h] : sizes) {
      for (const PixelFormat format : {PixelFormat::A8R8G8B8, PixelFormat::A4R4G4B4, PixelFormat::R5G6B5}) {
        IDirectDrawSurface7* texture = MakeTexture(format, w, h, Runs(w, h, ++seed));
        textures_.push_back(texture);
        device_->SetTexture(0, texture);
        for (int i = 0; i < 240; ++i) {
          if (i == 160) Fill(texture, Runs(w, h, ++seed));
          device_->SetRenderState(D3DRENDERSTATE_SRCBLEND, blends[i % 3][0]);
          device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, blends[i % 3][1]);
          device_->SetTextureStageState(0, D3DTSS_ADDRESS, i % 7 == 6 ? D3DTADDRESS_WRAP : D3DTADDRESS_CLAMP);
          const float cx = -20 + 340 * unit(), cy = -20 + 300 * unit(), half = 0.5f + 24 * unit();
          const float angle = i % 4 == 0 ? 0.0f : 6.2831855f * unit();
          const float ux = std::cos(angle) * half, uy = std::sin(angle) * half;
          const float squash = 0.2f + unit(), vx = -uy * squash, vy = ux * squash;
          const float u0 = -0.6f + unit(), u1 = u0 + 0.1f + 1.5f * unit();
          const float v0 = -0.6f + unit(), v1 = v0 + 0.1f + 1.5f * unit();
          const std::uint32_t colour = i % 5 == 0 ? 0xFFFFFFFFu : state;
          const StdVertex tl = V(cx - ux - vx, cy - uy - vy, colour, u0, v0);
          const StdVertex tr = V(cx + ux - vx, cy + uy - vy, colour, u1, v0);
          const StdVertex bl = V(cx - ux + vx, cy - uy + vy, colour, u0, v1);
          const StdVertex br = V(cx + ux + vx, cy + uy + vy, colour, u1, v1);
          ASSERT_EQ(Draw({tl, tr, bl, bl, tr, br}), D3D_OK);
        }
      }
    }
    device_->SetTexture(0, nullptr);
  }

  // Primitives, states and surfaces at the edges of what the rasteriser does.
  Scenes EdgeCases() {
    static constexpr std::uint32_t shaded[4] = {0xFFFF0000, 0x8000FF00, 0x400000FF, 0xC0FFFFFF};
    return {
        {"untextured shapes over tile edges",
         [&] {
           MakeTarget(300, 260, 0xFF203040);
           device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
           device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
           Draw({V(-5, -5, 0xFFFF0000), V(290, 10, 0x8000FF00), V(20, 250, 0x200000FF)});
           Draw({V(127.5f, 0, 0xFF00FF00), V(128.5f, 0, 0xFF00FF00), V(128.2f, 259, 0xFFFF00FF)});
           Draw({V(10, 127.6f), V(299, 128.4f), V(10, 128.9f), V(299, 255.9f), V(150, 250)}, D3DPT_TRIANGLESTRIP);
           Draw({V(200, 200, 0xFFFFFFFF), V(299, 120, 0x80FF0000), V(260, 259, 0x8000FF00), V(140, 240, 0x800000FF)},
                D3DPT_TRIANGLEFAN);
           Draw({V(0, 0), V(299, 259, 0xFF0000FF), V(0, 259), V(299, 0, 0xFFFF0000)}, D3DPT_LINELIST);
           Draw({V(120, 126), V(131, 140), V(140, 127), V(255, 256)}, D3DPT_LINESTRIP);
           Draw({V(127.4f, 127.6f), V(128, 128), V(0, 259), V(299, 0)}, D3DPT_POINTLIST);
           const D3DRECT rects[2] = {{100, 100, 140, 140}, {250, -10, 400, 20}};
           device_->Clear(2, rects, D3DCLEAR_TARGET, 0xFF804020, 0, 0);
           Draw({V(110, 90, 0xFFFFFFFF), V(135, 150, 0xFF000000), V(90, 145, 0xFF808080)});
         }},
        {"clip polygons and culling",
         [&] {
           MakeTarget(300, 260);
           device_->SetTexture(0, Texture(PixelFormat::A8R8G8B8, 32, 32, 7));
           Draw({V(-4000, -30, 0xFFFF0000, -20, 0), V(5000, 100, 0x80FFFFFF, 30, 1), V(150, 20000, 0xFF0000FF, 0, 40)});
           Draw({V(-1e6f, -1e6f), V(1e6f, -1e6f, 0xFF00FF00, 1, 0), V(140, 140, 0xFFFF00FF, 0, 1)});
           Draw({V(1e30f, 1e30f), V(-1e30f, 1e30f), V(0, -3e30f), V(2e30f, 5), V(3e30f, 9), V(2e30f, 200)});
           Draw({V(-50, 130, shaded[1]), V(150, -60, shaded[0], 2, 0), V(350, 130, shaded[2], 2, 2),
                 V(std::nanf(""), 10), V(10, 10), V(20, 20)});
           device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CCW);
           Draw(TurnedQuad(150, 130, 200, 0.2f, shaded));
           device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
           Draw(TurnedQuad(100, 100, 90, 0.5f, shaded));
         }},
        // Two crowded tiles: with two threads each is drawn as two jobs of two bands, with
        // more as four of one.
        {"crowded tiles drawn in bands",
         [&] {
           MakeTarget(300, 260, 0xFF101010);
           device_->SetTexture(0, Texture(PixelFormat::A8R8G8B8, 16, 16, 5));
           device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
           std::uint32_t state = 7;
           auto next = [&state](float range) {
             state = state * 1664525u + 1013904223u;
             return static_cast<float>(state >> 8) / 16777216.0f * range;
           };
           std::vector<StdVertex> sparks;
           for (int i = 0; i < 1200; ++i) {
             const std::uint32_t colour[4] = {0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF, 0x80FFFFFF};
             const float x = (i < 600 ? 130 : 2) + next(120), y = 130 + next(120);
             const std::vector<StdVertex> quad = i % 3 == 0 ? Quad(x, y, 3 + next(10), 3 + next(10), 0x80FF8040)
                                                            : TurnedQuad(x, y, 2 + next(6), next(6.3f), colour);
             sparks.insert(sparks.end(), quad.begin(), quad.end());
           }
           Draw(sparks);
           device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_INVSRCALPHA);
         }},
        {"rectangles over what was drawn before, opaque or not",
         [&] {
           MakeTarget(300, 260);
           IDirectDrawSurface7* translucent = Texture(PixelFormat::A8R8G8B8, 32, 32, 43);
           IDirectDrawSurface7* opaque = Texture(PixelFormat::X8R8G8B8, 64, 64, 47);
           // One scene, so that the calls are drawn together.
           ASSERT_EQ(device_->BeginScene(), D3D_OK);
           Sprites(translucent);
           device_->SetTexture(0, opaque);
           Draw(Quad(-10, -10, 200, 180, 0xFFC0C0C0));  // over the first tile whole, and a part of others
           Sprites(translucent);
           device_->SetTexture(0, opaque);
           Draw(Quad(0, 0, 300, 260, 0xFEFFFFFF));  // the whole target, all but opaque
           Sprites(translucent);
           device_->SetTexture(0, translucent);
           Draw(Quad(0, 0, 300, 260));  // texels of every alpha
           Sprites(translucent);
           device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_CW);
           device_->SetTexture(0, opaque);
           Draw(Quad(0, 0, 300, 260));  // culled
           device_->SetRenderState(D3DRENDERSTATE_CULLMODE, D3DCULL_NONE);
           const D3DRECT rects[1] = {{-5, 120, 150, 270}};
           device_->Clear(1, rects, D3DCLEAR_TARGET, 0xFF804020, 0, 0);
           Sprites(translucent);
           device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 0);
           device_->SetTexture(0, translucent);
           Draw(Quad(0, 128, 300, 132, 0x40FFFFFF));  // replaces whatever its alpha
           device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
           Sprites(translucent);
           EXPECT_EQ(device_->EndScene(), D3D_OK);
         }},
        {"every blend mode",
         [&] {
           MakeTarget(300, 260, 0x80406080);
           IDirectDrawSurface7* texture = Texture(PixelFormat::A8R8G8B8, 64, 64, 11);
           const DWORD blends[][3] = {{0, D3DBLEND_ONE, D3DBLEND_ZERO},
                                      {1, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA},
                                      {1, D3DBLEND_SRCALPHA, D3DBLEND_ONE},
                                      {1, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO},
                                      {1, D3DBLEND_INVDESTALPHA, D3DBLEND_SRCCOLOR},
                                      {1, D3DBLEND_ONE, D3DBLEND_ZERO}};
           for (const auto& blend : blends) {
             device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, blend[0]);
             device_->SetRenderState(D3DRENDERSTATE_SRCBLEND, blend[1]);
             device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, blend[2]);
             Sprites(texture);
           }
         }},
        {"every texture format and mip levels",
         [&] {
           MakeTarget(300, 260);
           std::uint32_t seed = 1;
           for (PixelFormat format : {PixelFormat::A8R8G8B8, PixelFormat::X8R8G8B8, PixelFormat::R5G6B5,
                                      PixelFormat::A1R5G5B5, PixelFormat::A4R4G4B4}) {
             Sprites(Texture(format, 32, 16, ++seed));
           }
           device_->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTFP_POINT);
           device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_POINT);
           Sprites(Texture(PixelFormat::A8R8G8B8, 256, 256, 99, 5));
         }},
        {"two stages and the generic combiner",
         [&] {
           MakeTarget(300, 260);
           device_->SetTexture(1, Texture(PixelFormat::R5G6B5, 16, 16, 5));
           device_->SetRenderState(D3DRENDERSTATE_TEXTUREFACTOR, 0x80C04020);
           device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_ADD);
           device_->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_TFACTOR);
           device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
           Sprites(Texture(PixelFormat::A8R8G8B8, 32, 32, 3));
         }},
        {"16-bit target",
         [&] {
           MakeTarget(300, 260, 0xFF102030, true);
           Sprites(Texture(PixelFormat::A8R8G8B8, 32, 32, 13));
           device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, D3DBLEND_ONE);
           Sprites(Texture(PixelFormat::A4R4G4B4, 16, 16, 17));
         }},
        {"texture written and drawn into between draws",
         [&] {
           MakeTarget(300, 260);
           IDirectDrawSurface7* texture = Texture(PixelFormat::A8R8G8B8, 32, 32, 19);
           Sprites(texture);
           Fill(texture, Texels(32, 32, 23));
           Draw(TurnedQuad(200, 60, 50, 0.4f, shaded));
           // Drawn into as a render target, then read by the next calls.
           DDSURFACEDESC2 desc;
           desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
           desc.dwWidth = desc.dwHeight = 48;
           desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
           IDirectDrawSurface7* canvas = nullptr;
           ASSERT_EQ(dd_->CreateSurface(&desc, &canvas, nullptr), DD_OK);
           textures_.push_back(canvas);
           ASSERT_EQ(device_->SetRenderTarget(canvas, 0), D3D_OK);
           Draw(TurnedQuad(24, 24, 20, 0.3f, shaded));
           ASSERT_EQ(device_->SetRenderTarget(target_, 0), D3D_OK);
           Sprites(canvas);
           // A call that reads its own target.
           device_->SetTexture(0, target_);
           Draw(TurnedQuad(150, 130, 100, 0.25f, shaded));
           device_->SetTexture(0, nullptr);
         }},
        {"texture written while the workers draw a long list reading it",
         [&] {
           MakeTarget(300, 260);
           IDirectDrawSurface7* texture = Texture(PixelFormat::A8R8G8B8, 16, 16, 37);
           device_->SetTexture(0, texture);
           std::vector<StdVertex> crowd;
           for (int i = 0; i < 1500; ++i) {
             const std::vector<StdVertex> quad = TurnedQuad(20.0f + i % 47 * 6.1f, 15.0f + i / 47 * 7.7f, 6, i * 0.37f, shaded);
             crowd.insert(crowd.end(), quad.begin(), quad.end());
           }
           Draw(crowd);
           Fill(texture, Texels(16, 16, 41));
           Draw(crowd);
           device_->SetTexture(0, nullptr);
         }},
        {"device lost in the middle of a frame",
         [&] {
           MakeTarget(300, 260);
           IDirectDrawSurface7* texture = Texture(PixelFormat::A8R8G8B8, 32, 32, 29);
           ASSERT_EQ(device_->BeginScene(), D3D_OK);
           Sprites(texture);
           SimulateDeviceLoss(DDERR_SURFACELOST);
           Draw(TurnedQuad(150, 130, 100, 0.25f, shaded));
           EXPECT_EQ(device_->EndScene(), D3D_OK);
           // Refused on a display; the next calls draw all the same.
           device_->BeginScene();
           Draw(TurnedQuad(100, 100, 60, 1.25f, shaded));
           EndDeviceLoss();
         }},
    };
  }

  std::vector<IDirectDrawSurface7*> textures_;
};

TEST_F(ParallelRasterTest, RecordedFrameIsTheSame) {
  for (const auto& [width, height] : {std::pair{1024, 768}, std::pair{700, 500}}) {
    ExpectSameForAnyWorkers("frame " + std::to_string(width),
                            [&, w = width, h = height] { RecordedFrame(w, h, D3DTADDRESS_WRAP); });
  }
}

// The fast loops, AVX2 and SSE2, and the generic stage combiner that every standard call
// could take instead.
TEST_F(ParallelRasterTest, EveryPathGivesTheSamePixels) {
  Scenes scenes = FastPaths();
  for (auto& edge : EdgeCases()) scenes.push_back(std::move(edge));
  for (const auto& [name, scene] : scenes) {
    const std::vector<std::uint32_t> fastest = Render(0, scene);
    raster::ForceLoops(raster::LoopSet::Avx2);
    ExpectSame(Render(0, scene), fastest, name + " with the AVX2 loops");
    raster::ForceLoops(raster::LoopSet::Sse2);
    ExpectSame(Render(0, scene), fastest, name + " with the SSE2 loops");
    raster::ForceLoops(raster::LoopSet::Processor);
    raster::ForceGenericCombiner(true);
    ExpectSame(Render(0, scene), fastest, name + " with the generic combiner");
    raster::ForceGenericCombiner(false);
  }
}

TEST_F(ParallelRasterTest, SmallQuadsCoverWhatTheirTrianglesCoverAndShadeAsOne) {
  const std::vector<std::uint32_t> triangles = Render(kImmediate, [&] { SmallQuads(true, false); });
  for (int workers : {kImmediate, 0, 3}) {
    ExpectSame(Render(workers, [&] { SmallQuads(false, false); }), triangles,
               "coverage of quads with " + std::to_string(workers) + " workers");
  }
  const std::vector<std::uint32_t> quads = Render(kImmediate, [&] { SmallQuads(false, true); });
  for (int workers : {0, 3}) {
    ExpectSame(Render(workers, [&] { SmallQuads(false, true); }), quads,
               "textured quads with " + std::to_string(workers) + " workers");
  }
  raster::ForceLoops(raster::LoopSet::Avx2);
  ExpectSame(Render(0, [&] { SmallQuads(false, true); }), quads, "textured quads with the AVX2 loops");
  raster::ForceLoops(raster::LoopSet::Processor);
  raster::ForceGenericCombiner(true);
  ExpectSame(Render(0, [&] { SmallQuads(false, true); }), quads, "textured quads with the generic combiner");
}

// The loops that read small textures' neighbour tables give the pixels of those that read
// the texels themselves (AVX-512 and AVX2).
TEST_F(ParallelRasterTest, SmallTexturesDrawTheSameFromTheirNeighbourTables) {
  if (!raster::LoopsReadNeighbourTexels()) GTEST_SKIP() << "the processor's loops read no neighbour tables";
  const std::vector<std::uint32_t> tables = Render(0, [&] {
    SmallTexturedQuads();
    IDirectDrawSurface7* texture = MakeTexture(PixelFormat::A8R8G8B8, 16, 16, Runs(16, 16, 5));
    textures_.push_back(texture);
    EXPECT_NE(texture->View().neighbours, nullptr);
    // A texture written while tables are forgone keeps no table of its old texels.
    raster::ForgoNeighbourTexels(true);
    Fill(texture, Runs(16, 16, 6));
    EXPECT_EQ(texture->View().neighbours, nullptr);
    raster::ForgoNeighbourTexels(false);
  });
  raster::ForgoNeighbourTexels(true);
  ExpectSame(Render(0, [&] { SmallTexturedQuads(); }), tables, "small quads without the tables");
  ExpectSame(Render(3, [&] { SmallTexturedQuads(); }), tables, "small quads without the tables, 3 workers");
  raster::ForgoNeighbourTexels(false);
  ExpectSame(Render(3, [&] { SmallTexturedQuads(); }), tables, "small quads with 3 workers");
  raster::ForceLoops(raster::LoopSet::Avx2);
  ExpectSame(Render(0, [&] { SmallTexturedQuads(); }), tables, "small quads with the AVX2 loops");
}

// Quadrilaterals whose rows are found eight at a time (AVX-512) give the pixels of those
// whose rows are found one by one, drawn whole or in tiles: small ones of every kind, and
// large ones in a frame.
TEST_F(ParallelRasterTest, QuadRowsFoundTogetherAreThoseFoundOneByOne) {
  const Scenes scenes = {{"small textured quads", [&] { SmallTexturedQuads(); }},
                         {"small quads", [&] { SmallQuads(false, true); }},
                         {"frame", [&] { RecordedFrame(1024, 768, D3DTADDRESS_CLAMP); }}};
  for (const auto& [name, scene] : scenes) {
    for (int workers : {0, 3}) {
      const std::vector<std::uint32_t> together = Render(workers, scene);
      raster::ForgoQuadRows(true);
      ExpectSame(together, Render(workers, scene), name + " with " + std::to_string(workers) + " workers");
      raster::ForgoQuadRows(false);
    }
  }
}

TEST_F(ParallelRasterTest, EdgeCasesAreTheSame) {
  for (const auto& [name, scene] : EdgeCases()) ExpectSameForAnyWorkers(name, scene);
}

}  // namespace
}  // namespace tarn::platform::video::test
