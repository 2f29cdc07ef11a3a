#pragma once
// Where the platform layer's own log lines go. The layer sits below the engine's log
// channels, so the application installs a sink that hands each line to its channel; until
// one is installed the lines are dropped.
#include <string>

#include "platform/LogLevel.h"

namespace tarn::platform {

// The engine channel that a line of the platform layer belongs to.
enum class LogChannel { Core, Graphics };

// Text is UTF-8. The sink may be called from any thread (the mixer's, the render workers').
using LogSinkT = void (*)(LogChannel channel, LogLevel level, const std::string& text);

// Null drops the lines again.
void SetLogSink(LogSinkT sink);
LogSinkT GetLogSink();
void Log(LogChannel channel, LogLevel level, const std::string& text);

}  // namespace tarn::platform
