#include "qe/LevelHooks.h"

#include <utility>

namespace qe {

namespace {

ObjectScriptRunnerT& Runner() {
  static ObjectScriptRunnerT runner;
  return runner;
}

HintSinkT& Sink() {
  static HintSinkT sink;
  return sink;
}

}  // namespace

void SetObjectScriptRunner(ObjectScriptRunnerT runner) { Runner() = std::move(runner); }

void RunObjectScript(CBaseSceneObject& object, int script) {
  if (Runner()) Runner()(object, script);
}

void SetHintSink(HintSinkT sink) { Sink() = std::move(sink); }

void ShowHintText(const std::wstring& text) {
  if (Sink()) Sink()(text);
}

}  // namespace qe
