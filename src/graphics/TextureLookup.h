#pragma once
// How engine objects find a registered texture by id. The resource manager registers itself
// as the process's lookup; until then nothing is found.
#include <string>

namespace tarn::graphics {

class IAnimatedPicture;

class ITextureLookup {
 public:
  virtual ~ITextureLookup() = default;
  // The texture registered under that id, or null.
  virtual const IAnimatedPicture* FindTexture(const std::wstring& id) const = 0;
};

// The process-wide lookup (not owned); null forgets it.
void SetTextureLookup(const ITextureLookup* lookup);
const IAnimatedPicture* FindTexture(const std::wstring& id);

}  // namespace tarn::graphics
