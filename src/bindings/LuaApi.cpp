// The table "lua" of "tarn": further script hosts, found by id, loading and running code.
#include <string>

#include "bindings/EngineApi.h"
#include "bindings/Registration.h"
#include "log/SubSystemLogClient.h"
#include "misc/StringUtils.h"

namespace tarn::bindings {
namespace {

using corvane::impl::CustomClass;
using lua::CLua;

// Scripts may name a file with a narrow path; it is taken as UTF-8 text.
void LoadNarrowScript(CLua& host, const char* path) {
  // A null path is taken as empty text before the conversion.
  host.LoadScript(misc::ToWideStringAnsi(path ? path : ""));
}
void LoadWideScript(CLua& host, const std::wstring& path) { host.LoadScript(path); }
// The three Run forms take a wide string, a narrow string or a raw C string. All of them return
// the host's bool, and a null C string runs empty code.
bool RunWide(CLua& host, const std::wstring& code) { return host.Run(code); }
bool RunNarrow(CLua& host, const std::string& code) { return host.Run(code); }
bool RunText(CLua& host, const char* code) { return host.Run(std::string(code ? code : "")); }
// Returns a raw pointer, which is null when no host has the id; the docs describe that case as
// nil.
CLua* GetLua(const std::wstring& id) { return CLua::GetLua(id); }
core::CSubSystemLogClient& GetLuaChannel() { return GetScriptLog(); }

const corvane::Doc kLuaDocs[] = {
    {"", "Lua hosts: further Lua states, found by id, that load files and run code"},
    {"GetLog", "the log channel \"lua\""},
};

const corvane::Doc kHostDocs[] = {
    {"",
     "a Lua host: a Lua state of its own with the standard libraries and LuaFileSystem, and none of the engine's "
     "tables until a registration (StartLevel) gives them"},
    {"()",
     "(id, watch files): a new host; a non-empty id lets GetLua find it; it goes when the script lets go of it; its "
     "files are watched only while file watching is on (see tarn.misc.CFileWatcher)"},
    {"GetLua", "the host of that id (\"main\", \"qe_level\" ...), nil when none has it"},
    {"LoadScript", "loads and runs a script file in the host; an error is reported and the call returns"},
    {"Run", "runs a chunk of Lua code in the host; true when it compiled and ran without error"},
    {"CheckFileChanges", "loads again the watched script files that changed"},
    {"GetId", "the host's id"},
};

}  // namespace

// Builds the table "lua" from a namespace CLua holding the free function GetLua, the class CLua
// with its constructor and methods, and GetLog. RegisterUnderRoot then places the table in the
// host that was passed in.
void BindLuaApi(CLua& host) {
  auto* scope = corvane::MakeNamespace("CLua");
  scope->AddFunction(corvane::MakeFunction("GetLua", &GetLua));

  auto* cls = new CustomClass<CLua>("CLua");
  cls->Document(corvane::Docs(kHostDocs));
  // The bool is the watch-files flag from the docs; according to the docs, a host with an empty id
  // cannot be found by GetLua.
  cls->Constructor<const std::wstring&, bool>();
  // LoadScript takes either a narrow path or a wide one; the narrow form converts the path before
  // loading.
  cls->Method("LoadScript", &LoadNarrowScript).Method("LoadScript", &LoadWideScript);
  cls->Method("Run", &RunWide).Method("Run", &RunNarrow);
  // A plain Lua string matches both string forms equally; this form takes it directly.
  cls->Method("Run", &RunText);
  cls->Method("CheckFileChanges", &CLua::CheckFileChanges);
  cls->Method("GetId", &CLua::GetId);

  auto* table = corvane::MakeNamespace("lua");
  table->Document(corvane::Docs(kLuaDocs));
  table->AddNamespace(scope);
  table->AddClass(cls);
  table->AddFunction(corvane::MakeFunction("GetLog", &GetLuaChannel));
  RegisterUnderRoot(host, table);
}

}  // namespace tarn::bindings
