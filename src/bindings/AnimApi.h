#pragma once
// The table "anim" of "misc": clip instances, clip objects, their key states and paths.
// The builders are split over several units to keep each one quick to compile.
#include <string>

#include "corvane/Corvane.h"

namespace tarn::bindings {

// The whole "anim" namespace, ready to be merged into "misc".
corvane::LuaNamespace* MakeAnimNamespace();

// The scope and class CClip.
void AddClipClasses(corvane::LuaNamespace& anim);
// The five kinds of clip objects, each with its scope.
void AddClipObjectKinds(corvane::LuaNamespace& anim);
// The scope and class CClipObject and the state record.
void AddClipObjectClasses(corvane::LuaNamespace& anim);
// The scope and class CPath.
void AddPathClasses(corvane::LuaNamespace& anim);

// Says a clip id that no definition has, after the line of the calling script that names it
// ("scripts/main.lua:8: SetClip names the clip ..."), call standing for the script's call.
void CheckScriptClipId(const std::string& id, const char* call);

}  // namespace tarn::bindings
