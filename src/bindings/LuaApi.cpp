// The table "lua" of "tarn": further script hosts, found by id, loading and running code.
#include <string>

#include "bindings/EngineApi.h"
#include "bindings/Registration.h"
#include "core/SubSystemLogClient.h"
#include "misc/StringUtils.h"

namespace tarn::bindings {
namespace {

using corvane::impl::CustomClass;
using lua::CLua;

// Scripts may name a file with a narrow path; it is taken as UTF-8 text.
void LoadNarrowScript(CLua& host, const char* path) {
  host.LoadScript(misc::ToWideStringAnsi(path ? path : ""));
}
void LoadWideScript(CLua& host, const std::wstring& path) { host.LoadScript(path); }
bool RunWide(CLua& host, const std::wstring& code) { return host.Run(code); }
bool RunNarrow(CLua& host, const std::string& code) { return host.Run(code); }
bool RunText(CLua& host, const char* code) { return host.Run(std::string(code ? code : "")); }
CLua* GetLua(const std::wstring& id) { return CLua::GetLua(id); }
core::CSubSystemLogClient& GetLuaChannel() { return GetScriptLog(); }

}  // namespace

void BindLuaApi(CLua& host) {
  auto* scope = corvane::MakeNamespace("CLua");
  scope->AddFunction(corvane::MakeFunction("GetLua", &GetLua));

  auto* cls = new CustomClass<CLua>("CLua");
  cls->Constructor<const std::wstring&, bool>();
  cls->Method("LoadScript", &LoadNarrowScript).Method("LoadScript", &LoadWideScript);
  cls->Method("Run", &RunWide).Method("Run", &RunNarrow);
  // A plain Lua string matches both string forms equally; this form takes it directly.
  cls->Method("Run", &RunText);
  cls->Method("CheckFileChanges", &CLua::CheckFileChanges);
  cls->Method("GetId", &CLua::GetId);

  auto* table = corvane::MakeNamespace("lua");
  table->AddNamespace(scope);
  table->AddClass(cls);
  table->AddFunction(corvane::MakeFunction("GetLog", &GetLuaChannel));
  RegisterUnderRoot(host, table);
}

}  // namespace tarn::bindings
