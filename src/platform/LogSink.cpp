/*
 * Holds the installed sink in an atomic pointer so threads can install and call it concurrently.
 */
#include "platform/LogSink.h"

#include <atomic>

namespace tarn::platform {
namespace {

std::atomic<LogSinkT> g_Sink{nullptr};

}  // namespace

void SetLogSink(LogSinkT sink) { g_Sink.store(sink); }

LogSinkT GetLogSink() { return g_Sink.load(); }

void Log(LogChannel channel, LogLevel level, const std::string& text) {
  // The sink is loaded once, so the one tested is the one called.
  if (LogSinkT sink = g_Sink.load()) sink(channel, level, text);
}

}  // namespace tarn::platform
