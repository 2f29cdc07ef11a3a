#pragma once
// What the renderer, the surfaces and the pictures need of the application, the resource
// manager and the window, as small interfaces that those above implement.
#include <string>

#include "graphics/DeviceTypes.h"

namespace tarn::core {
class CTimeManager;
}

namespace tarn::graphics {

class CAnimatedTexture;
class CSurface;

class IGraphicsHost {
 public:
  virtual ~IGraphicsHost() = default;

  // The main window, or null when there is none yet.
  virtual HWND GetMainWindow() const = 0;
  // The main window's client size; false when there is no window.
  virtual bool GetClientSize(int& width, int& height) const = 0;
  // The screen position of the client area's top-left corner.
  virtual void GetClientOrigin(int& x, int& y) const = 0;
  virtual int GetDebugLevel() const = 0;
  virtual bool IsShuttingDown() const = 0;
  virtual void ShowMessageBox(const std::wstring& caption, const std::wstring& text) = 0;

  // Resource manager: mark every pooled surface lost, re-create and reload them, or re-create
  // and reload one load-on-demand surface.
  virtual void InvalidateSurfaces() = 0;
  virtual void RestoreLostSurfaces() = 0;
  virtual void RestoreSurface(CSurface& surface) = 0;

  // The application's time, which animated pictures run on; null when there is none.
  virtual core::CTimeManager* GetTimeManager() { return nullptr; }
};

// The process-wide host that surfaces reach the resource manager through; null until set.
IGraphicsHost* GetGraphicsHost();
void SetGraphicsHost(IGraphicsHost* host);

// What pictures, particle systems and movies named by id need of the resource manager.
class IResourceSource {
 public:
  virtual ~IResourceSource() = default;
  // Null when no texture has the id.
  virtual CAnimatedTexture* GetTexture(const std::wstring& id) = 0;
  // A new pooled surface in one of the PF_ formats; null when none can be made.
  virtual CSurface* CreateSurface(int width, int height, int format, bool mipmaps) = 0;
};

// The process's resource manager registers itself as the source when made; it unsets itself
// when destroyed, unless another has been registered since.
IResourceSource* GetResourceSource();
void SetResourceSource(IResourceSource* source);
void UnsetResourceSource(IResourceSource* source);

}  // namespace tarn::graphics
