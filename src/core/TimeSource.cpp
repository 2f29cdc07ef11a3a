/*
 * Records the clock's current milliseconds as the zero point of later readings.
 */
#include "core/TimeSource.h"

#include "log/SubSystemLogClient.h"

namespace tarn::core {

void CTimeSource::Init() {
  m_StartTime = m_Clock.Milliseconds();
  GetLog().LogString(Info, "Time system choose monotonic clock");
}

}  // namespace tarn::core
