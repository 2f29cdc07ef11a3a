// The cost of one pass of the empty main loop (frame step and render step) headless with the
// frame pacer off, and how closely the pacer keeps 60 frames per second over 600 frames.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Application.h"
#include "app/StandaloneApplication.h"
#include "core/FpsLimiter.h"
#include "graphics/Renderer.h"

using namespace tarn;
using Clock = std::chrono::steady_clock;

namespace {

// Gives fractional milliseconds, so a per-frame cost well under one millisecond still shows after
// dividing by the frame count.
double Milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

void MeasureEmptyLoop() {
  // The integration is passed to the application by address, so it must outlive it; both live
  // until the end of this function, after Deinit.
  core::CStandaloneApplication integration(false, false);
  auto application = std::make_unique<core::CApplication>();
  application->SetSystemIntegration(&integration);
  if (!application->Init()) {
    std::printf("the application did not start\n");
    return;
  }
  application->GetRenderer()->SetSourceResolution(1024, 768);
  // The screen mode asks for the same 1024x768 that was just set as the source resolution.
  if (!application->ChangeScreenMode(false, true, 1024, 768)) {
    std::printf("the screen mode could not be set\n");
    return;
  }
  // Zero turns the pacer off, so frames run back to back and the timed loop measures work alone,
  // not waiting.
  application->LimitFPS(0);
  constexpr int kWarmUp = 20;
  constexpr int kFrames = 500;
  // These warm-up frames are left out of the timing, so what the first frames set up does not
  // weigh on the mean.
  for (int i = 0; i < kWarmUp; ++i) {
    application->ProcessFrame();
    application->RenderFrame();
  }
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < kFrames; ++i) {
    application->ProcessFrame();
    application->RenderFrame();
  }
  // The mean of all timed frames; for example, 250 ms over 500 frames prints 0.5000 ms.
  const double perFrame = Milliseconds(Clock::now() - start) / kFrames;
  std::printf("empty main loop, 1024x768 headless: %.4f ms per frame\n", perFrame);
  std::printf("figure app_empty_frame %.4f ms\n", perFrame);
  application->Deinit();
}

void MeasurePacer() {
  constexpr int kFrames = 600;
  core::CFpsLimiter& pacer = core::CFpsLimiter::Instance();
  pacer.SetFps(60);
  const double period = pacer.GetPeriod();
  // This untimed wait lines the start up with a pacer tick, so the first measured interval is one
  // period and not the time since SetFps.
  pacer.WaitFrame();
  Clock::time_point last = Clock::now();
  double total = 0.0;
  double worst = 0.0;
  double sumOfIntervals = 0.0;
  for (int i = 0; i < kFrames; ++i) {
    pacer.WaitFrame();
    const Clock::time_point now = Clock::now();
    const double interval = Milliseconds(now - last);
    last = now;
    sumOfIntervals += interval;
    // Early and late frames count alike; for example, an interval of 17.2 ms against a period of
    // 16.67 ms adds 0.53 ms.
    const double deviation = std::abs(interval - period);
    total += deviation;
    worst = std::max(worst, deviation);
  }
  pacer.Stop();
  std::printf("pacer at 60/s (period %.0f ms) over %d frames: mean interval %.3f ms, mean deviation %.3f ms, "
              "worst %.3f ms\n",
              period, kFrames, sumOfIntervals / kFrames, total / kFrames, worst);
  std::printf("figure pacer_mean_deviation %.4f ms\n", total / kFrames);
  std::printf("figure pacer_worst_deviation %.4f ms\n", worst);
}

}  // namespace

int main() {
  namespace fs = std::filesystem;
  // The process id in the name keeps runs made at the same time out of each other's folders.
  const fs::path folder = fs::temp_directory_path() / ("tarn-bench-app-" + std::to_string(getpid()));
  fs::create_directories(folder / "runtime");
  // The runtime and data folders point inside the temporary folder so the application writes
  // nothing elsewhere, and the dummy audio driver needs no sound device.
  setenv("XDG_RUNTIME_DIR", (folder / "runtime").c_str(), 1);
  setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  fs::current_path(folder);
  MeasureEmptyLoop();
  MeasurePacer();
  // Leaves the folder before removing it, since the current directory lies inside it.
  fs::current_path("/");
  fs::remove_all(folder);
  return 0;
}
