#pragma once
// A per-frame animation of the quest; the base class ends at its first update.
#include "misc/RefCountedObj.h"

namespace qe {

class CBaseSceneObject;

class CBaseEffect : public tarn::misc::CRefCountedObj {
 public:
  ~CBaseEffect() override = default;
  // True while the effect goes on.
  virtual bool Update() { return false; }
  // The scene object the effect works on; null when it works on none.
  virtual const CBaseSceneObject* GetTarget() const { return nullptr; }
};

}  // namespace qe
