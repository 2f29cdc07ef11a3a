#pragma once
// A graphics host with a fixed client size that records what the renderer asks of it, the
// textures that pictures find by id, and a texture made of parts of surfaces that the test owns.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/AnimatedTexture.h"
#include "graphics/GraphicsHost.h"
#include "graphics/Surface.h"
#include "graphics/TextureParts.h"

namespace tarn::graphics::test {

class FakeHost : public IGraphicsHost {
 public:
  int width = 1024;
  int height = 768;
  int debugLevel = 0;
  std::atomic<bool> shuttingDown{false};
  std::vector<std::wstring> messages;
  int invalidated = 0;
  int restored = 0;

  HWND GetMainWindow() const override { return nullptr; }
  bool GetClientSize(int& w, int& h) const override {
    w = width;
    h = height;
    return true;
  }
  void GetClientOrigin(int& x, int& y) const override { x = y = 0; }
  int GetDebugLevel() const override { return debugLevel; }
  bool IsShuttingDown() const override { return shuttingDown; }
  void ShowMessageBox(const std::wstring& caption, const std::wstring& text) override {
    messages.push_back(caption + L": " + text);
  }
  void InvalidateSurfaces() override { ++invalidated; }
  void RestoreLostSurfaces() override { ++restored; }
  // Re-creates a load-on-demand surface through this function when set.
  std::function<void(CSurface&)> restoreSurface;
  void RestoreSurface(CSurface& surface) override {
    if (restoreSurface) {
      restoreSurface(surface);
    }
  }
};

// The resource source while it lives: textures by id, and no surfaces.
class FakeResources : public IResourceSource {
 public:
  FakeResources() { SetResourceSource(this); }
  ~FakeResources() override { UnsetResourceSource(this); }
  FakeResources(const FakeResources&) = delete;
  FakeResources& operator=(const FakeResources&) = delete;

  void AddTexture(const std::wstring& id, CAnimatedTexture texture) { textures[id] = std::move(texture); }
  CAnimatedTexture* GetTexture(const std::wstring& id) override {
    auto found = textures.find(id);
    return found == textures.end() ? nullptr : &found->second;
  }
  CSurface* CreateSurface(int, int, int, bool) override { return nullptr; }

  std::map<std::wstring, CAnimatedTexture> textures;
};

class FakeTexture : public ITextureParts {
 public:
  std::vector<TexturePart> parts;
  misc::Rect<int> rect;

  int GetPartCount() const override { return static_cast<int>(parts.size()); }
  const TexturePart* GetPart(int index) const override {
    return index >= 0 && index < GetPartCount() ? &parts[static_cast<size_t>(index)] : nullptr;
  }
  misc::Rect<int> GetRect() const override { return rect; }

  // Adds a part showing (sx, sy, w, h) of the surface at (dx, dy) of the picture.
  void AddPart(CSurface* surface, int sx, int sy, int w, int h, int dx, int dy) {
    TexturePart part;
    part.sourceX = sx;
    part.sourceY = sy;
    part.width = w;
    part.height = h;
    part.destination = misc::Vector<int>(dx, dy);
    const float sw = static_cast<float>(surface->GetWidth());
    const float sh = static_cast<float>(surface->GetHeight());
    part.uLeft = static_cast<float>(sx) / sw;
    part.vTop = static_cast<float>(sy) / sh;
    part.uRight = static_cast<float>(sx + w) / sw;
    part.vBottom = static_cast<float>(sy + h) / sh;
    part.surface = surface;
    parts.push_back(part);
    rect = misc::Rect<int>(0, 0, std::max(rect.Width, dx + w), std::max(rect.Height, dy + h));
  }
};

}  // namespace tarn::graphics::test
