#pragma once
// The levels of the engine's log channels: the platform layer's, which its own lines use too.
#include "platform/LogLevel.h"

namespace tarn::core {

using platform::LogLevel;
using platform::Trace;
using platform::Info;
using platform::Warning;
using platform::Error;
using platform::Critical;
using platform::Fatal;

}  // namespace tarn::core
