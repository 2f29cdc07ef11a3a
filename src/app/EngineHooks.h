#pragma once
// What the application needs of the GUI manager, the mouse cursor manager, the widget
// factory, the colour dialog and the resource manager. Each has a default, so the
// application runs before those components are attached.
#include <functional>
#include <memory>

#include <boost/intrusive_ptr.hpp>

#include "misc/Rect.h"
#include "misc/Vector.h"
#include "platform/window/WinTypes.h"

namespace tarn::graphics {
class CRenderer;
class CSurface;
struct Color;
}  // namespace tarn::graphics
namespace tarn::gui {
class CBaseWindow;
}

namespace tarn::core {

class CSettingsGroup;

// The application's GUI root.
class IGuiManager {
 public:
  virtual ~IGuiManager() = default;
  virtual void Update() {}
  virtual void Draw(graphics::CRenderer& renderer) {}
  // Releases the main window and the pending one.
  virtual void Shutdown() {}
  virtual void HandleMessage(platform::HWND window, platform::UINT message, platform::WPARAM wParam,
                             platform::LPARAM lParam) {}
  // The game area in client pixels and its scale from source coordinates.
  virtual void SetViewport(const misc::Rect<float>& activeRect, const misc::Vector<float>& scale) {}
  virtual void ReleaseMouseCapture() {}
  // The main window takes this size (source coordinates) and lays itself out again.
  virtual void ResizeMainWindow(float width, float height) {}
  // A new main window takes effect at the next Update. The top window is the main window, or
  // the last of the windows shown over it. Without a window toolkit there are none.
  virtual void SetMainWindow(const boost::intrusive_ptr<gui::CBaseWindow>& window) {}
  virtual gui::CBaseWindow* GetMainWindow() const { return nullptr; }
  virtual gui::CBaseWindow* GetTopWindow() const { return nullptr; }
  // The top window from the next Update on: that of the pending main window when one waits.
  virtual gui::CBaseWindow* GetNextTopWindow() const { return nullptr; }
  // What lies under a still pointer changed inside a window (a scene widget shows another
  // scene): the next Update works out again what the pointer is over and how it looks.
  virtual void InvalidatePointer() {}
};

class ICursorManager {
 public:
  virtual ~ICursorManager() = default;
  // Shows the current cursor while the pointer is over the client area.
  virtual void Apply() {}
  virtual void Draw(graphics::CRenderer& renderer) {}
};

class CResourceManager;

// What the application and the renderer call of the resource manager.
class IResourceManager {
 public:
  virtual ~IResourceManager() = default;
  // Loads the resource that one settings group describes (called on the loader thread).
  virtual void LoadResource(const CSettingsGroup& group) = 0;
  virtual void InvalidateSurfaces() {}
  virtual void RestoreLostSurfaces() {}
  virtual void RestoreSurface(graphics::CSurface& surface) {}
};

// How Init makes the resource manager; by default a plain CResourceManager. An empty factory
// restores the default.
using ResourceManagerFactoryT = std::function<std::unique_ptr<CResourceManager>()>;
void SetResourceManagerFactory(ResourceManagerFactoryT factory);
std::unique_ptr<CResourceManager> CreateResourceManager();

// The registration of the engine's widget types with the widget factory.
void SetWidgetTypeRegistrar(std::function<void()> registrar);
void RegisterWidgetTypes();

// The modal colour chooser: the chosen colour, or the given one when cancelled. Without one
// set, every call gives the given colour at once.
using ColorDialogT = std::function<graphics::Color(const graphics::Color&)>;
void SetColorDialog(ColorDialogT dialog);
const ColorDialogT& GetColorDialog();

// The process-wide cursor manager; one that does nothing until another is installed.
ICursorManager& GetCursorManager();
void SetCursorManager(std::unique_ptr<ICursorManager> manager);

}  // namespace tarn::core
