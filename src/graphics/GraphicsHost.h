#pragma once
// What the renderer and the surfaces need of the application, the resource manager and the
// window, as a small interface that the application implements.
#include <string>

#include "graphics/DeviceTypes.h"

namespace tarn::graphics {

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
};

// The process-wide host that surfaces reach the resource manager through; null until set.
IGraphicsHost* GetGraphicsHost();
void SetGraphicsHost(IGraphicsHost* host);

}  // namespace tarn::graphics
