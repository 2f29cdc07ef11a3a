#pragma once
// The one check that every device call whose result matters goes through.
#include "graphics/DeviceTypes.h"

namespace tarn::graphics {

// When the result is negative, logs stepName + " failed, result: " + the result's symbolic
// name on the graphics channel at the given level and returns true; otherwise returns false
// and logs nothing.
bool CheckResult(HRESULT result, const wchar_t* stepName, int level);

}  // namespace tarn::graphics
