#pragma once
// Log lines mirrored to standard error from the start of the test program, so that a test
// can capture them whichever test created the log client first.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tarn::graphics::test {

inline const bool kLogMirrored = (setenv("TARN_LOG_STDERR", "1", 1), true);

// Runs f and returns what it logged.
template <class F>
std::string CaptureLog(F&& f) {
  testing::internal::CaptureStderr();
  f();
  return testing::internal::GetCapturedStderr();
}

}  // namespace tarn::graphics::test
