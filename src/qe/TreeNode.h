#pragma once
// Base of every node of the quest tree (quest, levels, scenes, scene objects); the
// editor mirrors selection through it.
#include "misc/RefCountedObj.h"

namespace qe {

class CTreeNode : public tarn::misc::CRefCountedObj {
 public:
  ~CTreeNode() override = default;
  virtual bool IsSelected() const { return false; }
  virtual void SetSelected(bool) {}
};

}  // namespace qe
