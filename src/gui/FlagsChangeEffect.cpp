/*
 * Waits for the change effect's start time, then adds or removes the flag bits in a single update
 * and ends.
 */
#include "gui/FlagsChangeEffect.h"

#include "gui/BaseWidget.h"

namespace tarn::gui {

CFlagsChangeEffect::CFlagsChangeEffect(int flags, bool set, float delay,
                                       core::CTimer* parentTimer)
    : CChangeEffect(delay, parentTimer), m_Flags(flags), m_Set(set) {}

CFlagsChangeEffect::~CFlagsChangeEffect() = default;

void CFlagsChangeEffect::UpdateWidget(CBaseWidget& widget) {
  if (GetNow() < GetStartTime()) return;
  if (m_Set)
    widget.AddFlags(m_Flags);
  else
    widget.RemFlags(m_Flags);
  // Dead, so the widget drops it at its next Update and the flags change only once.
  SetDead(true);
}

}  // namespace tarn::gui
