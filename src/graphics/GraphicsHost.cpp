#include "graphics/GraphicsHost.h"

#include <atomic>

namespace tarn::graphics {
namespace {
std::atomic<IGraphicsHost*> g_Host{nullptr};
}

IGraphicsHost* GetGraphicsHost() { return g_Host.load(); }
void SetGraphicsHost(IGraphicsHost* host) { g_Host.store(host); }

}  // namespace tarn::graphics
