/*
 * Publishes the engine to a Lua host: each Bind*Api builds one sub-table, and RegisterUnderRoot
 * nests it in a documented "tarn" namespace that it registers with the host.
 */
#include "bindings/EngineApi.h"

#include "bindings/Registration.h"
#include "log/SubSystemLogClient.h"

namespace tarn::bindings {

core::CSubSystemLogClient& GetScriptLog() { return lua::GetLog(); }

namespace {
const corvane::Doc kRootDocs[] = {
    {"", "the engine's root table"},
};
}  // namespace

void RegisterUnderRoot(lua::CLua& host, corvane::LuaNamespace* table) {
  auto* root = corvane::MakeNamespace("tarn");
  root->Document(corvane::Docs(kRootDocs));
  root->AddNamespace(table);
  host.RegisterNamespace(root);
}

void BindEngineApi(lua::CLua& host) {
  // A false FirstPublication for "tarn" skips every binding below.
  if (!host.FirstPublication("tarn")) return;
  BindCoreApi(host);
  BindGraphicsApi(host);
  BindMiscApi(host);
  BindLuaApi(host);
  BindGuiApi(host);
  BindSoundApi(host);
}

}  // namespace tarn::bindings
