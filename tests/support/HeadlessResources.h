#pragma once
// A resource manager whose surfaces get device surfaces from a headless renderer, registered
// as the application's, for tests of what loads through it.
#include <memory>
#include <string>

#include "app/ResourceManager.h"
#include "graphics/Renderer.h"
#include "support/ResourceHost.h"

namespace tarn::core::test {

class HeadlessResources : public ResourceHost {
 public:
  HeadlessResources() : ResourceHost(64, 64) {
    owned = std::make_unique<CResourceManager>();
    manager = owned.get();
    graphics::SetGraphicsHost(this);
    renderer = std::make_unique<graphics::CRenderer>(*this);
    renderer->InitWindow(false, true, 64, 64);
    manager->SetRenderer(renderer.get());
  }
  ~HeadlessResources() override {
    manager->SetRenderer(nullptr);
    renderer.reset();
    graphics::SetGraphicsHost(nullptr);
    owned.reset();
  }

  // A fresh resource manager in place of the one there, on the same renderer.
  void Renew() {
    manager->SetRenderer(nullptr);
    owned = std::make_unique<CResourceManager>();
    manager = owned.get();
    manager->SetRenderer(renderer.get());
  }

  std::unique_ptr<CResourceManager> owned;
  std::unique_ptr<graphics::CRenderer> renderer;
};

}  // namespace tarn::core::test
