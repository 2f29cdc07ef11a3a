/*
 * Groups one text operation's quads by device surface: Begin empties the used slots, AddQuad
 * appends six vertices per quad to its surface's slot, and Submit hands the slots to the renderer
 * in the order their surfaces first appeared.
 */
#include "graphics/GlyphBatch.h"

#include <algorithm>

#include "graphics/Surface.h"
#include "platform/video/VideoTypes.h"

namespace tarn::graphics {

void CGlyphBatch::Begin() {
  // Only the slots used last time hold vertices, so only those are cleared.
  for (int i = 0; i < m_Used; ++i) m_Slots[i].vertices.clear();
  m_Used = 0;
}

void CGlyphBatch::AddQuad(CSurface* surface, int characters, const Box& p, const Box& uv,
                          uint32_t diffuse) {
  IDirectDrawSurface7* device = surface ? surface->GetDDSurface() : nullptr;
  if (!device) return;
  auto slot = std::find_if(m_Slots.begin(), m_Slots.begin() + m_Used,
                           [device](const Slot& s) { return s.surface == device; });
  if (slot == m_Slots.begin() + m_Used) {
    // Quads on a seventeenth distinct surface are dropped.
    if (m_Used == SlotCount) return;
    slot->surface = device;
    slot->vertices.reserve(static_cast<size_t>(std::max(characters, 1)) * 6);
    ++m_Used;
  }
  const StandardVertex tl{p.left, p.top, 0.0f, 1.0f, diffuse, 0, uv.left, uv.top};
  const StandardVertex tr{p.right, p.top, 0.0f, 1.0f, diffuse, 0, uv.right, uv.top};
  const StandardVertex bl{p.left, p.bottom, 0.0f, 1.0f, diffuse, 0, uv.left, uv.bottom};
  const StandardVertex br{p.right, p.bottom, 0.0f, 1.0f, diffuse, 0, uv.right, uv.bottom};
  // Two triangles, tl-tr-bl and bl-tr-br, sharing the tr-bl diagonal.
  slot->vertices.insert(slot->vertices.end(), {tl, tr, bl, bl, tr, br});
}

void CGlyphBatch::Submit(CRenderer& renderer) {
  for (int i = 0; i < m_Used; ++i) {
    std::vector<StandardVertex>& vertices = m_Slots[i].vertices;
    // Transformed and clipped in place; the slot keeps these vertices until the next Begin.
    renderer.TransformAndClip(vertices);
    renderer.Submit(platform::video::D3DPT_TRIANGLELIST, m_Slots[i].surface, vertices);
  }
}

}  // namespace tarn::graphics
