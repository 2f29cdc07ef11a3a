/*
 * Keeps the registered lookup in an atomic pointer and forwards FindTexture to it, returning null
 * while none is set.
 */
#include "graphics/TextureLookup.h"

#include <atomic>

namespace tarn::graphics {
namespace {
std::atomic<const ITextureLookup*> g_Lookup{nullptr};
}

void SetTextureLookup(const ITextureLookup* lookup) { g_Lookup.store(lookup); }

const IAnimatedPicture* FindTexture(const std::wstring& id) {
  const ITextureLookup* lookup = g_Lookup.load();
  return lookup ? lookup->FindTexture(id) : nullptr;
}

}  // namespace tarn::graphics
