#pragma once
// A headless graphics host of a fixed client size that hands the renderer's and the surfaces'
// requests to a resource manager.
#include <string>

#include "app/ResourceManager.h"
#include "graphics/GraphicsHost.h"
#include "graphics/Surface.h"

namespace tarn::core::test {

class ResourceHost : public graphics::IGraphicsHost {
 public:
  ResourceHost(int width, int height) : m_Width(width), m_Height(height) {}

  graphics::HWND GetMainWindow() const override { return nullptr; }
  bool GetClientSize(int& w, int& h) const override {
    w = m_Width;
    h = m_Height;
    return true;
  }
  void GetClientOrigin(int& x, int& y) const override { x = y = 0; }
  int GetDebugLevel() const override { return 0; }
  bool IsShuttingDown() const override { return false; }
  void ShowMessageBox(const std::wstring&, const std::wstring&) override {}
  void InvalidateSurfaces() override { manager->InvalidateSurfaces(); }
  void RestoreLostSurfaces() override { manager->RestoreLostSurfaces(); }
  void RestoreSurface(graphics::CSurface& surface) override { manager->RestoreSurface(surface); }

  CResourceManager* manager = nullptr;

 private:
  int m_Width;
  int m_Height;
};

}  // namespace tarn::core::test
