#pragma once
// What a level asks of the scene widget, which runs the objects' mouse scripts. The
// widget installs its runner; without one the request does nothing.
#include <functional>

namespace qe {

class CBaseSceneObject;

using ObjectScriptRunnerT = std::function<void(CBaseSceneObject& object, int script)>;

void SetObjectScriptRunner(ObjectScriptRunnerT runner);
void RunObjectScript(CBaseSceneObject& object, int script);

}  // namespace qe
