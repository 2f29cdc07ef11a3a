#pragma once
// The binding library: publishes native classes, functions and constants to Lua.
#include "corvane/Bind.h"
#include "corvane/Host.h"
#include "corvane/Namespace.h"
