/*
 * Installs the process-wide services a run chooses (window system, clock, audio output and frame
 * keeping), and EndServices puts each back to its default. The stepped clock is one static object;
 * GetSteppedClock returns it only between an install that asked for it and EndServices.
 */
#include "platform/Services.h"

#include <memory>

#include "platform/audio/AudioMixer.h"
#include "platform/video/VideoSystem.h"
#include "platform/window/SdlWindowSystem.h"
#include "platform/window/WindowSystem.h"

namespace tarn::platform {
namespace {

CManualClock g_SteppedClock;
bool g_Stepped = false;

}  // namespace

bool InstallServices(const ServiceChoice& choice) {
  std::unique_ptr<CWindowSystem> windows;
  if (choice.window) {
    windows = CSdlWindowSystem::Create();
    // When SDL cannot create the window system, nothing has been installed yet and the earlier
    // services stay as they were.
    if (!windows) return false;
  } else {
    windows = std::make_unique<CWindowSystem>();
  }
  SetWindowSystem(std::move(windows));
  g_Stepped = choice.steppedClock;
  SetProcessClock(g_Stepped ? &g_SteppedClock : nullptr);
  audio::SetDeviceOutputWanted(choice.audioDevice);
  video::KeepPresentedFrames(choice.keepFrames);
  return true;
}

CManualClock* GetSteppedClock() { return g_Stepped ? &g_SteppedClock : nullptr; }

void EndServices() {
  SetWindowSystem(nullptr);
  CSdlWindowSystem::EndProcess();
  g_Stepped = false;
  SetProcessClock(nullptr);
  audio::SetDeviceOutputWanted(true);
  video::KeepPresentedFrames(false);
}

}  // namespace tarn::platform
