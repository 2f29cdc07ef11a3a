#pragma once
// Glyph quads of one text operation, grouped by device surface (at most 16 surfaces), handed
// to the renderer's vertex batch one surface after the other so that consecutive quads need no
// texture change.
#include <array>
#include <cstdint>
#include <vector>

#include "graphics/Renderer.h"

namespace tarn::graphics {

class CSurface;

class CGlyphBatch {
 public:
  static constexpr int SlotCount = 16;

  struct Box {
    float left, top, right, bottom;
  };

  // Forgets the quads of the last operation; the lists keep their capacity.
  void Begin();
  // Adds a quad of the surface; a surface without device surface, or beyond the sixteenth
  // distinct one, is skipped. A new slot reserves room for six vertices per character.
  void AddQuad(CSurface* surface, int characters, const Box& position, const Box& uv,
               uint32_t diffuse);
  // Maps every quad through the renderer's matrix, letterbox and clip polygon and appends
  // what remains to its batch as triangle lists.
  void Submit(CRenderer& renderer);

 private:
  struct Slot {
    IDirectDrawSurface7* surface = nullptr;
    std::vector<StandardVertex> vertices;
  };

  std::array<Slot, SlotCount> m_Slots;
  int m_Used = 0;
};

}  // namespace tarn::graphics
