/*
 * Fades a scene object by setting its alpha from a timer attached under the parent timer, the time
 * manager set for all effects, or the application's, in that order. Update is called once per
 * frame. It returns false once the timer passes the duration, after setting the alpha back to -1.
 */
#include "qe/AlphaEffect.h"

#include "app/Application.h"
#include "core/TimeManager.h"

namespace qe {

namespace {

tarn::core::CTimeManager* g_TimeManager = nullptr;

tarn::core::CTimeManager* FindTimeManager(tarn::core::CTimer* parent) {
  if (parent) return &parent->GetTimeManager();
  if (g_TimeManager) return g_TimeManager;
  return tarn::core::g_Application ? &tarn::core::g_Application->GetTimeManager() : nullptr;
}

}  // namespace

void CAlphaEffect::SetTimeManager(tarn::core::CTimeManager* manager) { g_TimeManager = manager; }

CAlphaEffect::CAlphaEffect(boost::intrusive_ptr<CBaseSceneObject> object, bool fadeIn, bool instant, float duration,
                           tarn::core::CTimer* parent)
    : m_Object(std::move(object)), m_Duration(duration), m_FadeIn(fadeIn), m_Instant(instant) {
  if (tarn::core::CTimeManager* manager = FindTimeManager(parent))
    m_Timer.Reset(manager->AttachTimer(std::wstring(), parent));
}

bool CAlphaEffect::Update() {
  const tarn::core::CTimer* timer = m_Timer.Get();
  const float t = timer ? timer->GetTime() : 0.0f;
  if (m_Duration > 0.1f && m_Object) {
    // k runs from 0 at the start to 1 at m_Duration. With duration 500 and t 250, both a fade-in
    // and a fade-out set 0.5. Durations of 0.1 or less set no alpha, so k never divides by a
    // near-zero duration.
    const float k = t / m_Duration;
    m_Object->SetAlpha(m_Instant ? 1.0f : (m_FadeIn ? k : 1.0f - k));
  }
  // Without a timer the fade could never end; it ends at once instead.
  if (t > m_Duration || !timer) {
    // DrawGame scales the colour only while m_Alpha is above -1, so -1 stops the fade's effect on
    // drawing.
    if (m_Object) m_Object->SetAlpha(-1.0f);
    return false;
  }
  return true;
}

}  // namespace qe
