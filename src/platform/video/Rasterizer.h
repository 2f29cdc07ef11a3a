#pragma once
// Turns primitives into pixels for the software 3-D device: vertex decoding, clipping
// to the target in floating point, fixed-point set-up with the top-left fill rule,
// span filling with texture sampling, stage combining and blending.
//
// With workers, draw calls are recorded with the state they were issued under and
// binned to tiles of the target; the tiles are drawn in parallel, each applying its
// primitives in the order they were submitted, so the pixels are those of drawing the
// calls one by one. Once a recording holds enough, the workers draw it while the next
// is recorded, one recording after the other; Flush draws the rest. Recorded calls
// hold a reference to every surface they read or write; an operation on such a surface
// that needs its pixels flushes first.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/video/IDirectDrawSurface7.h"
#include "platform/video/VideoTypes.h"

namespace tarn::platform::video {

struct DisplayState;
class RenderPool;

class Rasterizer {
 public:
  // The device state a draw call reads.
  struct State {
    const DWORD* renderStates = nullptr;                          // kRenderStateCount values
    const DWORD (*stageStates)[kTextureStageStateCount] = nullptr;  // kTextureStageCount stages
    IDirectDrawSurface7* const* textures = nullptr;               // kTextureStageCount slots
  };

  // Vertex layout of a flexible vertex format; false when the format has no position
  // or is not supported.
  struct Layout {
    int stride = 0;
    int diffuse = -1;
    int specular = -1;
    int texCount = 0;
    int tex[8] = {};
  };
  static bool ParseLayout(DWORD fvf, Layout& layout);

  // workers 0: every call draws at once on the calling thread. With a display, the
  // display's surfaces can ask this rasteriser to flush.
  Rasterizer(std::shared_ptr<DisplayState> display, int workers);
  // Flushes and joins the workers.
  ~Rasterizer();
  Rasterizer(const Rasterizer&) = delete;
  Rasterizer& operator=(const Rasterizer&) = delete;

  // Draws whole primitives of `count` vertices; DDERR_INVALIDPARAMS for a bad type or
  // format, or when some primitive had a non-finite value (the others are drawn).
  HRESULT Draw(IDirectDrawSurface7& target, const State& state, DWORD type, DWORD fvf, const void* data,
               DWORD count);
  void Clear(IDirectDrawSurface7& target, DWORD count, const D3DRECT* rects, DWORD color);
  // Draws everything recorded and lets go of the surfaces it held.
  void Flush();
  // Flushes and joins the workers (a lost device); they start again when next needed.
  void Stop();

  struct Vertex {
    float x, y;
    std::uint32_t diffuse, specular;
    float u[kTextureStageCount], v[kTextureStageCount];
  };

  struct Recording;

 private:
  void FlushLocked();
  // Records a long triangle list a part at a time; false when some primitive had a
  // non-finite value.
  bool RecordList(IDirectDrawSurface7& target, const State& state, const Layout& layout, const std::uint8_t* data,
                  DWORD count);
  // Once the recording holds enough and the workers are free, hands it to them to draw
  // while the next is recorded.
  void HandOverLocked();
  void StartDrawing(Recording& r);
  // Draws job `index` of a recording handed to the pool, on pool thread `thread`.
  void DrawJob(Recording& r, int index, int thread);
  // Waits for the recording handed over and lets go of it.
  void FinishDrawing();
  void Retire(Recording& r);
  void Hold(IDirectDrawSurface7* surface, bool written);

  std::shared_ptr<DisplayState> display_;
  const int workers_;
  std::mutex mutex_;
  std::unique_ptr<RenderPool> pool_;
  std::unique_ptr<Recording> recording_;  // being recorded
  std::unique_ptr<Recording> drawing_;    // handed to the workers, or empty
  bool handedOver_ = false;
  std::vector<std::vector<std::uint32_t>> scratch_;  // one per thread
  std::vector<std::vector<std::uint32_t>> picked_;   // one per thread: a quarter's primitives
};

}  // namespace tarn::platform::video
