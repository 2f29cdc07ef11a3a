// Replays one recorded draw list of a typical frame (a full-screen background, 300
// alpha-blended sprites, some rotated and scaled, 2000 additive particles and a screen
// of text) through our software device and, with the same triangles, through SDL2's
// own software renderer, and prints the milliseconds of processor time per frame of each.
#include <SDL.h>

#include <time.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/video/IDirect3DDevice7.h"
#include "platform/video/IDirectDraw7.h"
#include "platform/video/IDirectDrawSurface7.h"

namespace {

using namespace tarn::platform::video;

constexpr int kWidth = 1024;
constexpr int kHeight = 768;

struct Vertex {
  float x, y, z, rhw;
  std::uint32_t diffuse, specular;
  float u, v;
};

struct Picture {
  int width, height;
  std::vector<std::uint32_t> argb;
};

struct DrawCall {
  int texture;
  bool additive;
  std::vector<Vertex> vertices;
};

class Random {
 public:
  std::uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;
    return state_ >> 8;
  }
  float Uniform(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() % 100000) / 100000.0f; }

 private:
  std::uint32_t state_ = 12345;
};

Picture Background() {
  Picture p{kWidth, kHeight, std::vector<std::uint32_t>(kWidth * kHeight)};
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) p.argb[y * kWidth + x] = 0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x ^ y) & 0xFF);
  }
  return p;
}

// A disc fading out towards its rim, in the given colour.
Picture Disc(int size, std::uint32_t rgb) {
  Picture p{size, size, std::vector<std::uint32_t>(size * size)};
  const float r = size / 2.0f;
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float d = std::hypot(x + 0.5f - r, y + 0.5f - r) / r;
      const auto a = static_cast<std::uint32_t>(d >= 1 ? 0 : 255 * (1 - d * d));
      p.argb[y * size + x] = a << 24 | rgb;
    }
  }
  return p;
}

// A 16 x 16 grid of 16 x 16 cells with blocky glyph-like marks.
Picture Font() {
  Picture p{256, 256, std::vector<std::uint32_t>(256 * 256)};
  Random random;
  for (int cell = 0; cell < 256; ++cell) {
    for (int y = 2; y < 14; ++y) {
      for (int x = 1; x < 8; ++x) {
        if (random.Next() % 3 == 0) p.argb[((cell / 16) * 16 + y) * 256 + (cell % 16) * 16 + x] = 0xFFFFFFFF;
      }
    }
  }
  return p;
}

void AddQuad(std::vector<Vertex>& out, const float (*corners)[2], std::uint32_t colour, float u0, float v0, float u1,
             float v1) {
  const Vertex tl{corners[0][0], corners[0][1], 0, 1, colour, 0, u0, v0};
  const Vertex tr{corners[1][0], corners[1][1], 0, 1, colour, 0, u1, v0};
  const Vertex br{corners[2][0], corners[2][1], 0, 1, colour, 0, u1, v1};
  const Vertex bl{corners[3][0], corners[3][1], 0, 1, colour, 0, u0, v1};
  out.insert(out.end(), {tl, tr, bl, bl, tr, br});
}

void AddRect(std::vector<Vertex>& out, float x, float y, float w, float h, std::uint32_t colour, float u0, float v0,
             float u1, float v1) {
  const float c[4][2] = {{x - 0.5f, y - 0.5f}, {x + w - 0.5f, y - 0.5f}, {x + w - 0.5f, y + h - 0.5f},
                         {x - 0.5f, y + h - 0.5f}};
  AddQuad(out, c, colour, u0, v0, u1, v1);
}

// Texture 0 background, 1..4 sprites, 5 particle, 6 font.
std::vector<DrawCall> RecordFrame() {
  std::vector<DrawCall> calls;
  Random random;
  calls.push_back({0, false, {}});
  AddRect(calls.back().vertices, 0, 0, kWidth, kHeight, 0xFFFFFFFF, 0, 0, 1, 1);
  for (int i = 0; i < 300; ++i) {
    const int texture = 1 + static_cast<int>(random.Next() % 4);
    if (calls.back().texture != texture || calls.back().additive) calls.push_back({texture, false, {}});
    const float x = random.Uniform(-32, kWidth - 32), y = random.Uniform(-32, kHeight - 32);
    const std::uint32_t colour = i % 5 == 0 ? 0xA0FFFFFF : 0xFFFFFFFF;
    if (i % 3 == 0) {
      // Rotated and scaled about the sprite's centre.
      const float angle = random.Uniform(0, 6.283f), scale = random.Uniform(0.5f, 1.8f);
      const float cx = x + 32, cy = y + 32, h = 32 * scale, cs = std::cos(angle) * h, sn = std::sin(angle) * h;
      const float c[4][2] = {{cx - cs + sn, cy - sn - cs}, {cx + cs + sn, cy + sn - cs},
                             {cx + cs - sn, cy + sn + cs}, {cx - cs - sn, cy - sn + cs}};
      AddQuad(calls.back().vertices, c, colour, 0, 0, 1, 1);
    } else {
      AddRect(calls.back().vertices, std::floor(x), std::floor(y), 64, 64, colour, 0, 0, 1, 1);
    }
  }
  calls.push_back({5, true, {}});
  for (int i = 0; i < 2000; ++i) {
    const float size = random.Uniform(4, 14);
    const std::uint32_t colour = (random.Next() % 200 + 40) << 24 | (random.Next() & 0xFFFFFF);
    AddRect(calls.back().vertices, random.Uniform(0, kWidth), random.Uniform(0, kHeight), size, size, colour, 0, 0, 1,
            1);
  }
  calls.push_back({6, false, {}});
  for (int row = 0; row < 40; ++row) {
    for (int column = 0; column < 110; ++column) {
      const int glyph = static_cast<int>(random.Next() % 256);
      const float u = (glyph % 16) * 16 / 256.0f, v = (glyph / 16) * 16 / 256.0f;
      AddRect(calls.back().vertices, 4 + column * 9, 8 + row * 19, 9, 16, 0xFFFFE0A0, u, v, u + 9 / 256.0f,
              v + 16 / 256.0f);
    }
  }
  return calls;
}

std::vector<Picture> MakePictures() {
  return {Background(), Disc(64, 0xE04020), Disc(64, 0x20C040), Disc(64, 0x3060F0), Disc(64, 0xF0F0F0),
          Disc(16, 0xFFFFFF), Font()};
}

// Processor time of this thread, so that other work on the machine does not count.
double ThreadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

template <class Frame>
double MillisecondsPerFrame(Frame&& frame) {
  for (int i = 0; i < 3; ++i) frame();
  int frames = 0;
  const double start = ThreadMilliseconds();
  double elapsed = 0;
  while (frames < 20 || elapsed < 1500) {
    frame();
    ++frames;
    elapsed = ThreadMilliseconds() - start;
  }
  return elapsed / frames;
}

double RunOurs(const std::vector<Picture>& pictures, const std::vector<DrawCall>& calls, std::uint64_t& checksum) {
  IDirectDraw7* dd = nullptr;
  DirectDrawCreateEx(&dd);
  dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
  DDSURFACEDESC2 desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.dwWidth = kWidth;
  desc.dwHeight = kHeight;
  desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
  IDirectDrawSurface7* target = nullptr;
  dd->CreateSurface(&desc, &target, nullptr);
  std::vector<IDirectDrawSurface7*> textures;
  for (const Picture& picture : pictures) {
    DDSURFACEDESC2 t;
    t.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
    t.dwWidth = static_cast<DWORD>(picture.width);
    t.dwHeight = static_cast<DWORD>(picture.height);
    t.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
    t.ddpfPixelFormat = DescribePixelFormat(PixelFormat::A8R8G8B8);
    IDirectDrawSurface7* surface = nullptr;
    dd->CreateSurface(&t, &surface, nullptr);
    DDSURFACEDESC2 locked;
    surface->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr);
    for (int y = 0; y < picture.height; ++y) {
      std::memcpy(static_cast<std::uint8_t*>(locked.lpSurface) + y * locked.lPitch, &picture.argb[y * picture.width],
                  picture.width * 4);
    }
    surface->Unlock(nullptr);
    textures.push_back(surface);
  }
  IDirect3D7* d3d = nullptr;
  dd->QueryInterface(&d3d);
  IDirect3DDevice7* device = nullptr;
  d3d->CreateDevice(target, &device);
  device->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
  device->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
  const double ms = MillisecondsPerFrame([&] {
    device->BeginScene();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0, 0);
    for (const DrawCall& call : calls) {
      device->SetTexture(0, textures[call.texture]);
      device->SetRenderState(D3DRENDERSTATE_DESTBLEND, call.additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
      device->DrawPrimitive(D3DPT_TRIANGLELIST, 0x1C4, call.vertices.data(), static_cast<DWORD>(call.vertices.size()),
                            0);
    }
    device->EndScene();
  });
  std::vector<std::uint32_t> pixels;
  target->ReadArgb(pixels);
  checksum = 0;
  for (std::uint32_t p : pixels) checksum = checksum * 31 + p;
  device->SetTexture(0, nullptr);
  device->Release();
  d3d->Release();
  for (IDirectDrawSurface7* texture : textures) texture->Release();
  target->Release();
  dd->Release();
  return ms;
}

double RunSdl(const std::vector<Picture>& pictures, const std::vector<DrawCall>& calls) {
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (renderer == nullptr) {
    std::printf("SDL software renderer unavailable: %s\n", SDL_GetError());
    return 0;
  }
  std::vector<SDL_Texture*> textures;
  for (const Picture& picture : pictures) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, picture.width, picture.height);
    SDL_UpdateTexture(texture, nullptr, picture.argb.data(), picture.width * 4);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
    textures.push_back(texture);
  }
  std::vector<std::vector<SDL_Vertex>> converted;
  for (const DrawCall& call : calls) {
    std::vector<SDL_Vertex> vertices;
    for (const Vertex& v : call.vertices) {
      const SDL_Color colour{static_cast<Uint8>(v.diffuse >> 16), static_cast<Uint8>(v.diffuse >> 8),
                             static_cast<Uint8>(v.diffuse), static_cast<Uint8>(v.diffuse >> 24)};
      vertices.push_back({{v.x + 0.5f, v.y + 0.5f}, colour, {v.u, v.v}});
    }
    converted.push_back(std::move(vertices));
  }
  const double ms = MillisecondsPerFrame([&] {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (std::size_t i = 0; i < calls.size(); ++i) {
      SDL_Texture* texture = textures[calls[i].texture];
      SDL_SetTextureBlendMode(texture, calls[i].additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
      SDL_RenderGeometry(renderer, texture, converted[i].data(), static_cast<int>(converted[i].size()), nullptr, 0);
    }
    SDL_RenderFlush(renderer);
  });
  for (SDL_Texture* texture : textures) SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  SDL_FreeSurface(surface);
  return ms;
}

}  // namespace

int main() {
  const std::vector<Picture> pictures = MakePictures();
  const std::vector<DrawCall> calls = RecordFrame();
  std::size_t triangles = 0;
  for (const DrawCall& call : calls) triangles += call.vertices.size() / 3;
  std::uint64_t checksum = 0;
  const double ours = RunOurs(pictures, calls, checksum);
  const double sdl = RunSdl(pictures, calls);
  std::printf("frame: %zu draw calls, %zu triangles, checksum %016llx\n", calls.size(), triangles,
              static_cast<unsigned long long>(checksum));
  std::printf("figure video_frame_ours %.3f ms\n", ours);
  std::printf("figure video_frame_sdl_software %.3f ms\n", sdl);
  if (sdl > 0) std::printf("ratio video_frame %.3f\n", ours / sdl);
  return 0;
}
