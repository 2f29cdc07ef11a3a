#pragma once
// A 1024x768 headless renderer for benchmarks that gets its surfaces from a resource manager.
#include <cstdio>

#include "app/ResourceManager.h"
#include "graphics/Renderer.h"
#include "platform/video/VideoSystem.h"
#include "support/ResourceHost.h"

namespace tarn::bench {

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

  core::test::ResourceHost host{1024, 768};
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
