#include "qe/EffectsList.h"

namespace qe {

CEffectsList& CEffectsList::Instance() {
  static CEffectsList list;
  return list;
}

void CEffectsList::AddEffect(boost::intrusive_ptr<CBaseEffect> effect) {
  if (effect) m_Effects.push_back(std::move(effect));
}

void CEffectsList::Drop(const std::function<bool(const CBaseEffect&)>& drop) {
  std::vector<boost::intrusive_ptr<CBaseEffect>> kept;
  for (auto& effect : m_Effects)
    if (!drop(*effect)) kept.push_back(std::move(effect));
  m_Effects.swap(kept);
}

void CEffectsList::Update() {
  // The walk works on its own copy: an effect's update may add effects or clear the list.
  std::vector<boost::intrusive_ptr<CBaseEffect>> running;
  running.swap(m_Effects);
  std::vector<boost::intrusive_ptr<CBaseEffect>> kept;
  kept.reserve(running.size());
  for (auto& effect : running)
    if (effect->Update()) kept.push_back(std::move(effect));
  kept.insert(kept.end(), std::make_move_iterator(m_Effects.begin()), std::make_move_iterator(m_Effects.end()));
  m_Effects.swap(kept);
}

}  // namespace qe
