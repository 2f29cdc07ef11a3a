/*
 * Gives each change effect a timer of its own under a parent timer and turns the delay into a
 * start time on attachment; GetNow reads that timer, with fixed answers when there is none.
 */
#include "gui/ChangeEffect.h"

#include <limits>

#include "app/Application.h"
#include "core/TimeManager.h"
#include "log/SubSystemLogClient.h"

namespace tarn::gui {
namespace {

// Null when no application exists, which leaves the effect untimed.
core::CTimer* DefaultParentTimer() {
  if (!core::g_Application) return nullptr;
  return core::g_Application->GetTimeManager().GetRootTimer();
}

}  // namespace

CChangeEffect::CChangeEffect(float delay, core::CTimer* parentTimer) : m_Delay(delay), m_StartTime(delay) {
  if (!parentTimer) parentTimer = DefaultParentTimer();
  m_Timed = parentTimer != nullptr;
  // m_Timed records that a timer was attached, so GetNow can tell a timer that later went away
  // from one that never existed.
  if (m_Timed)
    m_Timer.Reset(parentTimer->AttachTimer(std::wstring()));
  else
    GetLog().LogString(core::Warning, L"Change effect without a time manager: its time stays 0");
}

CChangeEffect::~CChangeEffect() = default;

void CChangeEffect::InitWidget(CBaseWidget& widget) {
  CEffect::InitWidget(widget);
  // From the delay kept apart, so a second call from a script does not add it twice.
  m_StartTime = GetNow() + m_Delay;
}

float CChangeEffect::GetNow() const {
  const core::CTimer* timer = m_Timer.Get();
  if (timer) return timer->GetTime();
  return m_Timed ? std::numeric_limits<float>::infinity() : 0.0f;
}

}  // namespace tarn::gui
