/*
 * Keeps process-wide engine hooks, a resource manager factory, a widget type registrar, a color
 * dialog and a cursor manager, each in a function-local static built on first use. Setters replace
 * a hook; CreateResourceManager falls back to a plain CResourceManager, and RegisterWidgetTypes
 * does nothing when no registrar is set.
 */
#include "app/EngineHooks.h"

#include "app/ResourceManager.h"

namespace tarn::core {
namespace {

ResourceManagerFactoryT& ResourceManagerFactory() {
  static ResourceManagerFactoryT factory;
  return factory;
}

std::function<void()>& WidgetTypeRegistrar() {
  static std::function<void()> registrar;
  return registrar;
}

ColorDialogT& ColorDialog() {
  static ColorDialogT dialog;
  return dialog;
}

std::unique_ptr<ICursorManager>& CursorManager() {
  static std::unique_ptr<ICursorManager> manager = std::make_unique<ICursorManager>();
  return manager;
}

}  // namespace

void SetResourceManagerFactory(ResourceManagerFactoryT factory) { ResourceManagerFactory() = std::move(factory); }

std::unique_ptr<CResourceManager> CreateResourceManager() {
  return ResourceManagerFactory() ? ResourceManagerFactory()() : std::make_unique<CResourceManager>();
}

void SetWidgetTypeRegistrar(std::function<void()> registrar) { WidgetTypeRegistrar() = std::move(registrar); }

void RegisterWidgetTypes() {
  if (WidgetTypeRegistrar()) WidgetTypeRegistrar()();
}

void SetColorDialog(ColorDialogT dialog) { ColorDialog() = std::move(dialog); }

const ColorDialogT& GetColorDialog() { return ColorDialog(); }

ICursorManager& GetCursorManager() { return *CursorManager(); }

// Null restores a default ICursorManager, so GetCursorManager can always dereference without a
// check.
void SetCursorManager(std::unique_ptr<ICursorManager> manager) {
  CursorManager() = manager ? std::move(manager) : std::make_unique<ICursorManager>();
}

}  // namespace tarn::core
