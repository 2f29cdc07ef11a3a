#pragma once
// Reading one pixel of a texture for hit tests.
#include <cstdint>

namespace tarn::graphics {
class CTexture;
}

namespace qe {

// The ARGB word at (x, y) truncated toward zero. A texture without its system-memory
// copy gets one, read back from its surfaces, and is asked once more (a point outside a
// texture whose copy exists reads nothing back). False when there
// is no pixel there.
bool ReadTexturePixel(const tarn::graphics::CTexture* texture, float x, float y, std::uint32_t& pixel);

}  // namespace qe
