#pragma once
// Fades a scene object in or out by driving its alpha override over a duration
// measured on a timer of its own.
#include <boost/intrusive_ptr.hpp>

#include "core/TimerWrapper.h"
#include "qe/BaseEffect.h"
#include "qe/BaseSceneObject.h"

namespace tarn::core {
class CTimeManager;
}

namespace qe {

class CAlphaEffect : public CBaseEffect {
 public:
  // The time manager that effects without a parent timer run under (null: the
  // application's).
  static void SetTimeManager(tarn::core::CTimeManager* manager);

  // duration in milliseconds; the effect's timer runs under parent (the default when null).
  CAlphaEffect(boost::intrusive_ptr<CBaseSceneObject> object, bool fadeIn, bool instant, float duration,
               tarn::core::CTimer* parent);

  bool Update() override;
  const CBaseSceneObject* GetTarget() const override { return m_Object.get(); }

 private:
  boost::intrusive_ptr<CBaseSceneObject> m_Object;
  float m_Duration;
  tarn::core::CTimerWrapper m_Timer;
  bool m_FadeIn;
  bool m_Instant;
};

}  // namespace qe
