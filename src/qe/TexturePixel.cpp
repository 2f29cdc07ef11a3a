#include "qe/TexturePixel.h"

#include "graphics/Texture.h"
#include "misc/NumberCast.h"

namespace qe {

namespace {

bool HasEveryBuffer(const tarn::graphics::CTexture& texture) {
  for (int i = 0; i < texture.GetPartCount(); ++i)
    if (!texture.RectSurfaceIsBuffer(i)) return false;
  return true;
}

}  // namespace

bool ReadTexturePixel(const tarn::graphics::CTexture* texture, float x, float y, std::uint32_t& pixel) {
  if (!texture) return false;
  const int px = tarn::misc::NumberCast<int>(x);
  const int py = tarn::misc::NumberCast<int>(y);
  const std::uint32_t* word = texture->GetPixelPtr(px, py);
  if (!word && !HasEveryBuffer(*texture)) {
    // The copy lives with the surfaces the resource manager owns; making it changes no
    // picture, so reading stays a const operation for the caller.
    auto* mutableTexture = const_cast<tarn::graphics::CTexture*>(texture);
    mutableTexture->CreateBuffer();
    mutableTexture->LoadBuffer();
    word = texture->GetPixelPtr(px, py);
  }
  if (!word) return false;
  pixel = *word;
  return true;
}

}  // namespace qe
