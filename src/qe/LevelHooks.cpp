/*
 * Holds the one object-script runner that RunObjectScript forwards to.
 */
#include "qe/LevelHooks.h"

#include <utility>

namespace qe {

namespace {

// A function-local static exists from first use, whatever order statics are initialized in.
ObjectScriptRunnerT& Runner() {
  static ObjectScriptRunnerT runner;
  return runner;
}

}  // namespace

void SetObjectScriptRunner(ObjectScriptRunnerT runner) { Runner() = std::move(runner); }

void RunObjectScript(CBaseSceneObject& object, int script) {
  if (Runner()) Runner()(object, script);
}

}  // namespace qe
