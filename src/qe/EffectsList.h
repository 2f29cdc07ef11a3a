#pragma once
// The running quest effects, updated once per frame; an effect that reports its end
// is dropped.
#include <functional>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "qe/BaseEffect.h"

namespace qe {

class CEffectsList {
 public:
  static CEffectsList& Instance();

  void AddEffect(boost::intrusive_ptr<CBaseEffect> effect);
  // Updates every effect once, in list order, dropping those that ended. Effects added
  // during the walk wait for the next update.
  void Update();
  // Drops every effect without a final update.
  void Clear() { m_Effects.clear(); }
  // Drops, without a final update, every effect for which drop is true.
  void Drop(const std::function<bool(const CBaseEffect&)>& drop);
  std::size_t EnumEffects() const { return m_Effects.size(); }

 private:
  std::vector<boost::intrusive_ptr<CBaseEffect>> m_Effects;
};

#define g_EffectsList (::qe::CEffectsList::Instance())

}  // namespace qe
