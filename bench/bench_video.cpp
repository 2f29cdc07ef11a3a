// Replays one recorded draw list of a typical frame (a full-screen background, 300
// alpha-blended sprites, some rotated and scaled, 2000 additive particles and a screen
// of text) through our software device, drawing on the calling thread alone and with 4
// workers, and, with the same triangles, through SDL2's own software renderer; then the
// same frame scaled to 1920 x 1080 with 4 workers. A frame drawn by one thread is timed
// in that thread's processor time, so that other work on the machine does not count;
// frames drawn by workers in wall time (the median frame), with the processor time of
// all threads beside it.
#include <SDL.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/video/IDirect3DDevice7.h"
#include "platform/video/IDirectDraw7.h"
#include "platform/video/IDirectDrawSurface7.h"
#include "RecordedFrame.h"

namespace {

using namespace tarn::platform::video;
using namespace tarn::bench;

double Milliseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Processor time of this thread, so that other work on the machine does not count.
double ThreadMilliseconds() { return Milliseconds(CLOCK_THREAD_CPUTIME_ID); }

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

struct Timing {
  double ms = 0;         // per frame: this thread's processor time, or the median wall time with workers
  double processMs = 0;  // per frame: processor time of all threads
};

template <class Frame>
Timing TimeFrames(int workers, Frame&& frame) {
  if (workers == 0) {
    const double process = Milliseconds(CLOCK_PROCESS_CPUTIME_ID);
    Timing t;
    int frames = 0;
    t.ms = MillisecondsPerFrame([&] {
      frame();
      ++frames;
    });
    t.processMs = (Milliseconds(CLOCK_PROCESS_CPUTIME_ID) - process) / frames;
    return t;
  }
  for (int i = 0; i < 3; ++i) frame();
  std::vector<double> walls;
  const double start = Milliseconds(CLOCK_MONOTONIC), process = Milliseconds(CLOCK_PROCESS_CPUTIME_ID);
  while (walls.size() < 20 || Milliseconds(CLOCK_MONOTONIC) - start < 1500) {
    const double before = Milliseconds(CLOCK_MONOTONIC);
    frame();
    walls.push_back(Milliseconds(CLOCK_MONOTONIC) - before);
  }
  Timing t;
  t.processMs = (Milliseconds(CLOCK_PROCESS_CPUTIME_ID) - process) / static_cast<double>(walls.size());
  std::nth_element(walls.begin(), walls.begin() + walls.size() / 2, walls.end());
  t.ms = walls[walls.size() / 2];
  return t;
}

Timing RunOurs(const std::vector<Picture>& pictures, const std::vector<DrawCall>& calls, int width, int height,
               int workers, std::uint64_t& checksum) {
  setenv("TARN_RENDER_THREADS", std::to_string(workers).c_str(), 1);
  IDirectDraw7* dd = nullptr;
  DirectDrawCreateEx(&dd);
  dd->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
  DDSURFACEDESC2 desc;
  desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
  desc.dwWidth = static_cast<DWORD>(width);
  desc.dwHeight = static_cast<DWORD>(height);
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
  const Timing timing = TimeFrames(workers, [&] {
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
  return timing;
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
  std::uint64_t serialSum = 0, parallelSum = 0, largeSum = 0;
  const Timing serial = RunOurs(pictures, calls, kWidth, kHeight, 0, serialSum);
  const Timing parallel = RunOurs(pictures, calls, kWidth, kHeight, 4, parallelSum);
  const double sdl = RunSdl(pictures, calls);
  const Timing large = RunOurs(pictures, Scaled(calls, 1920, 1080), 1920, 1080, 4, largeSum);
  std::printf("frame: %zu draw calls, %zu triangles, checksum %016llx (4 workers: %016llx); %u processors\n",
              calls.size(), triangles, static_cast<unsigned long long>(serialSum),
              static_cast<unsigned long long>(parallelSum), std::thread::hardware_concurrency());
  std::printf("figure video_frame_ours %.3f ms\n", serial.ms);
  std::printf("figure video_frame_ours_4_workers %.3f ms (processor time of all threads %.3f ms)\n", parallel.ms,
              parallel.processMs);
  std::printf("figure video_frame_sdl_software %.3f ms\n", sdl);
  std::printf("figure video_frame_1920x1080_4_workers %.3f ms (processor time of all threads %.3f ms)\n", large.ms,
              large.processMs);
  if (sdl > 0) {
    std::printf("ratio video_frame %.3f\n", serial.ms / sdl);
    std::printf("ratio video_frame_4_workers %.3f\n", parallel.ms / sdl);
  }
  return serialSum == parallelSum ? 0 : 1;
}
