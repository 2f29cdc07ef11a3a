// A box drawn from the nine cells of a picture (RenderTextureBox) into 1000 x 750 on the
// headless device, against one plain fill of the same area: a 3 x 3 picture (cells of one
// texel, stretched) and a 6 x 6 picture (cells of two texels, drawn from textures holding
// them repeated). Each figure includes the device's drawing of the pixels.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "HeadlessHost.h"
#include "app/ResourceManager.h"
#include "graphics/GraphicsHost.h"
#include "graphics/Renderer.h"
#include "graphics/Surface.h"
#include "graphics/Texture.h"

namespace {

using namespace tarn;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 40;
const misc::Rect<float> kDestination(12, 9, 1000, 750);

graphics::CTexture Picture(core::CResourceManager& manager, int side) {
  graphics::CSurface* surface =
      manager.CreateSurface(side, side, graphics::CSurface::PF_A8R8G8B8, false);
  surface->CreateBuffer();
  for (int i = 0; i < side * side; ++i) surface->GetBuffer()[i] = 0xFF203040u + 0x0F0B07u * i;
  surface->CommitBits();
  surface->DropBuffer();
  return graphics::CTexture(surface);
}

// Waits until the device has drawn everything handed to it into the back buffer (it may draw
// on worker threads after the calls return), as the scene's end does.
void FinishDrawing(graphics::CRenderer& renderer) {
  graphics::DDSURFACEDESC2 desc;
  graphics::IDirectDrawSurface7* back = renderer.GetBackBuffer();
  using namespace platform::video;
  if (SUCCEEDED(back->Lock(nullptr, &desc, DDLOCK_WAIT | DDLOCK_READONLY, nullptr))) {
    back->Unlock(nullptr);
  }
}

// The least milliseconds of one frame that draws with `draw`, hands the batch to the device
// and waits for the pixels.
template <class Draw>
double BestFrame(graphics::CRenderer& renderer, Draw draw) {
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    renderer.BeginScene();
    FinishDrawing(renderer);  // the clear at the scene's start is not part of the figure
    const auto start = Clock::now();
    draw();
    renderer.FlushBatch();
    FinishDrawing(renderer);
    best = std::min(best, std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    renderer.EndScene();
  }
  return best;
}

}  // namespace

int main() {
  bench::HeadlessRenderer video;
  if (!video.Start()) return 1;
  core::CResourceManager& manager = video.manager;
  graphics::CRenderer& renderer = video.renderer;
  const graphics::CTexture three = Picture(manager, 3);
  const graphics::CTexture six = Picture(manager, 6);
  const graphics::Color white;

  const double fill = BestFrame(renderer, [&] {
    renderer.RenderTexture(&three, kDestination, misc::Rect<int>(1, 1, 1, 1), white);
  });
  const double box3 = BestFrame(renderer, [&] {
    renderer.RenderTextureBox(&three, kDestination, misc::Rect<int>(0, 0, 3, 3), white);
  });
  const double box6 = BestFrame(renderer, [&] {
    renderer.RenderTextureBox(&six, kDestination, misc::Rect<int>(0, 0, 6, 6), white);
  });

  std::printf("figure texture_box_3x3_into_1000x750 %.3f ms\n", box3);
  std::printf("figure texture_box_6x6_into_1000x750 %.3f ms\n", box6);
  std::printf("figure single_fill_1000x750 %.3f ms\n", fill);
  std::printf("ratio texture_box_3x3_vs_single_fill %.2f\n", box3 / fill);
  std::printf("ratio texture_box_6x6_vs_single_fill %.2f\n", box6 / fill);
  return 0;
}
