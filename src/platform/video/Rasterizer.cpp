#include "platform/video/Rasterizer.h"

#include <algorithm>

#include "platform/video/DisplayState.h"
#include "platform/video/IDirectDrawSurface7.h"
#include "platform/video/Prefetch.h"
#include "platform/video/Presenter.h"
#include "platform/video/Recording.h"
#include "platform/video/RecordingHash.h"
#include "platform/video/RenderPool.h"

namespace tarn::platform::video {
namespace {

using namespace raster;

// A job takes some ten microseconds, about what waking a worker costs: one is woken for
// every four jobs, so that a few changed tiles are drawn by the calling thread alone.
constexpr int kJobsPerHelper = 4;
// Primitives measured and hashed in one job: about as long as drawing a tile.
constexpr std::size_t kMeasureRun = 512;
// Recordings of up to this many primitives are binned by the calling thread alone, in about
// half a millisecond, while the workers sleep: shared out, the binning waits for the workers
// to wake and has each of them read every primitive's box, and ends up slower.
constexpr std::size_t kBinAlone = 32 * kMeasureRun;
// Workers already woken for the recording (see RenderPool::Prepare) share the binning of
// a recording of more primitives than this: they would only wait for it otherwise.
constexpr std::size_t kBinAloneWoken = 2 * kMeasureRun;
// A recorded primitive's line is asked for to own this many primitives ahead.
constexpr std::size_t kPrimitivesAhead = 64;

// A tile's rows lie a pitch apart, each in a page of its own, where the processor's own
// prefetching does not follow them: a job asks for all its pixels at once, into the
// outer caches, rather than waiting for them row by row.
void AskForPixels(const IDirectDrawSurface7& target, const PixelBox& box) {
  const int bytes = BytesPerPixel(target.Format());
  for (int y = box.top; y <= box.bottom; ++y) {
    const std::uint8_t* row = target.Row(static_cast<DWORD>(y));
    for (int x = box.left * bytes; x <= box.right * bytes; x += 64) __builtin_prefetch(row + x, 0, 1);
  }
}

}  // namespace

Rasterizer::Rasterizer(std::shared_ptr<DisplayState> display, int workers)
    : display_(std::move(display)),
      recorded_(display_ != nullptr),
      workers_(recorded_ ? workers : 0),
      recording_(std::make_unique<Recording>()),
      scratch_(1) {
  if (recorded_) AddDrawer(*display_, this);
}

Rasterizer::~Rasterizer() {
  if (recorded_) RemoveDrawer(*display_, this);
  Stop();
}

bool Rasterizer::ParseLayout(DWORD fvf, Layout& layout) {
  layout = Layout{};
  int offset;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: offset = 12; break;
    case D3DFVF_XYZRHW: offset = 16; break;
    case 0x6: offset = 16; break;  // position with 1 to 5 blend weights
    case 0x8: offset = 20; break;
    case 0xA: offset = 24; break;
    case 0xC: offset = 28; break;
    case 0xE: offset = 32; break;
    default: return false;
  }
  if ((fvf & D3DFVF_NORMAL) != 0) offset += 12;
  if ((fvf & 0x20) != 0) offset += 4;  // point size
  if ((fvf & D3DFVF_DIFFUSE) != 0) {
    layout.diffuse = offset;
    offset += 4;
  }
  if ((fvf & D3DFVF_SPECULAR) != 0) {
    layout.specular = offset;
    offset += 4;
  }
  layout.texCount = static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  if (layout.texCount > 8) return false;
  for (int i = 0; i < layout.texCount; ++i) {
    static constexpr int kFloats[4] = {2, 3, 4, 1};
    layout.tex[i] = offset;
    offset += 4 * kFloats[(fvf >> (16 + 2 * i)) & 3];
  }
  layout.stride = offset;
  return true;
}

HRESULT Rasterizer::Draw(IDirectDrawSurface7& target, const State& state, DWORD type, DWORD fvf, const void* data,
                         DWORD count) {
  Layout layout;
  if (type < D3DPT_POINTLIST || type > D3DPT_TRIANGLEFAN || !ParseLayout(fvf, layout) ||
      (data == nullptr && count != 0)) {
    return DDERR_INVALIDPARAMS;
  }
  // Textures that recorded calls draw into get their pixels before they are read.
  if (recorded_) {
    for (DWORD i = 0; i < kTextureStageCount; ++i) {
      if (state.textures[i] == nullptr) continue;
      ForEachLevel(state.textures[i], state.stageStates[i][D3DTSS_MIPFILTER], [this](IDirectDrawSurface7* level) {
        if (level->PendingWrites()) FlushDrawing(*display_);
      });
    }
  }
  std::lock_guard<std::mutex> lock(mutex_);
  // A call that reads its own target is drawn at once, in order: tiles drawn side by
  // side would read each other's pixels.
  const bool now = !recorded_ || count >= kMostPrimitives || ReadsTarget(state, target);
  if (now || recording_->target != &target || recording_->calls.size() == kMostCalls ||
      recording_->primitives.size() + count >= kMostPrimitives) {
    FlushLocked();
  }
  Recording& r = *recording_;
  if (r.target == nullptr) r.Start(target);
  const auto first = static_cast<std::uint32_t>(r.vertices.size());
  DecodeVertices(layout, state, data, count, r.vertices);
  const auto call = static_cast<std::uint32_t>(r.calls.size());
  r.calls.push_back({MakePipeline(target, state, r.views), 0, 0});
  Call& recorded = r.calls.back();
  const int stages = std::max(recorded.pipeline.stages, 1);
  bool ok;
  if (now) {
    recorded.pipeline.views = r.views.data();
    const PixelBox whole{0, 0, recorded.pipeline.width - 1, recorded.pipeline.height - 1};
    ok = ForEachPrimitive(type, r.vertices, first, count, stages, call, [&](Primitive primitive) {
      DrawPrimitive(recorded, primitive, r.vertices, r.rects, whole, scratch_[0]);
    });
    FlushLocked();
    target.Touch();
  } else {
    recorded.hash = HashPipeline(recorded.pipeline);
    // The workers read the primitives of the last recording: their lines are asked for to
    // own ahead of the writes, as the vertices' are (a call has no more primitives than
    // vertices).
    std::vector<Primitive>& list = r.primitives;
    if (list.capacity() < list.size() + count) {
      list.reserve(std::max<std::size_t>(list.size() + count, 2 * list.capacity()));
    }
    ok = ForEachPrimitive(type, r.vertices, first, count, stages, call, [&list](Primitive primitive) {
      const std::size_t ahead = list.size() + kPrimitivesAhead;
      if (ahead < list.capacity()) PrefetchToWrite(list.data() + ahead);
      list.push_back(primitive);
    });
    HoldSurfaces(target, recorded.pipeline,
                 [this](IDirectDrawSurface7* surface, bool written) { Hold(surface, written); });
  }
  return ok ? D3D_OK : DDERR_INVALIDPARAMS;
}

void Rasterizer::Clear(IDirectDrawSurface7& target, DWORD count, const D3DRECT* rects, DWORD color) {
  const D3DRECT whole{0, 0, static_cast<std::int32_t>(target.Width()), static_cast<std::int32_t>(target.Height())};
  if (rects == nullptr || count == 0) {
    rects = &whole;
    count = 1;
  }
  std::lock_guard<std::mutex> lock(mutex_);
  if (!recorded_ || recording_->target != &target || recording_->calls.size() == kMostCalls ||
      recording_->primitives.size() + count >= kMostPrimitives) {
    FlushLocked();
  }
  Recording& r = *recording_;
  if (r.target == nullptr) r.Start(target);
  const auto call = static_cast<std::uint32_t>(r.calls.size());
  Call clear{};
  clear.pipeline.target = &target;
  clear.colour = color;
  clear.hash = Mix(Mix(0, static_cast<std::uint64_t>(target.Format())), color);
  r.calls.push_back(clear);
  const PixelBox box{0, 0, whole.x2 - 1, whole.y2 - 1};
  for (DWORD i = 0; i < count; ++i) {
    const Primitive primitive{Primitive::ClearRect, call, static_cast<std::uint32_t>(r.rects.size()), 0, 0};
    r.rects.push_back(rects[i]);
    if (recorded_) {
      r.primitives.push_back(primitive);
    } else {
      DrawPrimitive(r.calls.back(), primitive, r.vertices, r.rects, box, scratch_[0]);
    }
  }
  if (recorded_) {
    Hold(&target, true);
  } else {
    FlushLocked();
    target.Touch();
  }
}

void Rasterizer::Hold(IDirectDrawSurface7* surface, bool written) {
  for (const Recording::Held& h : recording_->held) {
    if (h.surface == surface && h.written == written) return;
  }
  surface->AddRef();
  surface->AddPending(written);
  recording_->held.push_back({surface, written});
}

void Rasterizer::Flush() {
  std::lock_guard<std::mutex> lock(mutex_);
  FlushLocked();
}

void Rasterizer::Stop() {
  std::lock_guard<std::mutex> lock(mutex_);
  FlushLocked();
  pool_.reset();
}

void Rasterizer::FlushLocked() {
  Recording& r = *recording_;
  if (!r.primitives.empty()) DrawRecording(r);
  Retire(r);
}

void Rasterizer::DrawRecording(Recording& r) {
  IDirectDrawSurface7::DrawnTiles& drawn = r.target->Drawn();
  // Workers that helped with the last recording will most likely help with this one too:
  // they wake while it is binned.
  const bool woken = drewWithHelpers_;
  if (woken) Pool().Prepare();
  drewWithHelpers_ = false;
  BinPrimitives(r, drawn, woken);
  r.ChooseTiles(drawn, RedrawsUnchangedFrames());
  std::size_t busy = 0;
  for (const std::vector<std::uint32_t>& bin : r.bins) busy += !bin.empty();
  CountTiles(r.chosen.size(), busy - r.chosen.size());
  drawn.hashes.swap(r.after);
  if (r.chosen.empty()) {
    if (pool_ != nullptr) pool_->CallOff();
    return;
  }
  for (Call& call : r.calls) call.pipeline.views = r.views.data();
  if (workers_ == 0 && 2 * r.chosen.size() >= busy) {
    // Most tiles change: drawn call by call over the whole target, each primitive set up
    // once rather than once per tile. A tile that needs no drawing gets its pixels again.
    const PixelBox whole{0, 0, r.width - 1, r.height - 1};
    for (std::size_t i = 0; i < r.primitives.size(); ++i) {
      if (r.boxes[i].left > r.boxes[i].right) continue;
      const Primitive primitive = r.primitives[i];
      DrawPrimitive(r.calls[primitive.call], primitive, r.vertices, r.rects, whole, scratch_[0]);
    }
  } else {
    DrawTiles(r);
  }
  r.target->Touch();
  drawn.changes = r.target->Changes();
}

void Rasterizer::BinPrimitives(Recording& r, const IDirectDrawSurface7::DrawnTiles& drawn, bool woken) {
  const std::size_t count = r.primitives.size();
  // Every one of them is written before it is read: they only grow, rather than being
  // cleared at each recording's end and filled with zeros at the next one's.
  if (r.boxes.size() < count) {
    r.boxes.resize(count);
    r.hashes.resize(count);
  }
  r.after.assign(r.bins.size(), 0);
  if (workers_ == 0 || count <= (woken ? kBinAloneWoken : kBinAlone)) {
    r.Measure(0, count);
    r.BinRows(0, r.rows - 1, drawn);
    return;
  }
  const int runs = static_cast<int>((count + kMeasureRun - 1) / kMeasureRun);
  // The workers look out for the binning after the measuring, and for the drawing after
  // that, rather than falling asleep in between and having to be woken again.
  Pool().Run(
      runs, runs / kJobsPerHelper,
      [&r, count](int index, int) {
        const auto begin = static_cast<std::size_t>(index) * kMeasureRun;
        r.Measure(begin, std::min(begin + kMeasureRun, count));
      },
      true);
  // Each thread bins every primitive into its own rows of tiles.
  const int parts = std::min(r.rows, pool_->Threads());
  pool_->Run(
      parts, parts - 1,
      [&r, &drawn, parts](int index, int) {
        r.BinRows(r.rows * index / parts, r.rows * (index + 1) / parts - 1, drawn);
      },
      true);
}

RenderPool& Rasterizer::Pool() {
  if (pool_ == nullptr) {
    pool_ = std::make_unique<RenderPool>(workers_);
    scratch_.resize(static_cast<std::size_t>(pool_->Threads()));
    picked_.resize(static_cast<std::size_t>(pool_->Threads()));
  }
  return *pool_;
}

void Rasterizer::DrawTiles(Recording& r) {
  r.PlanJobs(Pool());
  const int count = static_cast<int>(r.jobs.size());
  drewWithHelpers_ = count / kJobsPerHelper > 0;
  pool_->Run(count, count / kJobsPerHelper, [&r, this](int index, int thread) { DrawJob(r, index, thread); });
}

void Rasterizer::DrawJob(Recording& r, int index, int thread) {
  const Recording::Job job = r.jobs[static_cast<std::size_t>(index)];
  const PixelBox clip = r.JobBox(job);
  const std::vector<std::uint32_t>* entries = &r.bins[static_cast<std::size_t>(job.tile)];
  std::size_t start = r.starts[static_cast<std::size_t>(job.tile)];
  if (job.bands < kBandBits) {
    // The bands' own primitives.
    const std::uint32_t bands = ((1u << job.bands) - 1) << job.part;
    std::vector<std::uint32_t>& picked = picked_[static_cast<std::size_t>(thread)];
    picked.clear();
    for (auto entry = entries->begin() + static_cast<std::ptrdiff_t>(start); entry != entries->end(); ++entry) {
      if ((*entry & bands) != 0) picked.push_back(*entry);
    }
    entries = &picked;
    start = 0;
  }
  const std::vector<std::uint32_t>& bin = *entries;
  std::vector<std::uint32_t>& scratch = scratch_[static_cast<std::size_t>(thread)];
  AskForPixels(*r.target, clip);
  // The primitives and their vertices were written on the recording thread. Loaded here
  // one after the other, with nothing between the loads, their cache lines come over side
  // by side, where drawing would wait for each line in turn; prefetching them a few
  // primitives ahead was measured to bring them no sooner.
  std::uint32_t loaded = 0;
  for (std::size_t k = start; k < bin.size(); ++k) {
    loaded |= LoadVertices(r.primitives[bin[k] >> kBandBits], r.vertices);
  }
  asm volatile("" : : "r"(loaded));
  for (std::size_t k = start; k < bin.size(); ++k) {
    const Primitive primitive = r.primitives[bin[k] >> kBandBits];
    DrawPrimitive(r.calls[primitive.call], primitive, r.vertices, r.rects, clip, scratch);
  }
}

void Rasterizer::Retire(Recording& r) {
  for (std::vector<std::uint32_t>& bin : r.bins) bin.clear();
  for (const Recording::Held& h : r.held) {
    h.surface->DropPending(h.written);
    h.surface->Release();
  }
  r.held.clear();
  r.calls.clear();
  r.primitives.clear();
  r.rects.clear();
  r.target = nullptr;
  r.vertices.clear();
  r.views.clear();
}

void AddDrawer(DisplayState& display, Rasterizer* rasterizer) {
  std::lock_guard<std::mutex> lock(display.drawersMutex);
  display.drawers.push_back(rasterizer);
}

void RemoveDrawer(DisplayState& display, Rasterizer* rasterizer) {
  std::lock_guard<std::mutex> lock(display.drawersMutex);
  display.drawers.erase(std::remove(display.drawers.begin(), display.drawers.end(), rasterizer), display.drawers.end());
}

void FlushDrawing(DisplayState& display) {
  std::lock_guard<std::mutex> lock(display.drawersMutex);
  for (Rasterizer* rasterizer : display.drawers) rasterizer->Flush();
}

}  // namespace tarn::platform::video
