#pragma once
// What a display object shares with the surfaces and devices it made. Surfaces keep it
// alive after the display object is gone, so they can still answer that they are lost.
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/video/Presenter.h"
#include "platform/video/VideoTypes.h"

namespace tarn::platform::video {

class Rasterizer;

struct DisplayState {
  std::mutex mutex;
  HWND window = nullptr;
  bool exclusive = false;
  DWORD modeWidth = 0;
  DWORD modeHeight = 0;
  DWORD modeBits = 32;
  std::unique_ptr<Presenter> presenter;   // made with the window, or on the first presentation
  std::atomic<HRESULT> lostCode{DD_OK};   // a simulated loss
  std::atomic<bool> released{false};      // the display object is gone
  std::mutex drawersMutex;
  std::vector<Rasterizer*> drawers;        // rasterisers that record calls on the surfaces

  // The presenter, made when first asked for.
  Presenter& GetPresenter() {
    if (presenter == nullptr) presenter = std::make_unique<Presenter>();
    return *presenter;
  }
  HRESULT LostState() const {
    const HRESULT code = lostCode.load();
    if (FAILED(code)) return code;
    return released.load() ? DDERR_SURFACELOST : DD_OK;
  }
};

// The rasterisers that may hold recorded calls on the display's surfaces; FlushDrawing
// draws what they recorded (before an operation that needs the pixels).
void AddDrawer(DisplayState& display, Rasterizer* rasterizer);
void RemoveDrawer(DisplayState& display, Rasterizer* rasterizer);
void FlushDrawing(DisplayState& display);

// The extra row bytes of new surfaces (SetPitchPadding).
DWORD PitchPadding();

// Registers a new display state so that SimulateDeviceLoss reaches it.
void RegisterDisplay(const std::shared_ptr<DisplayState>& display);

}  // namespace tarn::platform::video
