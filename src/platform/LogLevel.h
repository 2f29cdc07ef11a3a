#pragma once

namespace tarn::platform {

// Levels of log lines; passed through to the logging service unchanged.
enum LogLevel : int {
  Trace = 0,
  Info = 10,
  Warning = 20,
  Error = 30,
  Critical = 40,
  Fatal = 50,
};

}  // namespace tarn::platform
