/*
 * Stores the process-wide surface factory in an atomic pointer, so setting it and reading it from
 * different threads never tear.
 */
#include "graphics/SurfaceFactory.h"

#include <atomic>

namespace tarn::graphics {
namespace {
std::atomic<ISurfaceFactory*> g_Factory{nullptr};
}

void SetSurfaceFactory(ISurfaceFactory* factory) { g_Factory.store(factory); }
ISurfaceFactory* GetSurfaceFactory() { return g_Factory.load(); }

}  // namespace tarn::graphics
