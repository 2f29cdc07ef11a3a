#pragma once
// What a level asks of the layers above it: the scene widget runs the objects' mouse
// scripts, and the inventory cursor shows the hint text. Each owner installs its hook;
// without one the request does nothing.
#include <functional>
#include <string>

namespace qe {

class CBaseSceneObject;

using ObjectScriptRunnerT = std::function<void(CBaseSceneObject& object, int script)>;
using HintSinkT = std::function<void(const std::wstring& text)>;

void SetObjectScriptRunner(ObjectScriptRunnerT runner);
void RunObjectScript(CBaseSceneObject& object, int script);
void SetHintSink(HintSinkT sink);
void ShowHintText(const std::wstring& text);

}  // namespace qe
