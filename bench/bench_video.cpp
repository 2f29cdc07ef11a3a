// Replays one recorded draw list of a typical frame (a full-screen background, 300
// alpha-blended sprites, some rotated and scaled, 2000 additive particles and a screen
// of text) through our software device, drawing on the calling thread alone and with 4
// workers, and, with the same triangles, through SDL2's own software renderer; then the
// same frame scaled to 1920 x 1080 with 4 workers. The four take turns frame by frame,
// so that a busy machine slows them alike. A frame drawn by one thread is timed in that
// thread's processor time; frames drawn with workers in wall time, with the processor
// time of all threads and of the busiest thread beside it. Each figure is the median
// frame.
#include <SDL.h>

#include <dirent.h>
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
#include "platform/video/VideoSystem.h"
#include "support/RecordedFrame.h"

namespace {

using namespace tarn::platform::video;
using namespace tarn::recorded;

// Reads the given POSIX clock as one millisecond count, e.g. 2 s and 500,000 ns give 2000.5 ms;
// only the difference between two readings of the same clock is used.
double Milliseconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The vector is taken by value so nth_element may reorder it; with an even count this gives the
// upper of the two middle values, e.g. {4, 1, 3, 2} gives 3.
double Median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
  return values[values.size() / 2];
}

// Milliseconds each thread of the process has run, from /proc (nanosecond counts).
std::vector<double> ThreadRunTimes() {
  // Returns an empty list if the task folder can't be opened; a thread whose file can't be read is
  // left out, which shifts the positions of later threads.
  std::vector<double> times;
  DIR* tasks = opendir("/proc/self/task");
  if (tasks == nullptr) return times;
  while (const dirent* entry = readdir(tasks)) {
    // Skips "." and "..", which are not threads.
    if (entry->d_name[0] == '.') continue;
    const std::string path = std::string("/proc/self/task/") + entry->d_name + "/schedstat";
    if (FILE* file = std::fopen(path.c_str(), "r")) {
      unsigned long long ns = 0;
      // Only the first number is read, and dividing by 1e6 gives milliseconds, e.g. 3,500,000
      // becomes 3.5.
      if (std::fscanf(file, "%llu", &ns) == 1) times.push_back(static_cast<double>(ns) / 1e6);
      std::fclose(file);
    }
  }
  closedir(tasks);
  return times;
}

// One way of drawing the frame, and the times of its frames so far.
class Runner {
 public:
  // The flag decides which clock the frame figure comes from and whether per-thread times are
  // gathered.
  explicit Runner(bool parallel) : parallel_(parallel) {}
  virtual ~Runner() = default;
  virtual void Frame() = 0;

  // Times one Frame and appends one entry to each list it keeps, so all entries of a runner line
  // up frame by frame.
  void TimeFrame() {
    // The threads' run times are read outside the timed part: reading them takes a file
    // per thread.
    const std::vector<double> before = parallel_ ? ThreadRunTimes() : std::vector<double>();
    const double thread = Milliseconds(CLOCK_THREAD_CPUTIME_ID), wall = Milliseconds(CLOCK_MONOTONIC);
    const double process = Milliseconds(CLOCK_PROCESS_CPUTIME_ID);
    Frame();
    const double wallEnd = Milliseconds(CLOCK_MONOTONIC), processEnd = Milliseconds(CLOCK_PROCESS_CPUTIME_ID);
    if (parallel_) {
      const std::vector<double> after = ThreadRunTimes();
      double busiest = 0;
      // Threads are paired by their position in the two lists, and only up to the shorter one;
      // e.g. before {10, 5} and after {14, 6} give a busiest thread of 4 ms.
      for (std::size_t i = 0; i < after.size() && i < before.size(); ++i) busiest = std::max(busiest, after[i] - before[i]);
      busiest_.push_back(busiest);
    }
    process_.push_back(processEnd - process);
    // The thread clock is read last, after the wall and process clocks have stopped.
    ms_.push_back(parallel_ ? wallEnd - wall : Milliseconds(CLOCK_THREAD_CPUTIME_ID) - thread);
  }
  double Ms() const { return Median(ms_); }
  double ProcessMs() const { return Median(process_); }
  double BusiestMs() const { return Median(busiest_); }

 private:
  bool parallel_;
  std::vector<double> ms_, process_, busiest_;
};

class OursRunner : public Runner {
 public:
  // A worker count of 0 makes a serial runner. The count goes into TARN_RENDER_THREADS before the
  // DirectDraw object and device are made, overwriting what an earlier runner set.
  OursRunner(const std::vector<Picture>& pictures, std::vector<DrawCall> calls, int width, int height, int workers)
      : Runner(workers > 0), calls_(std::move(calls)) {
    setenv("TARN_RENDER_THREADS", std::to_string(workers).c_str(), 1);
    DirectDrawCreateEx(&dd_);
    dd_->SetCooperativeLevel(nullptr, DDSCL_NORMAL);
    DDSURFACEDESC2 desc;
    desc.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT;
    desc.dwWidth = static_cast<DWORD>(width);
    desc.dwHeight = static_cast<DWORD>(height);
    desc.ddsCaps.dwCaps = DDSCAPS_OFFSCREENPLAIN | DDSCAPS_3DDEVICE;
    dd_->CreateSurface(&desc, &target_, nullptr);
    // Each picture becomes an A8R8G8B8 texture at the same index, which DrawCall::texture names.
    // Rows are copied one by one because the locked pitch may be wider than width × 4.
    for (const Picture& picture : pictures) {
      DDSURFACEDESC2 t;
      t.dwFlags = DDSD_CAPS | DDSD_WIDTH | DDSD_HEIGHT | DDSD_PIXELFORMAT;
      t.dwWidth = static_cast<DWORD>(picture.width);
      t.dwHeight = static_cast<DWORD>(picture.height);
      t.ddsCaps.dwCaps = DDSCAPS_TEXTURE;
      t.ddpfPixelFormat = DescribePixelFormat(PixelFormat::A8R8G8B8);
      IDirectDrawSurface7* surface = nullptr;
      dd_->CreateSurface(&t, &surface, nullptr);
      DDSURFACEDESC2 locked;
      surface->Lock(nullptr, &locked, DDLOCK_WAIT | DDLOCK_WRITEONLY, nullptr);
      for (int y = 0; y < picture.height; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(locked.lpSurface) + y * locked.lPitch,
                    &picture.argb[y * picture.width], picture.width * 4);
      }
      surface->Unlock(nullptr);
      textures_.push_back(surface);
    }
    // The device is made on the render target only after all textures are filled.
    dd_->QueryInterface(&d3d_);
    d3d_->CreateDevice(target_, &device_);
    // These states hold for the whole run; only the destination blend changes from call to call.
    device_->SetRenderState(D3DRENDERSTATE_ALPHABLENDENABLE, 1);
    device_->SetRenderState(D3DRENDERSTATE_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device_->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_CLAMP);
    device_->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
    device_->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTFG_LINEAR);
    device_->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTFN_LINEAR);
  }

  // The texture is unbound before the device is released, and the device, textures and target are
  // released before the DirectDraw object that made them.
  ~OursRunner() override {
    device_->SetTexture(0, nullptr);
    device_->Release();
    d3d_->Release();
    for (IDirectDrawSurface7* texture : textures_) texture->Release();
    target_->Release();
    dd_->Release();
  }

  void Frame() override {
    device_->BeginScene();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 0, 0);
    for (const DrawCall& call : calls_) {
      device_->SetTexture(0, textures_[call.texture]);
      // Additive calls add the source onto the target; the others blend by inverse source alpha,
      // matching SDL's ADD and BLEND modes below.
      device_->SetRenderState(D3DRENDERSTATE_DESTBLEND, call.additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
      device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0x1C4, call.vertices.data(),
                             static_cast<DWORD>(call.vertices.size()), 0);
    }
    device_->EndScene();
  }

  // Polynomial hash over the pixels in order, wrapping modulo 2^64, e.g. pixels {1, 2} give 1 × 31
  // + 2 = 33.
  std::uint64_t Checksum() const {
    std::vector<std::uint32_t> pixels;
    target_->ReadArgb(pixels);
    std::uint64_t sum = 0;
    for (std::uint32_t p : pixels) sum = sum * 31 + p;
    return sum;
  }

 private:
  std::vector<DrawCall> calls_;
  IDirectDraw7* dd_ = nullptr;
  IDirect3D7* d3d_ = nullptr;
  IDirectDrawSurface7* target_ = nullptr;
  IDirect3DDevice7* device_ = nullptr;
  std::vector<IDirectDrawSurface7*> textures_;
};

class SdlRunner : public Runner {
 public:
  // Always timed as serial. The calls are held by reference, so the caller's vector must outlive
  // the runner, as main's does.
  SdlRunner(const std::vector<Picture>& pictures, const std::vector<DrawCall>& calls) : Runner(false), calls_(calls) {
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    // Without a renderer, no textures or vertices are made; Available then reports false and main
    // leaves this runner out.
    if (renderer_ == nullptr) {
      std::printf("SDL software renderer unavailable: %s\n", SDL_GetError());
      return;
    }
    for (const Picture& picture : pictures) {
      SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC,
                                               picture.width, picture.height);
      SDL_UpdateTexture(texture, nullptr, picture.argb.data(), picture.width * 4);
      SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
      textures_.push_back(texture);
    }
    // Vertices are converted once here, so the timed frames don't include the conversion;
    // converted_[i] belongs to calls_[i].
    for (const DrawCall& call : calls) {
      std::vector<SDL_Vertex> vertices;
      for (const Vertex& v : call.vertices) {
        // diffuse is packed with alpha in bits 24 to 31, then red, green and blue, e.g. 0x80FF0000
        // gives red 255, green 0, blue 0, alpha 128.
        const SDL_Color colour{static_cast<Uint8>(v.diffuse >> 16), static_cast<Uint8>(v.diffuse >> 8),
                               static_cast<Uint8>(v.diffuse), static_cast<Uint8>(v.diffuse >> 24)};
        // Positions move half a pixel right and down, while texture coordinates pass unchanged.
        vertices.push_back({{v.x + 0.5f, v.y + 0.5f}, colour, {v.u, v.v}});
      }
      converted_.push_back(std::move(vertices));
    }
  }

  ~SdlRunner() override {
    for (SDL_Texture* texture : textures_) SDL_DestroyTexture(texture);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }

  bool Available() const { return renderer_ != nullptr; }

  // SDL_RenderFlush runs the batched commands now, so their drawing falls inside the timed frame.
  void Frame() override {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    for (std::size_t i = 0; i < calls_.size(); ++i) {
      SDL_Texture* texture = textures_[calls_[i].texture];
      SDL_SetTextureBlendMode(texture, calls_[i].additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND);
      SDL_RenderGeometry(renderer_, texture, converted_[i].data(), static_cast<int>(converted_[i].size()), nullptr, 0);
    }
    SDL_RenderFlush(renderer_);
  }

 private:
  const std::vector<DrawCall>& calls_;
  SDL_Surface* surface_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  std::vector<SDL_Texture*> textures_;
  std::vector<std::vector<SDL_Vertex>> converted_;
};

}  // namespace

int main() {
  // The same frame is timed again and again: every time it is drawn whole.
  RedrawUnchangedFrames(true);
  const std::vector<Picture> pictures = MakePictures();
  const std::vector<DrawCall> calls = RecordFrame();
  std::size_t triangles = 0;
  // Each triangle-list triangle takes three vertices.
  for (const DrawCall& call : calls) triangles += call.vertices.size() / 3;
  OursRunner serial(pictures, calls, kWidth, kHeight, 0);
  OursRunner parallel(pictures, calls, kWidth, kHeight, 4);
  OursRunner large(pictures, Scaled(calls, 1920, 1080), 1920, 1080, 4);
  SdlRunner sdl(pictures, calls);
  std::vector<Runner*> runners = {&serial, &parallel, &large};
  // When SDL's renderer can't be made, its figure and the ratios are not printed.
  if (sdl.Available()) runners.push_back(&sdl);
  // Each runner draws one untimed frame first, so first-use costs stay out of the medians.
  for (Runner* runner : runners) runner->Frame();
  const double start = Milliseconds(CLOCK_MONOTONIC);
  // At least 30 rounds, and more until 6 s have passed; in each round every runner times one frame
  // in turn.
  for (int round = 0; round < 30 || Milliseconds(CLOCK_MONOTONIC) - start < 6000; ++round) {
    for (Runner* runner : runners) runner->TimeFrame();
  }
  // Both checksums are read from the image left by the last timed frame.
  const std::uint64_t serialSum = serial.Checksum(), parallelSum = parallel.Checksum();
  std::printf("frame: %zu draw calls, %zu triangles, checksum %016llx (4 workers: %016llx); %u processors\n",
              calls.size(), triangles, static_cast<unsigned long long>(serialSum),
              static_cast<unsigned long long>(parallelSum), std::thread::hardware_concurrency());
  std::printf("figure video_frame_ours %.3f ms\n", serial.Ms());
  std::printf("figure video_frame_ours_4_workers %.3f ms (all threads %.3f ms, busiest thread %.3f ms)\n",
              parallel.Ms(), parallel.ProcessMs(), parallel.BusiestMs());
  std::printf("figure video_frame_1920x1080_4_workers %.3f ms (all threads %.3f ms, busiest thread %.3f ms), "
              "checksum %016llx\n",
              large.Ms(), large.ProcessMs(), large.BusiestMs(), static_cast<unsigned long long>(large.Checksum()));
  if (sdl.Available()) {
    std::printf("figure video_frame_sdl_software %.3f ms\n", sdl.Ms());
    // A ratio below 1 means our device drew the frame faster than SDL.
    std::printf("ratio video_frame %.3f\n", serial.Ms() / sdl.Ms());
    std::printf("ratio video_frame_4_workers %.3f (busiest thread %.3f)\n", parallel.Ms() / sdl.Ms(),
                parallel.BusiestMs() / sdl.Ms());
  }
  // The exit status is 1 when the serial and 4-worker images differ.
  return serialSum == parallelSum ? 0 : 1;
}
