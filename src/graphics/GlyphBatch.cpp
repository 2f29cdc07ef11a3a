#include "graphics/GlyphBatch.h"

#include <algorithm>

#include "graphics/Surface.h"
#include "platform/video/VideoTypes.h"

namespace tarn::graphics {
namespace {

// An attribute of a triangle as a linear function of the screen position.
struct Plane {
  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  float At(float x, float y) const { return a * x + b * y + c; }
};

Plane PlaneThrough(const StandardVertex* t, float StandardVertex::*value) {
  const float dx1 = t[1].x - t[0].x;
  const float dy1 = t[1].y - t[0].y;
  const float dx2 = t[2].x - t[0].x;
  const float dy2 = t[2].y - t[0].y;
  const float det = dx1 * dy2 - dx2 * dy1;
  Plane plane;
  if (det == 0.0f) {
    plane.c = t[0].*value;
    return plane;
  }
  const float d1 = t[1].*value - t[0].*value;
  const float d2 = t[2].*value - t[0].*value;
  plane.a = (d1 * dy2 - d2 * dy1) / det;
  plane.b = (d2 * dx1 - d1 * dx2) / det;
  plane.c = t[0].*value - plane.a * t[0].x - plane.b * t[0].y;
  return plane;
}

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

}  // namespace

void CGlyphBatch::Begin() {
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
    if (m_Used == SlotCount) return;
    slot->surface = device;
    slot->vertices.reserve(static_cast<size_t>(std::max(characters, 1)) * 6);
    ++m_Used;
  }
  const StandardVertex tl{p.left, p.top, 0.0f, 1.0f, diffuse, 0, uv.left, uv.top};
  const StandardVertex tr{p.right, p.top, 0.0f, 1.0f, diffuse, 0, uv.right, uv.top};
  const StandardVertex bl{p.left, p.bottom, 0.0f, 1.0f, diffuse, 0, uv.left, uv.bottom};
  const StandardVertex br{p.right, p.bottom, 0.0f, 1.0f, diffuse, 0, uv.right, uv.bottom};
  slot->vertices.insert(slot->vertices.end(), {tl, tr, bl, bl, tr, br});
}

void CGlyphBatch::Submit(CRenderer& renderer) {
  CRenderBatch& batch = renderer.GetBatch();
  batch.SetAdditiveBlend(renderer.GetBlendMode() == BlendAdditive);
  const CRenderStateStack& states = renderer.GetStates();
  for (int i = 0; i < m_Used; ++i) {
    std::vector<StandardVertex>& vertices = m_Slots[i].vertices;
    Transform(renderer, vertices);
    if (states.HasClip()) Clip(states.GetClip(), vertices);
    if (vertices.empty()) continue;
    batch.SetTexture(0, m_Slots[i].surface);
    batch.AddStandardVertices(platform::video::D3DPT_TRIANGLELIST, vertices.data(),
                              static_cast<unsigned>(vertices.size()));
  }
}

void CGlyphBatch::Transform(CRenderer& renderer, std::vector<StandardVertex>& vertices) const {
  const misc::Vector<float> scale = renderer.GetScale();
  const misc::Vector<float> offset = renderer.GetOffset();
  const misc::Matrix<float> composite = renderer.GetMatrix() *
                                        misc::MatrixScale(scale.X, scale.Y) *
                                        misc::MatrixTranslation(offset.X, offset.Y);
  for (StandardVertex& v : vertices) {
    misc::Vector<float> p(v.x, v.y);
    p *= composite;
    v.x = p.X - 0.5f;
    v.y = p.Y - 0.5f;
  }
}

void CGlyphBatch::Clip(const ClipPolygonT& clip, std::vector<StandardVertex>& vertices) {
  m_Clipped.clear();
  if (clip.empty()) {
    vertices.clear();
    return;
  }
  for (size_t t = 0; t + 3 <= vertices.size(); t += 3) {
    const StandardVertex* tri = &vertices[t];
    m_Subject.assign({ClipPoint(tri[0].x, tri[0].y), ClipPoint(tri[1].x, tri[1].y),
                      ClipPoint(tri[2].x, tri[2].y)});
    m_Clipper.ClipPolygon(clip, m_Subject, m_Result);
    if (m_Result.size() < 3) continue;
    const Plane u = PlaneThrough(tri, &StandardVertex::u);
    const Plane v = PlaneThrough(tri, &StandardVertex::v);
    StandardVertex out = tri[0];
    for (size_t k = 1; k + 1 < m_Result.size(); ++k) {
      for (size_t index : {size_t{0}, k, k + 1}) {
        out.x = m_Result[index].X;
        out.y = m_Result[index].Y;
        out.u = Clamp01(u.At(out.x, out.y));
        out.v = Clamp01(v.At(out.x, out.y));
        m_Clipped.push_back(out);
      }
    }
  }
  vertices.swap(m_Clipped);
}

}  // namespace tarn::graphics
