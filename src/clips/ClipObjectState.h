#pragma once
// The animatable state of a clip object, as its key states hold it.
#include "graphics/Color.h"
#include "misc/Poly.h"
#include "misc/Vector.h"

namespace tarn::misc::anim {

struct CClipObjectState {
  FloatVector Pos;
  float Coef = 0.0f;  // place along the snapped path, 0 to 1 of its length
  Poly4 Poly;         // relative to Pos
  float Angle = 0.0f;
  graphics::Color Color;
  int FlipFlags = 0;
  int CustomFlags = 0;
};

}  // namespace tarn::misc::anim
