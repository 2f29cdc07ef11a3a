#pragma once
// A resource manager whose surfaces get device surfaces from a headless renderer, registered
// as the application's, for tests of what loads through it.
#include <memory>
#include <string>

#include "app/ResourceManager.h"
#include "graphics/GraphicsHost.h"
#include "graphics/Renderer.h"
#include "graphics/Surface.h"

namespace tarn::core::test {

class HeadlessResources : public graphics::IGraphicsHost {
 public:
  HeadlessResources() {
    manager = std::make_unique<CResourceManager>();
    graphics::SetGraphicsHost(this);
    renderer = std::make_unique<graphics::CRenderer>(*this);
    renderer->InitWindow(false, true, 64, 64);
    manager->SetRenderer(renderer.get());
  }
  ~HeadlessResources() override {
    manager->SetRenderer(nullptr);
    renderer.reset();
    graphics::SetGraphicsHost(nullptr);
    manager.reset();
  }

  graphics::HWND GetMainWindow() const override { return nullptr; }
  bool GetClientSize(int& w, int& h) const override {
    w = h = 64;
    return true;
  }
  void GetClientOrigin(int& x, int& y) const override { x = y = 0; }
  int GetDebugLevel() const override { return 0; }
  bool IsShuttingDown() const override { return false; }
  void ShowMessageBox(const std::wstring&, const std::wstring&) override {}
  void InvalidateSurfaces() override { manager->InvalidateSurfaces(); }
  void RestoreLostSurfaces() override { manager->RestoreLostSurfaces(); }
  void RestoreSurface(graphics::CSurface& surface) override { manager->RestoreSurface(surface); }

  std::unique_ptr<CResourceManager> manager;
  std::unique_ptr<graphics::CRenderer> renderer;
};

}  // namespace tarn::core::test
