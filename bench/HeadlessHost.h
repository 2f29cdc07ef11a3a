#pragma once
// A 1024x768 headless window host for benchmarks whose renderer gets its surfaces from a
// resource manager, and the renderer drawn with in it.
#include <cstdio>

#include "app/ResourceManager.h"
#include "graphics/GraphicsHost.h"
#include "graphics/Renderer.h"
#include "graphics/Surface.h"
#include "platform/video/VideoSystem.h"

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

// The host, its resource manager and a 1024x768 renderer on the headless device; the host is
// the graphics host while this lives.
class HeadlessRenderer {
 public:
  ~HeadlessRenderer() {
    manager.SetRenderer(nullptr);
    graphics::SetGraphicsHost(nullptr);
  }
  // Makes the device; false, with a line on standard error, when there is none. The
  // benchmarks time drawing, so a frame equal to the last is drawn again all the same.
  bool Start() {
    platform::video::RedrawUnchangedFrames(true);
    if (!renderer.InitWindow(false, true, 1024, 768)) {
      std::fprintf(stderr, "no headless device\n");
      return false;
    }
    renderer.SetSourceResolution(1024, 768);
    manager.SetRenderer(&renderer);
    return true;
  }

  HeadlessHost host;
  core::CResourceManager manager;

 private:
  bool Publish() {
    host.manager = &manager;
    graphics::SetGraphicsHost(&host);
    return true;
  }
  bool m_Published = Publish();  // before the renderer is made

 public:
  graphics::CRenderer renderer{host};
};

}  // namespace tarn::bench
