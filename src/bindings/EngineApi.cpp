#include "bindings/EngineApi.h"

#include "bindings/Registration.h"
#include "core/SubSystemLogClient.h"

namespace tarn::bindings {

core::CSubSystemLogClient& GetScriptLog() { return lua::GetLog(); }

void RegisterUnderRoot(lua::CLua& host, corvane::LuaNamespace* table) {
  auto* root = corvane::MakeNamespace("tarn");
  root->AddNamespace(table);
  host.RegisterNamespace(root);
}

// The widget toolkit publishes itself here once it is part of the engine.
static void BindGuiApiWhenAvailable(lua::CLua&) {}

void BindEngineApi(lua::CLua& host) {
  BindCoreApi(host);
  BindGraphicsApi(host);
  BindMiscApi(host);
  BindLuaApi(host);
  BindGuiApiWhenAvailable(host);
  BindSoundApi(host);
}

}  // namespace tarn::bindings
