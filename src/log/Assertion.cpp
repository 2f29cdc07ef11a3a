/*
 * Logs a failed check with its source and line as an error, then prints the same line to standard
 * error.
 */
#include "log/Assertion.h"

#include <cstdio>

#include "log/SubSystemLogClient.h"

namespace tarn::core {

void ReportAssertion(const char* expression, const char* source, int line) {
  GetLog().LogFormat(Error, "Assertion failed: %s, %s(%d)", expression, source, line);
  std::fprintf(stderr, "Assertion failed: %s, %s(%d)\n", expression, source, line);
}

}  // namespace tarn::core
