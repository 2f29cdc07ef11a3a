#pragma once
// A 1024x768 headless window host for benchmarks whose renderer gets its surfaces from a
// resource manager.
#include "core/ResourceManager.h"
#include "graphics/GraphicsHost.h"
#include "graphics/Surface.h"

namespace tarn::bench {

class HeadlessHost : public graphics::IGraphicsHost {
 public:
  core::CResourceManager* manager = nullptr;
  graphics::HWND GetMainWindow() const override { return nullptr; }
  bool GetClientSize(int& w, int& h) const override {
    w = 1024;
    h = 768;
    return true;
  }
  void GetClientOrigin(int& x, int& y) const override { x = y = 0; }
  int GetDebugLevel() const override { return 0; }
  bool IsShuttingDown() const override { return false; }
  void ShowMessageBox(const std::wstring&, const std::wstring&) override {}
  void InvalidateSurfaces() override { manager->InvalidateSurfaces(); }
  void RestoreLostSurfaces() override { manager->RestoreLostSurfaces(); }
  void RestoreSurface(graphics::CSurface& s) override { manager->RestoreSurface(s); }
};

}  // namespace tarn::bench
