/*
 * Turns a device result into a failure flag, logging each failure under the given step name and
 * log level.
 */
#include "graphics/DxResult.h"

#include <string>

#include "log/SubSystemLogClient.h"
#include "platform/Text.h"

namespace tarn::graphics {

bool CheckResult(HRESULT result, const wchar_t* stepName, int level) {
  // Zero and positive results count as success.
  if (result >= 0) {
    return false;
  }
  GetLog().LogString(level, std::wstring(stepName) + L" failed, result: " +
                                platform::Utf8ToWide(platform::video::ErrorName(result)));
  return true;
}

}  // namespace tarn::graphics
