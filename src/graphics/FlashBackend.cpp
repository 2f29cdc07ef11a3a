/*
 * Keeps the process's Flash backend, falling back to one that loads no module and creates no
 * player, so every movie is refused.
 */
#include "graphics/FlashBackend.h"

namespace tarn::graphics {
namespace {

class CNoFlashBackend : public IFlashBackend {
 public:
  void LoadModule() override {}
  void FreeModule() override {}
  bool IsModuleLoaded() const override { return false; }
  std::unique_ptr<IFlashPlayer> CreatePlayer() override { return nullptr; }
};

CNoFlashBackend g_NoFlash;
// Never null, since SetFlashBackend maps null back to the default.
IFlashBackend* g_Backend = &g_NoFlash;

}  // namespace

IFlashBackend& GetFlashBackend() { return *g_Backend; }

void SetFlashBackend(IFlashBackend* backend) { g_Backend = backend ? backend : &g_NoFlash; }

}  // namespace tarn::graphics
