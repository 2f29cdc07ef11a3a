/*
 * Holds the process-wide graphics host and resource source as atomic pointers, so every thread
 * reads the latest registration.
 */
#include "graphics/GraphicsHost.h"

#include <atomic>

namespace tarn::graphics {
namespace {
std::atomic<IGraphicsHost*> g_Host{nullptr};
std::atomic<IResourceSource*> g_ResourceSource{nullptr};
}  // namespace

IGraphicsHost* GetGraphicsHost() { return g_Host.load(); }
void SetGraphicsHost(IGraphicsHost* host) { g_Host.store(host); }

IResourceSource* GetResourceSource() { return g_ResourceSource.load(); }
void SetResourceSource(IResourceSource* source) { g_ResourceSource.store(source); }
// Clears only while this source is still the registered one, so a newer registration survives the
// old one's removal.
void UnsetResourceSource(IResourceSource* source) { g_ResourceSource.compare_exchange_strong(source, nullptr); }

}  // namespace tarn::graphics
