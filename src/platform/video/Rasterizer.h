#pragma once
// Turns primitives into pixels for the software 3-D device: vertex decoding, clipping
// to the target in floating point, fixed-point set-up with the top-left fill rule,
// span filling with texture sampling, stage combining and blending.
//
// On a display, draw calls are recorded with the state they were issued under and binned
// to tiles of the target; at the end of a scene, or sooner when an operation needs the
// pixels of a surface they read or write, the tiles are drawn, each applying its
// primitives in the order they were submitted, so the pixels are those of drawing the
// calls one by one. The calling thread draws tiles, with workers when the tiles are
// enough to share. A tile whose primitives would give it the pixels it already holds is
// not drawn again (see IDirectDrawSurface7::DrawnTiles). Recorded calls hold a reference
// to every surface they read or write; an operation on such a surface that needs its
// pixels flushes first.
//
// A call whose stages take the texture times the diffuse in some form is drawn by the
// span loops of its texture filter, colour and blend (SpanFill.h); any other through the
// generic stage combiner, pixel by pixel. Both give every call the same pixels:
// raster::ForceGenericCombiner (StagePipeline.h) sends every call through the combiner,
// for tests that compare the two.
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

  // With a display, calls are recorded and the display's surfaces can ask this rasteriser
  // to flush; without one (test doubles) every call draws at once. workers 0: the calling
  // thread draws alone.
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
  // The boxes, hashes and bins of a recording's primitives, on the calling thread, helped
  // by the workers for a large recording, or for a smaller one when they are `woken` for it.
  void BinPrimitives(Recording& r, const IDirectDrawSurface7::DrawnTiles& drawn, bool woken);
  // The workers, started when first needed.
  RenderPool& Pool();
  // Draws the tiles of a recording that its calls change.
  void DrawRecording(Recording& r);
  // Draws the chosen tiles, on the calling thread and workers.
  void DrawTiles(Recording& r);
  // Draws job `index` of a recording, on pool thread `thread`.
  void DrawJob(Recording& r, int index, int thread);
  void Retire(Recording& r);
  void Hold(IDirectDrawSurface7* surface, bool written);

  std::shared_ptr<DisplayState> display_;
  const bool recorded_;
  const int workers_;
  std::mutex mutex_;
  std::unique_ptr<RenderPool> pool_;
  std::unique_ptr<Recording> recording_;
  std::vector<std::vector<std::uint32_t>> scratch_;  // one per thread
  std::vector<std::vector<std::uint32_t>> picked_;   // one per thread: a band's primitives
  bool drewWithHelpers_ = false;  // whether workers helped to draw the last recording
};

}  // namespace tarn::platform::video
