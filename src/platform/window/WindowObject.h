#pragma once
// The record behind an HWND, shared by the window systems.
#include <cstdint>

#include "platform/window/WindowSystem.h"

namespace tarn::platform {

struct WindowObject {
  WindowState state;
  WNDPROC procedure = nullptr;
  // The SDL window and its id; null and 0 when headless.
  void* native = nullptr;
  std::uint32_t nativeId = 0;
};

}  // namespace tarn::platform
