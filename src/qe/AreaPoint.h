#pragma once
// One corner of a click area's outline, in scene coordinates.
#include "misc/RefCountedObj.h"
#include "misc/Vector.h"

namespace qe {

class CAreaPoint : public tarn::misc::CRefCountedObj {
 public:
  explicit CAreaPoint(const tarn::misc::FloatVector& pos = tarn::misc::FloatVector(0.0f, 0.0f)) : m_Pos(pos) {}
  const tarn::misc::FloatVector& GetPos() const { return m_Pos; }
  void SetPos(const tarn::misc::FloatVector& pos) { m_Pos = pos; }

 private:
  tarn::misc::FloatVector m_Pos;
};

}  // namespace qe
