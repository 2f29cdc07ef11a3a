#pragma once
// The renderer's matrix, colour, clip and blend stacks.
#include <vector>

#include "graphics/Color.h"
#include "graphics/PolygonClipper.h"
#include "misc/Matrix.h"

namespace tarn::graphics {

enum BlendMode : int { BlendNormal = 0, BlendAdditive = 1 };

// A stack of at most Depth entries whose storage is kept between frames. A push beyond the
// depth is refused and counted; a pop first uses up that count, so pushes and pops stay paired.
template <class T>
class CFixedStack {
 public:
  static constexpr int Depth = 1024;

  CFixedStack() : m_Items(Depth) {}

  bool IsEmpty() const { return m_Top < 0; }
  int GetSize() const { return m_Top + 1; }
  // The entries pushed and not yet popped, the refused pushes among them.
  int GetDepth() const { return m_Top + 1 + m_Refused; }
  const T& Top() const { return m_Items[static_cast<size_t>(m_Top)]; }
  T& Top() { return m_Items[static_cast<size_t>(m_Top)]; }
  void Clear() {
    m_Top = -1;
    m_Refused = 0;
  }
  // False when the push was refused.
  bool Push(const T& value) {
    if (m_Top + 1 >= Depth) {
      ++m_Refused;
      return false;
    }
    m_Items[static_cast<size_t>(++m_Top)] = value;
    return true;
  }
  // Pops unless a refused push is outstanding or fewer than keep + 1 entries remain; false
  // when there was nothing to pop.
  bool Pop(int keep) {
    if (m_Refused > 0) {
      --m_Refused;
      return true;
    }
    if (m_Top < keep) {
      return false;
    }
    --m_Top;
    return true;
  }

 private:
  std::vector<T> m_Items;
  int m_Top = -1;
  int m_Refused = 0;
};

class CRenderStateStack {
 public:
  CRenderStateStack();

  // Scene start: identity, opaque white, normal blending, no clip.
  void Reset();
  void PushState();
  void PopState();

  // A bracket around code that must leave the stacks as it found them (a script's draw hook):
  // within it PopState pops no state pushed before the bracket began, and its end pops what the
  // code left pushed. Brackets nest.
  struct Bracket {
    int depth;
    int outerFloor;
    int outerRefusedPops;
  };
  Bracket BeginBracket();
  // Ends the bracket: the states left pushed within it (popped now), or minus the pops it
  // refused; 0 when the code inside was balanced.
  int EndBracket(const Bracket& bracket);

  // top := m x top (m applies first, then the existing transform).
  void ApplyMatrix(const misc::Matrix<float>& m);
  void SetMatrix(const misc::Matrix<float>& m) { m_Matrix.Top() = m; }
  const misc::Matrix<float>& GetMatrix() const { return m_Matrix.Top(); }
  void SetColor(const Color& color) { m_Color.Top() = color; }
  const Color& GetColor() const { return m_Color.Top(); }
  void SetBlendMode(int mode) { m_Blend.Top() = mode; }
  int GetBlendMode() const { return m_Blend.Top(); }

  // No clip polygon: nothing is clipped. An empty top polygon: everything is clipped away.
  bool HasClip() const { return !m_Clip.IsEmpty(); }
  const ClipPolygonT& GetClip() const { return m_Clip.Top(); }
  // Narrows the clip by a quad already in back-buffer pixels.
  void NarrowClip(const ClipPolygonT& quad, CPolygonClipper& clipper);

 private:
  CFixedStack<misc::Matrix<float>> m_Matrix;
  CFixedStack<Color> m_Color;
  CFixedStack<ClipPolygonT> m_Clip;
  CFixedStack<int> m_Blend;
  ClipPolygonT m_Scratch;
  // PopState leaves at least this many matrix entries (the depth of the innermost bracket).
  int m_Floor = 0;
  int m_RefusedPops = 0;
};

}  // namespace tarn::graphics
