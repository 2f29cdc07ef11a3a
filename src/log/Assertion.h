#pragma once

namespace tarn::core {

// The engine's consistency report: the failed check, its source and line go to the "core"
// channel at level 30 and to standard error, and the caller goes on.
void ReportAssertion(const char* expression, const char* source, int line);

}  // namespace tarn::core
