#include "graphics/RenderStateStack.h"

#include <algorithm>
#include <cmath>

#include "log/LogLevel.h"
#include "log/SubSystemLogClient.h"

namespace tarn::graphics {

CRenderStateStack::CRenderStateStack() { Reset(); }

void CRenderStateStack::Reset() {
  m_Matrix.Clear();
  m_Color.Clear();
  m_Clip.Clear();
  m_Blend.Clear();
  m_Floor = 0;
  m_RefusedPops = 0;
  m_Matrix.Push(misc::MatrixIdentity());
  m_Color.Push(Color());
  m_Blend.Push(BlendNormal);
}

void CRenderStateStack::PushState() {
  // Copies are taken first: pushing may reuse the storage the top lives in.
  const misc::Matrix<float> matrix = m_Matrix.Top();
  const Color color = m_Color.Top();
  const int blend = m_Blend.Top();
  bool ok = m_Matrix.Push(matrix);
  ok = m_Color.Push(color) && ok;
  ok = m_Blend.Push(blend) && ok;
  if (HasClip()) {
    m_Scratch = m_Clip.Top();
    ok = m_Clip.Push(m_Scratch) && ok;
  }
  if (!ok) {
    GetLog().LogString(core::Warning, L"Render state stack overflow: push refused");
  }
}

void CRenderStateStack::PopState() {
  if (m_Matrix.GetDepth() <= m_Floor) {
    ++m_RefusedPops;
    return;
  }
  // The bottom entries of the matrix, colour and blend stacks stay for the rest of the scene.
  bool ok = m_Matrix.Pop(1);
  ok = m_Color.Pop(1) && ok;
  ok = m_Blend.Pop(1) && ok;
  if (HasClip()) {
    m_Clip.Pop(0);
  }
  if (!ok) {
    GetLog().LogString(core::Warning, L"Render state stack underflow: pop ignored");
  }
}

CRenderStateStack::Bracket CRenderStateStack::BeginBracket() {
  const Bracket bracket{m_Matrix.GetDepth(), m_Floor, m_RefusedPops};
  m_Floor = bracket.depth;
  m_RefusedPops = 0;
  return bracket;
}

int CRenderStateStack::EndBracket(const Bracket& bracket) {
  const int left = m_Matrix.GetDepth() - bracket.depth;
  for (int i = 0; i < left; ++i) PopState();
  const int refused = m_RefusedPops;
  // A scene begun inside the bracket reset the stacks below the outer floor.
  m_Floor = std::min(bracket.outerFloor, m_Matrix.GetDepth());
  m_RefusedPops = bracket.outerRefusedPops;
  return left > 0 ? left : -refused;
}

void CRenderStateStack::ApplyMatrix(const misc::Matrix<float>& m) {
  m_Matrix.Top() = m * m_Matrix.Top();
}

namespace {

// The same quad again, each corner within half a pixel.
bool SameQuad(const ClipPolygonT& a, const ClipPolygonT& b) {
  if (a.size() != 4 || b.size() != 4) {
    return false;
  }
  for (size_t i = 0; i < 4; ++i) {
    if (!(std::fabs(a[i].X - b[i].X) < 0.5f && std::fabs(a[i].Y - b[i].Y) < 0.5f)) {
      return false;
    }
  }
  return true;
}

// Whether a polygon encloses any area (twice its signed area by the shoelace formula is
// not about 0); fewer than three points enclose none.
bool HasArea(const ClipPolygonT& polygon) {
  if (polygon.size() < 3) return false;
  double twiceArea = 0.0;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++)
    twiceArea += static_cast<double>(polygon[j].X) * polygon[i].Y -
                 static_cast<double>(polygon[i].X) * polygon[j].Y;
  return std::fabs(twiceArea) > 1e-4;
}

}  // namespace

void CRenderStateStack::NarrowClip(const ClipPolygonT& quad, CPolygonClipper& clipper) {
  // A quad without area (a 0 x 0 rectangle) lets nothing through; the clipper's half-pixel
  // tolerance would otherwise take its degenerate edges for no limit at all.
  const ClipPolygonT& narrowed = HasArea(quad) ? quad : ClipPolygonT();
  if (!HasClip()) {
    m_Clip.Push(narrowed);  // an empty stack always has room
    return;
  }
  ClipPolygonT& top = m_Clip.Top();
  if (top.empty()) {
    return;
  }
  if (narrowed.empty()) {
    top.clear();
    return;
  }
  if (SameQuad(top, quad)) {
    top = quad;
    return;
  }
  clipper.ClipPolygon(top, quad, m_Scratch);
  top.swap(m_Scratch);
  if (!HasArea(top)) top.clear();
}

}  // namespace tarn::graphics
